#include "files/ui/recoverykeeper.h"

#include "common/fileio.h"
#include "editor/editor.h"
#include "editor/ui/editorview.h"
#include "editor/ui/songhistory.h"
#include "files/recovery.h"
#include "files/songfile.h"
#include "platform/processes.h"

namespace cbx {

namespace fs = std::filesystem;

RecoveryKeeper::RecoveryKeeper(Editor &editor, EditorView &view, Services services, FileLayer &files)
    : editor_(editor), view_(view), services_(services), files_(files) {
    // Runs while the song has unsaved changes; each tick writes only what changed (the
    // tempo, the record switch and the selection count too, which are no undo steps).
    // A tick every 0.9 s leaves room for the write itself: the copy is never a second old.
    // A coarse timer could be late by a twentieth of that.
    timer_.setInterval(900);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &RecoveryKeeper::keepSoon);
    observer_ = editor_.document().observe([this](const SongChange &change) {
        const bool unsaved = editor_.document().unsaved();
        if (unsaved && !timer_.isActive()) timer_.start();
        if (change.has(SongChange::Saved) && !unsaved) discard();
    });
}

RecoveryKeeper::~RecoveryKeeper() {
    editor_.document().forget(observer_);
    finishWrite();
}

fs::path RecoveryKeeper::file() const { return services_.paths.dataFolder() / recoveryFileName(currentProcessId()); }

std::optional<fs::path> RecoveryKeeper::orphan() const {
    // A copy is left behind when the program that kept it runs no more. One named after
    // this process is left too: a program before this one had the same number, or (in the
    // tests) this process's last program went without quitting.
    std::optional<fs::path> newest;
    fs::file_time_type newestTime{};
    std::error_code ec;
    for (fs::directory_iterator it(services_.paths.dataFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        const auto owner = recoveryFileOwner(it->path().filename().string());
        if (!owner || (*owner != currentProcessId() && processRunning(*owner))) continue;
        std::error_code timeError;
        const auto time = fs::last_write_time(it->path(), timeError);
        if (!newest || time > newestTime) {
            newest = it->path();
            newestTime = time;
        }
    }
    return newest;
}

std::optional<Bytes> RecoveryKeeper::copyWanted() {
    if (view_.history().isClean()) {
        discard();
        return std::nullopt;
    }
    // A project as New leaves it holds nothing to lose.
    if (editor_.document().count() <= 1 && editor_.currentLine() == editor_.freshLine()) {
        discard();
        return std::nullopt;
    }
    // A song file cannot hold more lines, and so no copy can: told once, not dropped
    // silently. The last copy that could be kept stays.
    if (static_cast<std::size_t>(editor_.document().count()) > songfile::kCountLimit) {
        // Told before the message shows: the timer goes on under it.
        if (!std::exchange(toldTooLong_, true))
            services_.dialogs.message(
                kRecoveryTitle, "The song has " + std::to_string(editor_.document().count()) +
                                    " code lines; a song file holds at most " + std::to_string(songfile::kCountLimit) +
                                    ", so no recovery copy of it can be kept, and Save refuses it. "
                                    "Remove lines to have it kept again.");
        return std::nullopt;
    }
    toldTooLong_ = false;
    Bytes bytes = encodeRecovery(recoveryOf(editor_));
    if (bytes.empty() || bytes == written_) return std::nullopt;
    return bytes;
}

void RecoveryKeeper::keepNow() {
    finishWrite();
    std::optional<Bytes> bytes = copyWanted();
    if (!bytes) return;
    std::error_code ec;
    AppPaths::makeFolder(file().parent_path(), ec);
    // A copy that cannot be written is tried again at the next tick; the song is untouched.
    if (writeFileTruncated(file(), asChars(*bytes), files_)) written_ = std::move(*bytes);
}

void RecoveryKeeper::keepSoon() {
    if (writing_) return;
    finishWrite();
    std::optional<Bytes> bytes = copyWanted();
    if (!bytes) return;
    writingBytes_ = std::move(*bytes);
    writing_ = true;
    // Nothing else touches the file layer or these members until finishWrite has joined.
    writer_ = std::thread([this, path = file()] {
        std::error_code ec;
        AppPaths::makeFolder(path.parent_path(), ec);
        // A copy that cannot be written is tried again at the next tick; the song is untouched.
        writerDone_ = static_cast<bool>(writeFileTruncated(path, asChars(writingBytes_), files_));
        writing_ = false;
    });
}

void RecoveryKeeper::finishWrite() {
    if (!writer_.joinable()) return;
    writer_.join();
    if (writerDone_) written_ = std::move(writingBytes_);
    writingBytes_.clear();
    writerDone_ = false;
}

void RecoveryKeeper::discard() {
    timer_.stop();
    finishWrite();
    written_.clear();
    files_.remove(file());
}

bool RecoveryKeeper::offerAtStartup() {
    finishWrite();
    const auto left = orphan();
    if (!left) return false;
    Dialogs &dialogs = services_.dialogs;
    auto bytes = readFile(*left, kMaxRecoveryBytes);
    const Result<RecoveryCopy> copy = bytes ? decodeRecovery(*bytes) : Result<RecoveryCopy>(bytes.status());
    if (!copy) {
        dialogs.message(kRecoveryTitle, "A copy of a song kept while Cantobox last ran was found, but it cannot be "
                                        "read (" +
                                            copy.message() + "). It is removed.");
        files_.remove(*left);
        return false;
    }
    const std::string what = copy->currentFileName == kUntitledFileName
                                 ? std::string("the song you were working on was saved")
                                 : "the changes to \"" + copy->currentFileName + "\" were saved";
    const std::string text = "Cantobox ended last time before " + what + " (\"" + copy->song.title + "\", " +
                             std::to_string(copy->song.lines.size()) +
                             (copy->song.lines.size() == 1 ? " code line" : " code lines") +
                             "). A copy was kept.\n\nOK restores it; Cancel discards it.";
    if (dialogs.question(kRecoveryTitle, text) != 1) {
        files_.remove(*left);
        return false;
    }
    // Restored, the song has unsaved changes again: the copy stays, as this program's own,
    // until it is saved.
    // (Should the rename fail, the next tick writes this program's copy anyway.)
    if (*left != file() && files_.rename(*left, file())) files_.remove(*left);
    restoreRecovery(editor_, *copy);
    view_.refresh();
    std::error_code ec;
    written_ = fs::exists(file(), ec) ? std::move(*bytes) : Bytes{};
    if (!timer_.isActive()) timer_.start();
    return true;
}

} // namespace cbx
