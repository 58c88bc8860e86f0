/*
 * Reads ZZM text into a Collection, writes one back, and turns songs into #PLAY lines and playing
 * time. readCollection goes through the text once, taking command words off the front of each
 * line; music goes to the song open at that moment, while song titles are gathered apart and
 * joined to their songs after the last line. Much odd input is counted and skipped, and the counts
 * become sentences in the notes. writeCollection names version 1.0 in its header, so "y" notes
 * must be "t" by then, as readCollection leaves them for version 1.1.
 */
#include "convert/zzm.h"

#include "zzt/music/oopline.h"
#include "zzt/music/playparser.h"
#include "zzt/music/pitch.h"
#include "zzt/music/playsplit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>

namespace cbx::zzm {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Takes `word` (any case) off the front of `s`, when it stands there as a whole word.
bool takeWord(std::string_view &s, std::string_view word) {
    // Only `s` is raised to capitals, so `word` must be given in capitals. `s` changes only on a
    // match, and is then trimmed so that the next word can be taken at once. The blank test below
    // keeps SONG from matching the front of SONGS.
    if (s.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (upper(s[i]) != word[i]) return false;
    if (s.size() > word.size() && !isBlank(s[word.size()])) return false;
    s = trimmed(s.substr(word.size()));
    return true;
}

// Reads at most nine digits, which keeps the value within an int; a tenth is no blank, so the
// number is refused. "12 Title" gives 12 and leaves "Title"; "12a" gives nothing and leaves `s` as
// it was.
std::optional<int> takeNumber(std::string_view &s) {
    std::size_t n = 0;
    long value = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9' && n < 9) value = value * 10 + (s[n++] - '0');
    if (n == 0 || (n < s.size() && !isBlank(s[n]))) return std::nullopt;
    s = trimmed(s.substr(n));
    return static_cast<int>(value);
}

std::string titleText(std::string_view s) {
    std::string t(s);
    std::replace(t.begin(), t.end(), '~', ' ');
    return t;
}

std::string plural(int n, const char *one, const char *many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// A 64th note of v1.1 becomes "t"; a triplet mark right after it would make "t" last 256
// ticks (its length divides to 0), so it goes too.
std::string shortenSixtyFourths(std::string_view line, int &shortened, int &dropped) {
    std::string out;
    out.reserve(line.size());
    // Stays set across dots and dropped threes. "y.3c3" becomes "t.c3", one note shortened and one
    // mark dropped: the c clears it, so the second 3 is kept.
    bool afterY = false;
    for (char c : line) {
        if (c == 'y' || c == 'Y') {
            out += c == 'y' ? 't' : 'T';
            ++shortened;
            afterY = true;
        } else if (afterY && c == '3') {
            ++dropped;
        } else {
            if (c != '.') afterY = false;
            out += c;
        }
    }
    return out;
}

} // namespace

const Song *Collection::find(int number) const {
    for (const Song &s : songs)
        if (s.number == number) return &s;
    return nullptr;
}

Result<Collection> readCollection(std::string_view text) {
    // Tested before the cut at Ctrl+Z, so a NUL behind that mark fails the file too.
    if (text.find('\0') != std::string_view::npos) return Status::failure("is no ZZM file: it holds binary bytes");
    // DOS text may end at a Ctrl+Z.
    if (const std::size_t eof = text.find('\x1a'); eof != std::string_view::npos) text = text.substr(0, eof);

    Collection c;
    // Song numbers to their place in `c.songs`: a file of 100,000 songs is read in one pass.
    std::unordered_map<int, std::size_t> songAt;
    // Titles wait here because one may come before its song or after $EOF. titleOrder holds each
    // number once; a title given twice keeps its last text.
    std::map<int, std::string> titles;
    std::vector<int> titleOrder;
    // An index and not a pointer, since push_back may move the songs; -1 means none is open.
    int current = -1; // index of the song being read
    bool ended = false;
    int highest = 0, stray = 0, unknown = 0, renumbered = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trimmed(text.substr(start, end - start));
        // Steps over CR LF as one line end, and over a lone CR or LF.
        start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);

        if (!line.empty() && line.front() == ';') {
            std::string_view rest = trimmed(line.substr(1));
            if (rest.empty() || rest.front() != '$') {
                // The header line is a comment that names the version.
                std::string_view h = rest;
                // "ZZT Music File v1.1" gives "1.1"; a comment of another form leaves the version
                // alone.
                if (takeWord(h, "ZZT") && takeWord(h, "MUSIC") && takeWord(h, "FILE") && h.size() > 1 &&
                    (h[0] == 'v' || h[0] == 'V'))
                    c.version = std::string(trimmed(h.substr(1)));
                continue;
            }
            std::string_view cmd = trimmed(rest.substr(1));
            if (takeWord(cmd, "SONG")) {
                if (takeWord(cmd, "TITLE")) {
                    if (auto n = takeNumber(cmd)) {
                        if (!titles.count(*n)) titleOrder.push_back(*n);
                        titles[*n] = titleText(cmd);
                    } else {
                        ++unknown;
                    }
                } else if (ended) {
                    continue;
                } else if (takeWord(cmd, "ENDS")) {
                    current = -1;
                } else {
                    Song s;
                    const std::optional<int> n = takeNumber(cmd);
                    // A number that is missing, zero or taken is replaced by highest + 1, which no
                    // song has yet. Songs numbered 3, 3, 4 become 3, 4, 5: the second 3 takes 4,
                    // so the file's own 4 is then a repeat, and two count as renumbered.
                    if (n && *n > 0 && !songAt.count(*n)) {
                        s.number = *n;
                    } else {
                        s.number = highest + 1;
                        ++renumbered;
                    }
                    highest = std::max(highest, s.number);
                    // Must come before the push_back, while the size is still the index the new
                    // song will get.
                    songAt.emplace(s.number, c.songs.size());
                    c.songs.push_back(std::move(s));
                    current = static_cast<int>(c.songs.size()) - 1;
                }
            } else if (ended) {
                continue;
            } else if (takeWord(cmd, "SONGS")) {
                // BEGIN changes nothing; END closes the open song, so music lines after it count
                // as stray.
                if (takeWord(cmd, "END"))
                    current = -1;
                else if (!takeWord(cmd, "BEGIN"))
                    ++unknown;
            } else if (takeWord(cmd, "TITLE")) {
                c.title = titleText(cmd);
            } else if (takeWord(cmd, "GENDATE")) {
                c.gendate = std::string(cmd);
            } else if (takeWord(cmd, "GENTIME")) {
                c.gentime = std::string(cmd);
            } else if (takeWord(cmd, "EOF")) {
                // Only song titles come after the end.
                ended = true;
                current = -1;
            } else {
                ++unknown;
            }
            continue;
        }
        if (line.empty() || ended) continue;
        if (current < 0) {
            ++stray;
            continue;
        }
        // A line may be written as the #play statement it stands for; its notes are the line.
        if (const auto argument = music::playArgument(line)) {
            line = trimmed(*argument);
            if (line.empty()) continue;
        }
        // Uses the version read so far, so the header has to stand above the music for "y" to be
        // turned into "t".
        std::string play =
            c.version == "1.1" ? shortenSixtyFourths(line, c.shortened, c.tripletsDropped) : std::string(line);
        c.songs[static_cast<std::size_t>(current)].lines.push_back(std::move(play));
    }
    if (c.songs.empty()) return Status::failure("is no ZZM file: it holds no song");

    int orphanTitles = 0;
    // Waits for the whole text, when the songs have their final numbers.
    for (int n : titleOrder) {
        const auto at = songAt.find(n);
        if (at != songAt.end() && c.songs[at->second].title.empty())
            c.songs[at->second].title = std::move(titles[n]);
        else
            ++orphanTitles;
    }
    if (c.shortened > 0)
        c.notes.push_back(plural(c.shortened, "64th note", "64th notes") +
                          " (\"y\") became \"t\", the shortest note ZZT plays.");
    if (c.tripletsDropped > 0)
        c.notes.push_back(plural(c.tripletsDropped, "triplet mark", "triplet marks") +
                          " after a 64th note left out (\"t3\" would last 256 ticks in ZZT).");
    if (renumbered > 0)
        c.notes.push_back(plural(renumbered, "song had", "songs had") +
                          " a missing or repeated number and were numbered on from the highest.");
    if (stray > 0) c.notes.push_back(plural(stray, "line", "lines") + " outside any song left out.");
    if (unknown > 0) c.notes.push_back(plural(unknown, "command", "commands") + " not understood and left out.");
    if (orphanTitles > 0)
        c.notes.push_back(plural(orphanTitles, "song title names", "song titles name") +
                          " a song the file does not hold.");
    return c;
}

std::vector<std::string> playLinesOf(const Song &song, std::size_t lineRoom) {
    std::vector<std::string> out;
    for (const std::string &arg : song.lines) {
        std::string line = "#PLAY " + arg;
        // lineRoom covers the "#PLAY " too: 50 leaves 44 characters for the notes. If the splitter
        // gives no pieces, the line is kept whole, longer than the room, and not lost.
        if (line.size() > lineRoom) {
            std::vector<std::string> pieces = music::splitPlayLine(line, lineRoom);
            if (!pieces.empty()) {
                for (std::string &p : pieces) out.push_back(std::move(p));
                continue;
            }
        }
        out.push_back(std::move(line));
    }
    return out;
}

long long songTicks(const Song &song) {
    long long ticks = 0;
    for (const std::string &arg : song.lines) {
        music::ParsedPlay parsed = music::parsePlay(arg);
        // The pairs of a cut statement are left out of the sum, because its notes are parsed again
        // piece by piece below and would count twice.
        if (!parsed.cut) {
            for (const music::PlayPair &pair : parsed.pairs) ticks += music::ticksOf(pair.duration);
            continue;
        }
        // More notes than one statement holds: counted in short pieces, whole.
        for (const std::string &p : music::splitPlayBySounds("#PLAY " + arg, 100))
            if (auto a = music::playArgument(p))
                for (const music::PlayPair &pair : music::parsePlay(*a).pairs) ticks += music::ticksOf(pair.duration);
    }
    return ticks;
}

double songSeconds(const Song &song) { return static_cast<double>(songTicks(song)) / music::kTicksPerSecond; }

Stamp stampTime() {
    if (const char *epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
        char *end = nullptr;
        const long long v = std::strtoll(epoch, &end, 10);
        // The whole value must be a number of zero or more: "86400" is taken, while "86400x" and
        // "-1" fall through to the present time.
        if (end && *end == '\0' && v >= 0) return {static_cast<std::time_t>(v), true};
    }
    return {std::time(nullptr), false};
}

std::string writeCollection(const Collection &collection, const Stamp &stamp) {
    // Blanks and control bytes become "~", so a line break in a title cannot start a new line in
    // the file. The cast keeps bytes above 127, negative in a signed char, from being caught too.
    auto title = [](const std::string &t) {
        std::string s = t;
        for (char &ch : s)
            if (static_cast<unsigned char>(ch) <= ' ') ch = '~';
        return s;
    };
    std::tm tm{};
#ifdef _WIN32
    stamp.utc ? gmtime_s(&tm, &stamp.when) : localtime_s(&tm, &stamp.when);
#else
    stamp.utc ? gmtime_r(&stamp.when, &tm) : localtime_r(&stamp.when, &tm);
#endif
    char date[40], time[40];
    // tm counts months from 0 and years from 1900: month 0, day 5, year 124 is written as
    // 01-05-2024.
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);

    const std::string nl = "\r\n";
    std::string out = "; ZZT Music File v1.0" + nl;
    out += "; $TITLE " + title(collection.title) + nl;
    out += std::string("; $GENDATE ") + date + nl;
    out += std::string("; $GENTIME ") + time + nl;
    out += "; $SONGS BEGIN" + nl;
    for (const Song &s : collection.songs) {
        const std::string n = std::to_string(s.number);
        out += "; $SONG TITLE " + n + " " + title(s.title) + nl;
        out += "; $SONG " + n + nl;
        for (const std::string &line : s.lines) {
            // A line starting with ";" would read as a comment; ZZT ignores the ";" anyway.
            // Control bytes (a NUL, a Ctrl+Z) would end or spoil the file; ZZT ignores them.
            std::string clean;
            for (char ch : line)
                if (static_cast<unsigned char>(ch) >= ' ' || ch == '\t') clean += ch;
            // Blanks and semicolons come off in turn, so "; ;c" becomes "c", and a line of nothing
            // else is not written. `l` is a view into `clean`, which must stay unchanged
            // meanwhile.
            std::string_view l = trimmed(clean);
            while (!l.empty() && l.front() == ';') l = trimmed(l.substr(1));
            if (!l.empty()) out += std::string(l) + nl;
        }
        out += "; $SONG ENDS" + nl;
    }
    out += "; $SONGS END" + nl;
    out += "; $EOF" + nl;
    return out;
}

// Lines that are no #PLAY statement are passed over. Each argument is copied into a string of its
// own, as `a` is gone after its turn of the loop.
std::vector<std::string> playArguments(const std::vector<std::string> &program) {
    std::vector<std::string> out;
    for (const std::string &line : program)
        if (auto a = music::playArgument(line)) {
            std::string_view t = trimmed(*a);
            if (!t.empty()) out.emplace_back(t);
        }
    return out;
}

} // namespace cbx::zzm
