#pragma once
// One ZZT-OOP line read as ZZT's interpreter reads it: its words, the command it starts
// with, the argument of #PLAY, idle lines, #cycle and labels. The interpreter, the fitter,
// the transposer, the importer and the scanner read lines through these alone.
//
// One rule differs on purpose: `startsWithPlay`, the test by which the ripper and the world
// listing decide that a program holds music, takes every line that begins with "#play" in
// any case ("#playing" too), so that nothing a world might play is left behind. Everything
// else reads words as ZZT does.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cbx::music {

inline constexpr std::size_t kWordLength = 20; // ZZT compares no more of a word

// Letters (either case), digits, '_' and ':'.
bool isWordChar(char c);
// Letters, digits and '_': what a label is made of.
bool isLabelChar(char c);

// ZZT's word reader from `i`: blanks skipped, then word characters in upper case, at most
// kWordLength kept (the rest is read over). A word never starts with a digit. `i` ends just
// after the word.
std::string readWord(std::string_view line, std::size_t &i);

// The command word of a line that begins with '#', in upper case; empty for any other line.
std::string commandWord(std::string_view line);
// The line is the command `word` (upper case) alone, blanks and tabs after it allowed.
bool isCommand(std::string_view line, std::string_view word);
// The value a "#cycle N" line sets, or 0 when it sets none.
int cycleValue(std::string_view line);

// The cycle songs are timed for: the one a new object gets from the board template.
inline constexpr int kSongCycle = 3;
// Where the program of an object of cycle `objectCycle` is taken out of its world, to play
// at kSongCycle, a "#cycle N" line is put into `lines` before index `at` (its first line of
// code) so that it plays as in its world. None is put when the object runs at kSongCycle
// already, when the line at `at` sets a cycle itself, or when the object never runs (a
// cycle of 0 or less, which no #cycle line can set). Gives the cycle put, or 0.
int keepObjectCycle(std::vector<std::string> &lines, std::size_t at, int objectCycle);
// What the user is told when keepObjectCycle put a line.
std::string keptCycleNote(int cycle);
// The name a label line ":name" defines, in upper case; empty for any other line.
std::string labelOf(std::string_view line);

// The argument after the word PLAY when `line` is a #PLAY statement of its own
// ("#play" in any case, then a character that cannot be part of a word, or nothing).
std::optional<std::string_view> playArgument(std::string_view line);

struct PlayStatement {
    std::size_t argumentAt = 0; // where the notes begin (just after the word PLAY)
    bool plain = false;         // nothing but moves before it: it may go on on a new line
};
// The #PLAY statement of a line wherever the interpreter finds one: after any moves, the
// command word PLAY (any case), also behind #IF conditions. None for other lines.
std::optional<PlayStatement> findPlayStatement(std::string_view line);

// "/i" repeated (either case), or nothing: a wait of that many turns.
bool isIdleLine(std::string_view line);

// Why `#send name:label` does not reach an object whose first line is "@" followed by
// `objectName`, as it is written (ZZT finds the object by the first word of that line:
// spaces, punctuation, a leading digit, no room left for a label); empty when it does.
std::string sendNameWarning(std::string_view objectName);

// The ripper's and the world listing's test for music (see above).
bool startsWithPlay(std::string_view line);

} // namespace cbx::music
