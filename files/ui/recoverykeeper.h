#pragma once
// Keeps the recovery copy (files/recovery.h) in the user's data folder while the song has
// unsaved changes: never a second old, from a timer of its own (also while key sounds play:
// none holds the window), removed by a clean save or a confirmed quit. At the next start a copy
// left behind by a crash or a kill is offered back.

#include "common/bytes.h"
#include "common/safewrite.h"
#include "platform/services.h"

#include <QObject>
#include <QTimer>

#include <filesystem>
#include <optional>

namespace cbx {

class Editor;
class EditorView;

inline constexpr const char *kRecoveryTitle = "Restore song";

class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    RecoveryKeeper(Editor &editor, EditorView &view, Services services, FileLayer &files = systemFiles());

    // This program's copy.
    std::filesystem::path file() const;
    // At start-up: a copy left behind is offered back (OK restores it, Cancel removes it).
    // True when the song was restored.
    bool offerAtStartup();
    // The song is saved, or the program ends as asked: the copy goes.
    void discard();
    // Writes the copy now if it differs from the one on disk (the timer calls it).
    void keepNow();
    // How long after a change the copy is written, and how often while changes go on.
    void setInterval(int milliseconds) { timer_.setInterval(milliseconds); }

private:
    // The newest copy whose program runs no more.
    std::optional<std::filesystem::path> orphan() const;

    Editor &editor_;
    EditorView &view_;
    Services services_;
    FileLayer &files_;
    QTimer timer_;
    Bytes written_;            // what the copy on disk holds; empty when there is none of ours
    bool toldTooLong_ = false; // the song outgrew a song file, and the user was told
};

} // namespace cbx
