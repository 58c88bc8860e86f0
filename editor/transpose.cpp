#include "editor/transpose.h"

#include "common/ascii.h"
#include "editor/editor.h"
#include "zzt/music/playparser.h"

#include <cstdlib>

namespace cbx {

namespace {
using music::kToneNames;

std::string noteName(int pitch) { return std::string(kToneNames[pitch % 12]) + std::to_string(pitch / 12); }

// A statement's argument cut into what transposition keeps and the notes it rewrites.
struct Token {
    bool note = false;
    std::string text;     // kept text, or the note's letter as written (for its case)
    int pitch = 0;        // octave * 12 + semitone, after the move
    std::string duration; // for a note: the duration letter and dots/triplets in force
};

struct Tokens {
    std::vector<Token> tokens;
    std::optional<TransposeProblem> problem;
};

Tokens tokenize(std::string_view arg, int semitones) {
    Tokens out;
    std::string duration = "T";
    auto keep = [&](std::string_view text) {
        if (out.tokens.empty() || out.tokens.back().note) out.tokens.push_back({});
        out.tokens.back().text += text;
    };
    music::PlayReader reader(arg);
    music::PlaySymbol s;
    while (reader.next(s)) {
        using K = music::PlaySymbol::Kind;
        const std::string_view written = arg.substr(s.begin, s.end - s.begin);
        switch (s.kind) {
        case K::Duration:
            duration = std::string(written);
            keep(written);
            break;
        case K::Mark:
            duration += written;
            keep(written);
            break;
        // Octave signs are written afresh for each note.
        case K::Up:
        case K::Down: break;
        case K::Note: {
            if (s.tone < 0 || s.tone > 11) {
                // C! and B# fall on the table's silent slots: silent wherever they go.
                keep(written);
                break;
            }
            const int pitch = s.octave * 12 + s.tone, moved = pitch + semitones;
            const int to = moved < 0 ? -1 : moved / 12;
            if (to < kLowestZztOctave || to > kHighestZztOctave) {
                if (!out.problem) out.problem = TransposeProblem{0, noteName(pitch), to, 0};
                break;
            }
            out.tokens.push_back({true, std::string(1, written[0]), moved, duration});
            break;
        }
        default:
            // A sharp or flat sign away from a note does nothing; kept, it could bend the
            // note written before it.
            if (s.upper != '#' && s.upper != '!') keep(written);
            break;
        }
    }
    return out;
}

std::string spelled(const Token &note) {
    std::string name = kToneNames[note.pitch % 12];
    if (note.text[0] >= 'a' && note.text[0] <= 'z') name[0] = asciiLower(name[0]);
    return name;
}
} // namespace

TransposeResult transposeLines(const std::vector<std::string> &lines, int semitones, std::size_t room) {
    TransposeResult result;
    result.lines.reserve(lines.size());
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string &line = lines[index];
        TransposedLine done;
        const auto statement = findPlayStatement(line);
        if (!statement) {
            done.lines.push_back(line);
            result.lines.push_back(std::move(done));
            continue;
        }
        Tokens t = tokenize(std::string_view(line).substr(statement->argumentAt), semitones);
        if (t.problem) {
            t.problem->line = index;
            result.problem = t.problem;
            result.lines.clear();
            return result;
        }
        // Written from the first token (or from a split note) on, starting at octave 3.
        std::string head = line.substr(0, statement->argumentAt);
        std::size_t from = 0;
        for (;;) {
            std::string text = head;
            int octave = 3;
            std::optional<int> last;
            std::size_t splitAt = 0, splitLength = 0; // best note to start a new line with
            for (std::size_t k = from; k < t.tokens.size(); ++k) {
                const Token &tok = t.tokens[k];
                if (!tok.note) {
                    text += tok.text;
                    continue;
                }
                if (k > from && text.size() <= room) {
                    splitAt = k;
                    splitLength = text.size();
                }
                const int to = tok.pitch / 12;
                text.append(static_cast<std::size_t>(std::abs(to - octave)), to < octave ? '-' : '+');
                text += spelled(tok);
                octave = to;
                last = to;
            }
            if (text.size() <= room || !statement->plain || splitAt == 0) {
                if (text.size() > room && line.size() <= room) {
                    // It would outgrow what a song file keeps and cannot go on a new line.
                    result.problem = TransposeProblem{index, {}, 0, text.size()};
                    result.lines.clear();
                    return result;
                }
                done.lines.push_back(std::move(text));
                done.lastOctave = last;
                break;
            }
            done.lines.push_back(text.substr(0, splitLength));
            head = std::string(kFreshLine) + t.tokens[splitAt].duration;
            from = splitAt;
        }
        result.lines.push_back(std::move(done));
    }
    return result;
}

namespace {
std::string refusal(const TransposeProblem &p, const std::string &where) {
    if (p.octave == 0 && p.note.empty())
        return where + " would grow to " + std::to_string(p.length) +
               " characters, more than a song file keeps, and cannot be split into two "
               "#PLAY lines. Nothing was transposed.";
    return where + ": the note " + p.note + " would go to octave " + std::to_string(p.octave) +
           ", outside ZZT's octaves 1 to 6. Nothing was transposed.";
}

// Puts a line's transposed form in place; extra lines go below it.
void putLines(SongWriter &w, int index, const TransposedLine &t) {
    w.replace(index, t.lines.front());
    for (std::size_t k = 1; k < t.lines.size(); ++k) w.insert(index + static_cast<int>(k), t.lines[k]);
}

void putCurrentLine(SongWriter &w, const TransposedLine &t) {
    for (std::size_t k = 0; k + 1 < t.lines.size(); ++k) w.append(t.lines[k]);
    w.setCurrentLine(t.lines.back());
    if (t.lastOctave) w.setLineOctave(static_cast<std::int16_t>(*t.lastOctave));
}
} // namespace

Status transpose(Editor &editor, TransposeScope scope, int semitones) {
    if (semitones == 0) return {};
    const SongDocument &doc = editor.document();
    std::vector<std::string> lines;
    std::vector<int> indexes; // code-list index of each line; -1 for the current line
    if (scope == TransposeScope::Selection) {
        if (doc.selected() < 0) return {};
        lines.push_back(doc.line(doc.selected()));
        indexes.push_back(doc.selected());
    } else {
        if (scope == TransposeScope::Song) {
            lines = doc.lines();
            for (int i = 0; i < doc.count(); ++i) indexes.push_back(i);
        }
        lines.push_back(editor.currentLine());
        indexes.push_back(-1);
    }
    const TransposeResult r = transposeLines(lines, semitones, kLineRoom);
    if (r.problem) {
        const int at = indexes[r.problem->line];
        return Status::failure(refusal(*r.problem, at < 0 ? "The current line" : "Line " + std::to_string(at + 1)));
    }
    const std::string name = (semitones > 0 ? "Transpose +" : "Transpose ") + std::to_string(semitones);
    editor.document().edit(name, [&](SongWriter &w) {
        // From the bottom up, so that split lines do not move the ones still to come.
        for (std::size_t k = lines.size(); k-- > 0;) {
            if (indexes[k] < 0)
                putCurrentLine(w, r.lines[k]);
            else
                putLines(w, indexes[k], r.lines[k]);
        }
    });
    return {};
}

} // namespace cbx
