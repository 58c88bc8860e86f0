#pragma once
// The composer's own values (what the next key writes and how), and the preferences the
// editor works with. The song itself is the document's (editor/songdocument.h).

#include "common/song.h"
#include "editor/songdocument.h"

#include <cstdint>
#include <string>

namespace cbx {

// ZZT starts every #PLAY at 32nd notes.
inline constexpr char kDefaultDuration = 'T';

struct EditorState {
    std::int16_t tempo = 3;           // 0..6 rests after each note
    char duration = kDefaultDuration; // the duration in force: the last one chosen (T S I Q H W)
    std::int16_t keyOctave = 3;       // octave of the last key, 1..5
    std::int16_t recording = kTrue;
    std::string noteLetter; // note text of the last key
    std::int16_t autoRests = kTrue;
    // The title and author cantobox.cfg keeps: the song takes them at start-up, and
    // Preferences write the song's back.
    std::string songTitle = "(Untitled)";
    std::string songAuthor = "Unknown";
    std::int16_t showSplash = kTrue;
    std::string objectName = "Music";
    std::string backgroundImage = "None";
    std::int16_t newProjectAnswer = 0; // 1 = OK, 2 = Cancel at the last New
};

} // namespace cbx
