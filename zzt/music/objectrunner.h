#pragma once
// Runs a ZZT object's program the way ZZT's interpreter does, turn by turn, as far as it
// matters for music: what is queued when, and when a turn ends. The board is taken to be
// open: every move succeeds, conditions on the surroundings are false.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace cbx::music {

inline constexpr int kCommandsPerTurn = 33;

enum class StopReason { EndCommand, EndOfProgram, Error, Gone, GameOver, Halted };

class RunnerListener {
public:
    virtual ~RunnerListener() = default;
    virtual void play(std::string_view /*argument*/, int /*line*/) {}
    virtual void restarted(int /*line*/) {}
    virtual void stopped(StopReason, int /*line*/, const std::string & /*message*/) {}
};

class ObjectRunner {
public:
    // The program's lines, without line ends; they are joined with CR as in a board.
    // A cycle of 0 means the object never takes a turn.
    explicit ObjectRunner(const std::vector<std::string> &lines, int cycle = 3);

    // Goes on with `lines` in place of the program: they must be the same as far as it has
    // read (furthestLine), and no mark may have changed. Its state stays as it is.
    void replaceProgram(const std::vector<std::string> &lines);
    // Lets go of the program's text (a kept state: replaceProgram gives it one again).
    void dropProgram();

    // One turn: runs until the turn ends, at most 33 commands. Returns the commands run.
    int runTurn(RunnerListener &listener);

    bool halted() const { return pos_ < 0; }
    void halt() { pos_ = -1; }
    int cycle() const { return cycle_; }
    int position() const { return pos_; }
    int lineAt(int position) const;
    // The last line any of whose text was read (or a mark changed in); the number of lines
    // once the end was read. Nothing after it played a part so far.
    int furthestLine() const;
    const std::string &text() const { return text_; }

private:
    void readProgram(const std::vector<std::string> &lines);
    struct Turn {
        RunnerListener &listener;
        int commands = 0;
        bool ended = false; // an idle, a move or the end of the program
        bool endOfProgram = false;
    };
    // Where the reading goes after an instruction or a command.
    enum class Next {
        SkipLine, // to the next line
        Stay,     // on from where the reading stopped (a jump, #play, an error)
        Chain,    // another command from the same line (#if, #take)
        Reread,   // a '#' read as the start of a new instruction
    };
    Next runInstruction(Turn &turn);
    void runMove(Turn &turn, int line);
    Next runCommands(Turn &turn, int line);
    Next runCommand(Turn &turn, const std::string &word, int line);
    bool giveOrTake(bool give); // true when the rest of the line runs
    void zapOrRestore(bool zap);

    void readChar();
    std::string readWord();
    int readValue();
    std::string readLineToEnd();
    void skipLine();
    void readToLineEnd(std::string *keep); // the rest of the line, at most 255 characters of it kept
    bool parseDirection(const std::string &word);
    bool checkCondition(const std::string &word);
    bool isSelf(const std::string &name) const; // a target name that includes this object
    bool send(const std::string &target);
    // Where a label can be: the line break before a line that begins with ':' or, zapped,
    // with '\''. #zap and #restore change only that mark, never where the places are or
    // what they are called, so they are found once and the marks are read as they stand.
    const std::vector<int> &sitesOf(const std::string &label) const;
    int findLabel(char mark, const std::string &label) const; // the first site with this mark, or -1
    void error(RunnerListener &listener, const std::string &message, int line);

    std::string text_;
    std::vector<int> lineStarts_;
    std::string name_;
    int pos_ = 0;
    int furthest_ = 0; // one past the furthest character read
    unsigned char ch_ = 0;
    int cycle_ = 3;
    std::set<std::string> flags_;
    std::map<std::string, int> counters_;
    std::vector<int> labelSites_;
    std::vector<int> breaks_; // every CR and NUL: where reading a line stops (#zap never moves them)
    mutable std::map<std::string, std::vector<int>> sitesByName_;
};

} // namespace cbx::music
