#pragma once
// The file commands of the main window: Save as, Save, Load, the text and board exports
// and the preview. Each maps a menu entry or button to the core and reports failures.

#include "editor/editor.h"
#include "editor/ui/editorview.h"
#include "files/songfile.h"
#include "platform/services.h"

#include <QObject>

#include <optional>
#include <string>

class QAbstractButton;
class QAction;

namespace cbx {

// The file dialogs' filters, from the table of formats (the composition root gives them).
struct FileFilters {
    FileFilter song, text, board;
};

// The controls that run the file commands.
struct FileControls {
    QAction &newSong;
    QAbstractButton &newSongButton;
    QAction &saveAs;
    QAbstractButton &saveAsButton;
    QAction &save;
    QAction &load;
    QAbstractButton &loadButton;
    QAction &saveText;
    QAbstractButton &saveTextButton;
    QAction &saveBoard;
    QAbstractButton &saveBoardButton;
    QAbstractButton &preview;
    QAction &previewMenu;
};

class FileCommands : public QObject {
    Q_OBJECT
public:
    FileCommands(Editor &editor, Services services, EditorView &view, const FileControls &controls,
                 FileFilters filters);

    // The one place every song that replaces the open one goes (New, Load, each import):
    // when the open song has unsaved changes it asks (Save, Discard, Cancel; titled
    // `title`, "... before `what`?"), then `put` writes the new song as the undo step
    // `step`. False when the user kept the open song.
    bool replaceSong(const std::string &title, const std::string &what, std::string_view step,
                     const std::function<void(SongWriter &)> &put);
    // New: the name line alone, untitled.
    void newSong();
    void Fsaveascbx();
    // Saves (Save as when the song has no name yet); true when the song is saved.
    bool save();
    void Fload();
    // Load without its dialog and without asking: the song the program started with.
    void openSong(const std::string &path);
    void Fsavetxt();
    void Fsavebrd();
    void fpreview();

signals:
    // A song file was loaded into the editor (title, author and loop may have changed).
    void songLoaded();

private:
    // The board's path, or the shortened one ZZT's import takes if the user prefers it;
    // nothing on Cancel.
    std::optional<std::string> boardNameZztTakes(const std::string &chosen);
    // The song file at `path` read whole, or nothing after a message saying why not.
    std::optional<SongReadResult> readWholeSong(const std::string &path);
    // The song read becomes the editor's, named after its file.
    void load(SongWriter &w, const SongReadResult &read, const std::string &path);
    bool writeSong(const std::string &path);

    Editor &editor_;
    Services services_;
    EditorView &view_;
    FileFilters filters_;
};

} // namespace cbx
