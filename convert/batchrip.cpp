#include "convert/batchrip.h"

#include "common/fileio.h"
#include "common/tablefield.h"
#include "convert/zzm.h"
#include "tools/ripscanner.h"
#include "convert/zztimport.h"
#include "zzt/world.h"
#include "common/safewrite.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <string_view>
#include <thread>

namespace cbx {

namespace fs = std::filesystem;

namespace {
// Thousands of small files: each is still written whole and renamed into place, but not
// pushed to the disk one by one, which would cost far more than the ripping. Every name is
// made up here, so a symbolic link in a file's place is refused.
class UnsyncedFiles : public MadeUpNameFiles {
public:
    std::error_code sync(std::FILE *) override { return {}; }
    void syncFolder(const fs::path &) override {}
};

struct WorldJob {
    fs::path world;
    std::string folder; // the world's folder name inside OUT_DIR
    std::vector<std::string> rows, errors, warnings;
    int files = 0, cycled = 0;
    bool ripped = false;
};

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", s);
    return text;
}

std::string field(std::string_view text) { return tableField(text); }

void ripOne(WorldJob &job, const fs::path &outDir, FileKind kind, const fs::path &boardTemplate) {
    const std::string name = job.world.string();
    auto bytes = readFile(job.world, zzt::kMaxWorldBytes);
    if (!bytes) {
        job.errors.push_back(name + ": cannot be read: " + bytes.message());
        return;
    }
    const Result<ProgramListing> read = listWorldMusic(*bytes, 1); // the worlds share the cores
    if (!read) {
        job.errors.push_back(name + ": " + read.message() + "; skipped");
        return;
    }
    const ProgramListing &listing = *read;
    for (const std::string &p : listing.problems) job.warnings.push_back(name + ": " + p);
    if (listing.programs.empty()) { // read, but no music: no empty folder for it
        job.ripped = true;
        return;
    }
    const fs::path folder = outDir / job.folder;
    // The folder's name and its files' names (the name, a counter, the extension) must fit
    // a name of the file system; checked before the folder is made, so no empty one stays.
    constexpr std::size_t kMaxNameBytes = 255, kFileSuffixBytes = 12;
    if (job.folder.size() + kFileSuffixBytes > kMaxNameBytes) {
        job.errors.push_back(name + ": its name makes no valid folder name (it is too long); skipped");
        return;
    }
    // A link planted in the folder's place would take every file elsewhere.
    if (isSymbolicLink(folder)) {
        job.errors.push_back(folder.string() + " " + kLinkNotWritten + "; " + name + " skipped");
        return;
    }
    std::error_code ec;
    const bool made = fs::create_directory(folder, ec);
    if (isSymbolicLink(folder) || !fs::is_directory(fs::symlink_status(folder, ec))) {
        job.errors.push_back(name + ": the folder " + folder.string() + " could not be made; skipped");
        return;
    }
    job.ripped = true;
    // A world of which no file could be written is not ripped, and leaves no empty folder.
    struct NothingWritten {
        WorldJob &job;
        const fs::path &folder;
        bool made;
        ~NothingWritten() {
            if (job.files > 0) return;
            job.ripped = false;
            std::error_code ignored;
            if (made) fs::remove(folder, ignored);
        }
    } nothingWritten{job, folder, made};
    static UnsyncedFiles files;
    auto row = [&](const MusicProgram &p, const std::string &file) {
        job.rows.push_back(field(job.folder) + "\t" + std::to_string(p.board) + "\t" + positionText(p) + "\t" +
                           field(p.name) + "\t" + field(job.folder + "/" + file) + "\t" +
                           std::to_string(p.lines.size()) + "\t" + seconds(p.seconds) + "\t" +
                           std::to_string(p.dropped));
    };
    if (kind == FileKind::Zzm) {
        zzm::Collection c;
        c.title = job.world.stem().string();
        for (const MusicProgram &p : listing.programs) {
            zzm::Song s;
            s.number = p.number;
            s.title = !p.name.empty() ? p.name : "board " + std::to_string(p.board) + " at " + positionText(p);
            s.lines = zzm::playArguments(p.lines);
            c.songs.push_back(std::move(s));
        }
        const std::string file = job.folder + writtenExtension(kind);
        if (const Status saved = writeFileTruncated(folder / file, zzm::writeCollection(c, zzm::stampTime()), files);
            !saved) {
            job.errors.push_back((folder / file).string() + ": could not be written: " + saved.message() + ".");
            return;
        }
        ++job.files;
        for (const MusicProgram &p : listing.programs) row(p, file);
        return;
    }
    NameCounter counter;
    std::string stemText = job.folder;
    for (const MusicProgram &p : listing.programs) {
        const std::string file = counter.next(stemText) + writtenExtension(kind);
        if (isSymbolicLink(folder / file)) {
            job.errors.push_back((folder / file).string() + " " + kLinkNotWritten);
            continue;
        }
        std::vector<std::string> lines = p.lines;
        const bool cycled = keepRippedCycle(lines, kind, p.cycle) > 0;
        if (const Status saved = saveRippedProgram(kind, lines, folder / file, boardTemplate, files); !saved) {
            job.errors.push_back(aboutFile(folder / file, saved.message()));
            continue;
        }
        ++job.files;
        job.cycled += cycled ? 1 : 0;
        row(p, file);
    }
}
} // namespace

BatchRipResult ripWorlds(const std::vector<fs::path> &worlds, const fs::path &outDir, FileKind kind,
                         const fs::path &boardTemplate, unsigned threads) {
    BatchRipResult result;
    std::vector<WorldJob> jobs(worlds.size());
    // Folder names from the file names; a name met twice, or left by an earlier run into the
    // same folder, gets a number, so that nothing the index lists is written over.
    std::map<std::string, int> seen;
    std::error_code ec;
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        jobs[i].world = worlds[i];
        std::string stem = worlds[i].stem().string();
        if (!checkGameName(stem).ok()) stem = "world";
        std::string folder;
        for (;;) {
            const int n = ++seen[stem];
            folder = n == 1 ? stem : stem + "-" + std::to_string(n);
            // A link planted under the name is passed over like a taken name, and told.
            if (isSymbolicLink(outDir / folder)) {
                jobs[i].errors.push_back((outDir / folder).string() + " " + kLinkNotWritten);
                continue;
            }
            if (!fs::exists(outDir / folder, ec)) break;
        }
        jobs[i].folder = folder;
    }
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(1, jobs.size())));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) ripOne(jobs[i], outDir, kind, boardTemplate);
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread &t : pool) t.join();

    // An index from an earlier run into the same folder is added to, not replaced.
    const fs::path indexPath = outDir / kRipIndexName;
    std::string index = std::string(kRipIndexHeader) + "\n";
    bool oldIndexOk = true;
    // A link in the index's place is neither read nor written.
    const bool indexIsLink = isSymbolicLink(indexPath);
    if (!indexIsLink && fs::exists(indexPath, ec)) {
        auto old = readFile(indexPath, kMaxRipIndexBytes);
        oldIndexOk =
            old && std::string_view(reinterpret_cast<const char *>(old->data()), old->size()).starts_with(index);
        if (oldIndexOk) {
            index.assign(old->begin(), old->end());
            if (!index.empty() && index.back() != '\n') index += '\n';
        }
    }
    for (WorldJob &job : jobs) {
        result.worlds += job.ripped ? 1 : 0;
        result.files += job.files;
        result.cycled += job.cycled;
        for (auto &row : job.rows) index += row + "\n";
        result.errors.insert(result.errors.end(), job.errors.begin(), job.errors.end());
        result.warnings.insert(result.warnings.end(), job.warnings.begin(), job.warnings.end());
    }
    // With nothing ripped, an index from an earlier run stays as it was.
    if (result.worlds == 0) return result;
    static MadeUpNameFiles files;
    if (indexIsLink)
        result.index = Status::failure(indexPath.string() + " " + kLinkNotWritten);
    else if (!oldIndexOk)
        result.index =
            Status::failure(indexPath.string() + ": is not an index of ripped music, so it was left as it was");
    else if (const Status written = writeFileTruncated(indexPath, index, files); !written)
        result.index = Status::failure(aboutFile(indexPath, written.message()));
    return result;
}

} // namespace cbx
