/*
 * Moves songs between ZZM collections and the editor. On the way in, a song is cut into #PLAY
 * lines, refused if there are too many, fitted with idles, and returned with notes for the user.
 * On the way out, the lines are read back from the program an export would build, so the
 * collection holds what the exports hold.
 */
#include "convert/zzmimport.h"

#include "common/fileio.h"
#include "editor/editor.h"
#include "files/songfile.h"
#include "convert/conversion.h"
#include "zzt/music/timingfitter.h"

namespace cbx {

ZzmImport songFromZzm(const zzm::Song &source, const JobControl &job) {
    ZzmImport r;
    // The fitter is given a whole program, so a bare "@" name line goes first; it also accounts
    // for the 1 added in the length check.
    std::vector<std::string> code = {"@"};
    const std::vector<std::string> lines = zzm::playLinesOf(source, kLineRoom);
    // The name line, the lines and their idles: past what a song holds, the fitter's work
    // (time and memory in proportion) would make a song that cannot be kept.
    if (lines.size() + 1 > songfile::kCountLimit) {
        r.refusal = "Song " + std::to_string(source.number) + " is longer than a song can be: its lines make " +
                    std::to_string(lines.size() + 1) + " code lines, and a song holds at most " +
                    std::to_string(songfile::kCountLimit) + ".";
        return r;
    }
    code.insert(code.end(), lines.begin(), lines.end());
    const FitResult fit = fitTiming(code, kFreshLine, kFalse, job);
    // Drops the first fitted line, the "@" from above, so the fitter has to return at least one
    // line.
    r.song.lines.assign(fit.lines.begin() + 1, fit.lines.end());
    r.song.musicLoop = kFalse;
    if (!source.title.empty()) r.song.title = source.title;
    // Indices count from 0 in the song's own lines, after the name line has gone.
    for (std::size_t i = 0; i < r.song.lines.size(); ++i)
        if (r.song.lines[i].size() > kLineRoom) r.song.longLines.push_back(static_cast<int>(i));
    // Asked for once the title, loop and long lines are set, so the notes speak of the finished
    // song.
    for (const std::string &note : r.song.notes()) r.notes.push_back(note);
    if (fit.splitStatements > 0)
        r.notes.push_back(std::to_string(fit.splitStatements) +
                          (fit.splitStatements == 1 ? " statement was" : " statements were") +
                          " too long for ZZT's music queue and split in two.");
    for (const std::string &p : fit.problems) r.notes.push_back(p);
    return r;
}

zzm::Collection collectionOf(const Song &song, const std::string &objectName) {
    zzm::Collection c;
    c.version = "1.0";
    c.title = song.title;
    zzm::Song s;
    s.number = 1;
    s.title = song.title;
    s.lines = zzm::playArguments(exportedProgram(song, objectName));
    c.songs.push_back(std::move(s));
    return c;
}

Result<zzm::Collection> readZzmFile(const std::filesystem::path &path) {
    auto bytes = readFile(path, zzm::kMaxFileBytes);
    if (!bytes) return Status::failure("cannot be read: " + bytes.message());
    return zzm::readCollection(std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()));
}

} // namespace cbx
