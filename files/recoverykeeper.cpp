#include "files/recoverykeeper.h"

#include "common/fileio.h"
#include "editor/editor.h"
#include "editor/editorview.h"
#include "editor/songhistory.h"
#include "files/recovery.h"

namespace cbx {

namespace fs = std::filesystem;

RecoveryKeeper::RecoveryKeeper(Editor &editor, EditorView &view, Services services, FileLayer &files)
    : editor_(editor), view_(view), services_(services), files_(files) {
    // Runs while the song has unsaved changes; each tick writes only what changed (the
    // tempo, the record switch and the selection count too, which are no undo steps).
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &RecoveryKeeper::keepNow);
    SongHistory &history = view_.history();
    connect(&history, &SongHistory::songChanged, this, [this] {
        if (!view_.history().isClean() && !timer_.isActive()) timer_.start();
    });
    connect(&history.stack(), &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (clean) discard();
    });
}

fs::path RecoveryKeeper::file() const { return services_.paths.dataFolder() / kRecoveryFileName; }

void RecoveryKeeper::keepNow() {
    if (view_.history().isClean()) {
        discard();
        return;
    }
    Bytes bytes = encodeRecovery(recoveryOf(editor_));
    if (bytes.empty() || bytes == written_) return;
    std::error_code ec;
    AppPaths::makeFolder(file().parent_path(), ec);
    // A copy that cannot be written is tried again at the next tick; the song is untouched.
    if (writeFileTruncated(file(), asChars(bytes), files_)) written_ = std::move(bytes);
}

void RecoveryKeeper::discard() {
    timer_.stop();
    written_.clear();
    files_.remove(file());
}

bool RecoveryKeeper::offerAtStartup() {
    std::error_code ec;
    if (!fs::exists(file(), ec)) return false;
    Dialogs &dialogs = services_.dialogs;
    auto bytes = readFile(file(), kMaxRecoveryBytes);
    const Result<RecoveryCopy> copy = bytes ? decodeRecovery(*bytes) : Result<RecoveryCopy>(bytes.status());
    if (!copy) {
        dialogs.message(kRecoveryTitle, "A copy of a song kept while Cantobox last ran was found, but it cannot be "
                                        "read (" + copy.message() + "). It is removed.");
        discard();
        return false;
    }
    const std::string what = copy->currentFileName == kUntitledFileName
                                 ? std::string("the song you were working on was saved")
                                 : "the changes to \"" + copy->currentFileName + "\" were saved";
    const std::string text = "Cantobox ended last time before " + what + " (\"" + copy->song.title + "\", " +
                             std::to_string(copy->song.lines.size()) +
                             " code lines). A copy was kept.\n\nOK restores it; Cancel discards it.";
    if (dialogs.question(kRecoveryTitle, text) != 1) {
        discard();
        return false;
    }
    // Restored, the song has unsaved changes again: the copy stays until it is saved.
    view_.history().record(QStringLiteral("Restore song"), [&] { restoreRecovery(editor_, *copy); });
    view_.refresh();
    written_ = std::move(*bytes);
    if (!timer_.isActive()) timer_.start();
    return true;
}

} // namespace cbx
