#pragma once
// Keeps the recovery copy (files/recovery.h) in the user's data folder while the song has
// unsaved changes: never a second old, from a timer of its own (also while key sounds play:
// none holds the window), removed by a clean save or a confirmed quit. The timer's copies
// are written on a thread of their own, so that a slow disk never holds the window. At the next start a copy
// left behind by a crash or a kill is offered back.

#include "common/bytes.h"
#include "common/safewrite.h"
#include "platform/services.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

namespace cbx {

class Editor;
class EditorView;

inline constexpr const char *kRecoveryTitle = "Restore song";

class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    RecoveryKeeper(Editor &editor, EditorView &view, Services services, FileLayer &files = systemFiles());
    ~RecoveryKeeper() override;

    // This program's copy.
    std::filesystem::path file() const;
    // At start-up: a copy left behind is offered back (OK restores it, Cancel removes it).
    // True when the song was restored.
    bool offerAtStartup();
    // The song is saved, or the program ends as asked: the copy goes.
    void discard();
    // Writes the copy now if it differs from the one on disk, and returns when it is written.
    void keepNow();
    // How long after a change the copy is written, and how often while changes go on.
    void setInterval(int milliseconds) { timer_.setInterval(milliseconds); }

private:
    // The newest copy whose program runs no more.
    std::optional<std::filesystem::path> orphan() const;
    // The copy the song wants written, or nothing (none to keep, or the one on disk).
    std::optional<Bytes> copyWanted();
    // The timer's tick: the copy wanted is written on the writer's thread; a write still
    // under way leaves it to the next tick.
    void keepSoon();
    // Waits for the writer's last write and takes what it wrote.
    void finishWrite();

    Editor &editor_;
    EditorView &view_;
    Services services_;
    FileLayer &files_;
    QTimer timer_;
    Bytes written_;            // what the copy on disk holds; empty when there is none of ours
    bool toldTooLong_ = false; // the song outgrew a song file, and the user was told
    std::thread writer_;
    std::atomic<bool> writing_{false};
    Bytes writingBytes_;      // what the writer writes
    bool writerDone_ = false; // it was written
    int observer_ = 0;
};

} // namespace cbx
