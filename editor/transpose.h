#pragma once
// Moving #PLAY music up or down by semitones. Every statement starts again at octave 3
// and duration T, so octave signs are written afresh for each note; everything that is
// not a note (durations, dots, triplets, rests, drums, other lines) stays as it was.

#include "common/result.h"
#include "zzt/music/oopline.h"
#include "zzt/music/playparser.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cbx {

class Editor;

inline constexpr int kTransposeRange = 24; // semitones either way
inline constexpr int kLowestZztOctave = music::kLowestOctave, kHighestZztOctave = music::kHighestOctave;

// The #PLAY statement of a code line, as ZZT's interpreter finds it.
using music::findPlayStatement;
using music::PlayStatement;

struct TransposedLine {
    std::vector<std::string> lines; // one, or more where the line had to be split
    std::optional<int> lastOctave;  // octave of the last note written, if any
};

struct TransposeProblem {
    std::size_t line = 0; // index into the lines given
    std::string note;     // the note as it sounds now, "A#5"
    int octave = 0;       // where it would go; 0 when the line is too long instead
    std::size_t length = 0;
};

struct TransposeResult {
    std::vector<TransposedLine> lines; // one per line given, when there is no problem
    std::optional<TransposeProblem> problem;
};

// Lines longer than `room` after the move are split into #PLAY lines at a note boundary.
TransposeResult transposeLines(const std::vector<std::string> &lines, int semitones, std::size_t room);

enum class TransposeScope { Selection, CurrentLine, Song };

// Transposes the editor's selected line, current line or whole song (code list and
// current line). A refusal says why; nothing has changed then.
Status transpose(Editor &editor, TransposeScope scope, int semitones);

} // namespace cbx
