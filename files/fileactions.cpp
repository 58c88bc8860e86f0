// The file commands of the main window: Save as, Save, Load, the text and board exports
// and the preview. Each maps a menu entry or button to the core and reports failures.

#include "app/mainwindow.h"
#include "files/boardexport.h"
#include "files/objectprogram.h"
#include "files/previewfile.h"
#include "files/songfile.h"

#include <QAbstractButton>
#include <QAction>

namespace cbx {

namespace {

const char *const kSongFilter = "Cantobox files(*.cbx) ";
const char *const kSongPattern = "*.cbx";

// Lives as a child of the window, so it goes with it.
class FileCommands : public QObject {
public:
    explicit FileCommands(MainWindow &window) : QObject(&window), w_(window) {}

    void Fsaveascbx() {
        EditorState &state = editor().state;
        auto path = dialogs().chooseFile({"CommonDialog1", true, "Save as Cantobox file", kSongFilter,
                                          kSongPattern, state.currentFileName});
        if (!path) return;
        state.currentFileName = *path;
        writeSong(*path);
    }

    void save() {
        const std::string &name = editor().state.currentFileName;
        if (name == kUntitledFileName) {
            Fsaveascbx();
            return;
        }
        writeSong(name);
    }

    void Fload() {
        auto path = dialogs().chooseFile(
            {"CommonDialog1", false, "Load a Cantobox file", kSongFilter, kSongPattern, ""});
        if (!path) return;
        Editor &ed = editor();
        ed.Fnew(dialogs());
        if (ed.state.newProjectAnswer != 1) {
            w_.refresh();
            return;
        }
        auto read = readSongFile(*path, nameLine(ed.state.objectName));
        if (!read) {
            w_.refresh();
            dialogs().message("Load a Cantobox file", read.message() + "\nNothing was loaded.");
            return;
        }
        // A damaged file gives what could be read before the damage, silently.
        const Song &song = read->song;
        if (read->has(SongPart::Title)) ed.state.songTitle = song.title;
        if (read->has(SongPart::Author)) ed.state.songAuthor = song.author;
        if (read->has(SongPart::Fields)) {
            ed.state.spareOctave = song.spareOctave;
            ed.state.musicLoop = song.musicLoop;
        }
        for (std::size_t k = 1; k < song.lines.size(); ++k) ed.codeList.append(song.lines[k]);
        // The line octave belongs to the current line: without the line it stays at the
        // fresh line's 3, so recording goes on with the right octave shifts.
        if (read->has(SongPart::CurrentLine)) {
            ed.setCurrentLine(song.currentLine);
            ed.state.lineOctave = song.lineOctave;
        }
        // Save writes back to the song that was loaded. A song only partly read must not
        // go over the damaged file (or the one before it) unasked: Save asks for a name.
        ed.state.currentFileName = read->complete() ? *path : std::string(kUntitledFileName);
        ed.codeList.clearSelection();
        w_.refresh();
        emit w_.songLoaded();
    }

    void Fsavetxt() {
        auto path = dialogs().chooseFile(
            {"CommonDialog2", true, "Save as text file", "text files (*.txt) ", "*.txt", ""});
        if (!path) return;
        const Status written = writeTextFile(*path, program(ProgramForm::Text));
        editor().codeList.clearSelection();
        if (!written) dialogs().message("Save as text file", written.message() + "\nThe text file was not saved.");
    }

    void Fsavebrd() {
        auto path = dialogs().chooseFile({"CommonDialog3", true, "Save as zzt board file",
                                          "Zzt board files(*.brd) ", "*.brd", ""});
        if (!path) return;
        const auto result = writeBoardFile(paths().file(boardexport::kTemplateName), *path,
                                           program(ProgramForm::Board));
        editor().codeList.clearSelection();
        if (!result)
            dialogs().message("Save as zzt board file",
                              result.message() + "\nThe board \"" + *path + "\" was not written.");
    }

    void fpreview() {
        Editor &ed = editor();
        const Status written = writePreviewFile(paths().file(kPreviewFileName), ed.codeList.lines());
        ed.codeList.clearSelection();
        if (!written) {
            dialogs().message("Preview song", written.message() + "\nThe preview was not started.");
            return;
        }
        // The previewer reports nothing back; a missing one is not an error of ours.
        w_.services().shell.startDetached(paths().program(kPreviewerName).string(), {"preview.tmp"},
                                          paths().root().string());
    }

private:
    Editor &editor() { return w_.editor(); }
    Dialogs &dialogs() { return w_.services().dialogs; }
    const AppPaths &paths() { return w_.services().paths; }

    std::string program(ProgramForm form) {
        const Editor &ed = editor();
        return objectProgram(ed.state, ed.codeList.lines(), ed.currentLine(), form);
    }

    void writeSong(const std::string &path) {
        Editor &ed = editor();
        Song song;
        song.title = ed.state.songTitle;
        song.author = ed.state.songAuthor;
        song.lines = ed.codeList.lines();
        song.currentLine = ed.currentLine();
        song.spareOctave = ed.state.spareOctave;
        song.lineOctave = ed.state.lineOctave;
        song.musicLoop = ed.state.musicLoop;
        const auto result = writeSongFile(path, song);
        ed.codeList.clearSelection();
        if (result) return;
        if (result.roomProblem)
            dialogs().message("Song not saved", result.message() + "\nNothing was written to \"" + path +
                                                    "\"; shorten it and save again.");
        else
            dialogs().message("Song not saved", result.message() + "\nThe song was not saved.");
    }

    MainWindow &w_;
};

} // namespace

void installFileCommands(MainWindow &window) {
    auto *commands = new FileCommands(window);

    auto onAction = [&window, commands](const char *name, auto slot) {
        QAction *a = window.action(QLatin1String(name));
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, commands, slot);
    };
    auto onButton = [&window, commands](const char *name, auto slot) {
        QAbstractButton *b = window.button(QLatin1String(name));
        b->setEnabled(true);
        QObject::connect(b, &QAbstractButton::clicked, commands, slot);
    };
    onAction("mnusave", [commands] { commands->Fsaveascbx(); });
    onButton("saveascbx", [commands] { commands->Fsaveascbx(); });
    onAction("mnudirectsave", [commands] { commands->save(); });
    onAction("mnuload", [commands] { commands->Fload(); });
    onButton("Loadsong", [commands] { commands->Fload(); });
    onAction("mnusavetxt", [commands] { commands->Fsavetxt(); });
    onButton("saveastextfile", [commands] { commands->Fsavetxt(); });
    onAction("mnusavebrd", [commands] { commands->Fsavebrd(); });
    onButton("saveasbrd", [commands] { commands->Fsavebrd(); });
    onButton("preview", [commands] { commands->fpreview(); });
}

} // namespace cbx
