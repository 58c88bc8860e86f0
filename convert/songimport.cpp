/*
 * Takes the lines of a ZZT-OOP program apart into an ImportedSong and lays that over a song. Text,
 * text files and objects with a cycle of their own all go through the one-argument
 * songFromProgram, which strips the name line, the title and author comments and the closing
 * command, then has lines too long for a song file split. Whether a split may stay is settled by
 * rebuilding both programs with playedLines and comparing them with sameMusic. applyImport comes
 * last and is the one step that touches a Song.
 */
#include "convert/songimport.h"

#include "common/fileio.h"
#include "files/songfile.h"
#include "zzt/music/analysis.h"
#include "zzt/music/oopline.h"
#include "zzt/music/playsplit.h"

#include <algorithm>

namespace cbx {

namespace {
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
} // namespace

std::vector<std::string> ImportedSong::notes() const {
    std::vector<std::string> out;
    if (cycleLine > 0) out.push_back(music::keptCycleNote(cycleLine));
    if (splitLines > 0)
        out.push_back(std::to_string(splitLines) + (splitLines == 1 ? " line was" : " lines were") +
                      " longer than a song file holds and split into shorter #PLAY lines.");
    for (int index : longLines) {
        const std::string &line = lines[static_cast<std::size_t>(index)];
        // Numbered as in the code list, where the name line is line 1.
        out.push_back("Line " + std::to_string(index + 2) + " has " + std::to_string(line.size()) +
                      " characters; a song file holds " + std::to_string(songfile::kLineRoom) +
                      (music::playArgument(line) || music::isIdleLine(line)
                           ? ", and it cannot be split without changing the music."
                           : ", and only #PLAY and idle lines can be split."));
    }
    return out;
}

std::vector<std::string> playedLines(const std::vector<std::string> &codeLines, std::int16_t musicLoop) {
    std::vector<std::string> program;
    program.reserve(codeLines.size() + 2);
    program.emplace_back("@");
    program.insert(program.end(), codeLines.begin(), codeLines.end());
    if (musicLoop == kTrue)
        program.emplace_back("#restart");
    else if (musicLoop == kFalse)
        program.emplace_back("#end");
    return program;
}

// Notes and gaps must agree one by one in tick and length; drops and cut statements are compared
// by number alone. The sizes are checked first, which lets the loops use one index for both songs.
bool sameMusic(const std::vector<std::string> &a, const std::vector<std::string> &b) {
    const music::SongAnalysis x = music::analyzeSong(a), y = music::analyzeSong(b);
    if (x.notes.size() != y.notes.size() || x.drops.size() != y.drops.size() || x.gaps.size() != y.gaps.size() ||
        x.cuts.size() != y.cuts.size() || x.endTick != y.endTick)
        return false;
    for (std::size_t i = 0; i < x.notes.size(); ++i) {
        const auto &p = x.notes[i], &q = y.notes[i];
        if (p.tick != q.tick || p.ticks != q.ticks || p.note != q.note) return false;
    }
    for (std::size_t i = 0; i < x.gaps.size(); ++i)
        if (x.gaps[i].tick != y.gaps[i].tick || x.gaps[i].ticks != y.gaps[i].ticks) return false;
    return true;
}

namespace {
// A long wait as idle lines of at most a line's room, each "/i" as written.
std::vector<std::string> idlePieces(const std::string &line) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < line.size(); at += kLineRoom) pieces.push_back(line.substr(at, kLineRoom));
    return pieces;
}

// Splits every long line that can be split; keeps the splits only where the engine plays
// the same. Returns the lines and the indices of the long lines that stay.
void splitLongLines(ImportedSong &song) {
    struct Long {
        std::size_t index;
        std::vector<std::string> pieces;
    };
    std::vector<Long> longs;
    // Collected in rising order, which `build` counts on. Empty pieces mean that the line cannot
    // be split.
    for (std::size_t i = 0; i < song.lines.size(); ++i)
        if (const std::string &line = song.lines[i]; line.size() > kLineRoom)
            longs.push_back({i, music::isIdleLine(line) ? idlePieces(line) : music::splitPlayLine(line, kLineRoom)});
    if (longs.empty()) return;

    // Puts the program together with one flag for each entry of `longs`: its pieces where set, the
    // line as it was where not. It reads song.lines, so those must stay untouched until the last
    // call.
    auto build = [&](const std::vector<bool> &use) {
        std::vector<std::string> out;
        std::size_t k = 0;
        for (std::size_t i = 0; i < song.lines.size(); ++i) {
            if (k < longs.size() && longs[k].index == i) {
                if (use[k])
                    out.insert(out.end(), longs[k].pieces.begin(), longs[k].pieces.end());
                else
                    out.push_back(song.lines[i]);
                ++k;
            } else {
                out.push_back(song.lines[i]);
            }
        }
        return out;
    };
    const std::vector<std::string> original = playedLines(song.lines, song.musicLoop);
    std::vector<bool> use(longs.size());
    for (std::size_t k = 0; k < longs.size(); ++k) use[k] = !longs[k].pieces.empty();
    // All splits at once first; when that changes the music, try them one at a time.
    if (!sameMusic(original, playedLines(build(use), song.musicLoop))) {
        // Each split is tried with the other long lines left whole, so one that changes the music
        // does not cost the others theirs.
        for (std::size_t k = 0; k < longs.size(); ++k) {
            if (!use[k]) continue;
            std::vector<bool> one(longs.size(), false);
            one[k] = true;
            use[k] = sameMusic(original, playedLines(build(one), song.musicLoop));
        }
    }
    std::vector<std::string> lines = build(use);
    song.splitLines = 0;
    for (bool u : use) song.splitLines += u ? 1 : 0;
    song.lines = std::move(lines);
    // Looked up anew, since pieces move the later lines: with long lines at 0 and 1, the first cut
    // in three and the second kept, the second is now at 3.
    for (std::size_t i = 0; i < song.lines.size(); ++i)
        if (song.lines[i].size() > songfile::kLineRoom) song.longLines.push_back(static_cast<int>(i));
}
} // namespace

ImportedSong songFromProgram(std::vector<std::string> program) {
    ImportedSong song;
    std::size_t first = 0;
    // A lone "@" is taken off too, but gives no name.
    if (!program.empty() && startsWith(program[0], "@")) {
        first = 1;
        if (program[0].size() > 1) song.name = program[0].substr(1);
        // Our own exports put the title and the author right under the name line.
        if (program.size() >= 3 && startsWith(program[1], "'") && startsWith(program[2], "'By ")) {
            song.title = program[1].substr(1);
            song.author = program[2].substr(4);
            first = 3;
        }
    }
    std::size_t last = program.size();
    // One closing command is taken off, and `last > first` keeps the header lines out of it. Both
    // #end and no closing command leave musicLoop at 0.
    if (last > first) {
        if (music::isCommand(program[last - 1], "END")) {
            --last;
        } else if (music::isCommand(program[last - 1], "RESTART")) {
            --last;
            song.musicLoop = kTrue;
        }
    }
    // Our board export holds the current line as well: a fresh one is no line of the song,
    // and would come back once more with every round trip.
    if (last > first && program[last - 1] == kFreshLine) --last;
    // The lines are moved out of `program`, so nothing may read them there from here on; name,
    // title and author were copied before.
    song.lines.assign(std::make_move_iterator(program.begin() + static_cast<std::ptrdiff_t>(first)),
                      std::make_move_iterator(program.begin() + static_cast<std::ptrdiff_t>(last)));
    splitLongLines(song);
    return song;
}

ImportedSong songFromProgram(std::vector<std::string> program, int objectCycle) {
    ImportedSong song = songFromProgram(std::move(program));
    // The cycle line goes in after the splitting and pushes the other lines down by one, so the
    // indices of the long lines follow: 3 becomes 4.
    song.cycleLine = music::keepObjectCycle(song.lines, 0, objectCycle);
    if (song.cycleLine > 0)
        for (int &index : song.longLines) ++index;
    return song;
}

// An empty line between two line ends is kept: "a\r\n\nb" gives "a", "" and "b". Empty text gives
// no lines.
std::vector<std::string> textLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

ImportedSong songFromText(std::string_view text) { return songFromProgram(textLines(text)); }

void applyImport(Song &song, const ImportedSong &imported) {
    // At most the name line stays. The minimum keeps an empty song empty, where a plain resize to
    // 1 would add a line.
    song.lines.resize(std::min<std::size_t>(song.lines.size(), 1));
    song.lines.insert(song.lines.end(), imported.lines.begin(), imported.lines.end());
    song.musicLoop = imported.musicLoop;
    if (imported.title) song.title = *imported.title;
    if (imported.author) song.author = *imported.author;
}

Result<ImportedSong> readTextProgram(const std::filesystem::path &path) {
    auto bytes = readFile(path, kMaxTextBytes);
    if (!bytes) return Status::failure("cannot be read: " + bytes.message());
    // The view looks into `bytes`; textLines copies each line out of it before `bytes` goes.
    return songFromText(std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()));
}

} // namespace cbx
