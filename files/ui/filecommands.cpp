#include "files/ui/filecommands.h"

#include "editor/ui/songhistory.h"
#include "files/boardexport.h"
#include "files/objectprogram.h"
#include "files/previewfile.h"
#include "files/songfile.h"
#include "platform/processes.h"
#include "platform/savetarget.h"

#include <QWidget>

namespace cbx {

namespace {
// A save dialog's default extension: its filter's pattern less the "*".
std::string extensionOf(const FileFilter &filter) { return filter.pattern.substr(1); }
} // namespace

FileCommands::FileCommands(Editor &editor, Services services, EditorView &view, const FileControls &c,
                           FileFilters filters)
    : editor_(editor), services_(services), view_(view), filters_(std::move(filters)) {
    bindCommand(c.newSong, *this, [this] { newSong(); });
    bindCommand(c.newSongButton, *this, [this] { newSong(); });
    bindCommand(c.saveAs, *this, [this] { Fsaveascbx(); });
    bindCommand(c.saveAsButton, *this, [this] { Fsaveascbx(); });
    bindCommand(c.save, *this, [this] { save(); });
    bindCommand(c.load, *this, [this] { Fload(); });
    bindCommand(c.loadButton, *this, [this] { Fload(); });
    bindCommand(c.saveText, *this, [this] { Fsavetxt(); });
    bindCommand(c.saveTextButton, *this, [this] { Fsavetxt(); });
    bindCommand(c.saveBoard, *this, [this] { Fsavebrd(); });
    bindCommand(c.saveBoardButton, *this, [this] { Fsavebrd(); });
    bindCommand(c.preview, *this, [this] { fpreview(); });
    bindCommand(c.previewMenu, *this, [this] { fpreview(); });
}

bool FileCommands::replaceSong(const std::string &title, const std::string &what, std::string_view step,
                               const std::function<void(SongWriter &)> &put) {
    view_.history().settle(); // the notes still sounding belong to the song asked about
    // Only unsaved changes are worth the question: a saved song is in its file.
    const bool ask = !view_.history().isClean() && !editor_.holdsNothing();
    if (ask &&
        !askBeforeReplacing(services_.dialogs, title, what, editor_.document().fileName(), [this] { return save(); }))
        return false;
    editor_.document().edit(step, put);
    view_.refresh();
    return true;
}

void FileCommands::newSong() {
    replaceSong("New project", "starting a new song", "New project",
                [this](SongWriter &w) { editor_.startSong(w, {nameLine(editor_.state.objectName)}); });
}

void FileCommands::Fsaveascbx() {
    FileDialogRequest request{"CommonDialog1", true, "Save as Cantobox file", "", "", editor_.document().fileName()};
    auto path = chooseSaveTarget(services_.dialogs, request.filter(filters_.song), extensionOf(filters_.song));
    if (!path) return;
    // Named after the file only once it is written: a failed save keeps the name it had.
    if (!writeSong(*path)) return;
    editor_.document().edit(
        "", [&](SongWriter &w) { w.setFileName(*path); }, SongDocument::Record::NoStep);
    view_.refresh();
}

bool FileCommands::save() {
    const std::string name = editor_.document().fileName();
    if (name == kUntitledFileName) {
        Fsaveascbx();
        return view_.history().isClean();
    }
    return writeSong(name);
}

void FileCommands::Fload() {
    view_.history().settle(); // the notes still sounding belong to the song asked about
    FileDialogRequest request{"CommonDialog1", false, "Load a Cantobox file", "", "", ""};
    auto path = services_.dialogs.chooseFile(request.filter(filters_.song));
    if (!path) return;
    // The file is read and checked first: only a whole song may replace the open one.
    auto read = readWholeSong(*path);
    if (!read) return;
    if (!replaceSong("Load a Cantobox file", "loading another song", "Load song",
                     [&](SongWriter &w) { load(w, *read, *path); }))
        return;
    // The song is the file's: nothing unsaved.
    view_.history().setClean();
    emit songLoaded();
}

void FileCommands::openSong(const std::string &path) {
    view_.history().settle();
    auto read = readWholeSong(path);
    if (!read) return;
    // The song as its file has it: no undo step, nothing unsaved.
    editor_.document().edit(
        "", [&](SongWriter &w) { load(w, *read, path); }, SongDocument::Record::NoStep);
    view_.refresh();
    emit songLoaded();
}

void FileCommands::load(SongWriter &w, const SongReadResult &read, const std::string &path) {
    editor_.applySong(w, read.over(editor_.song()));
    w.setFileName(read.saveName(path));
}

std::optional<SongReadResult> FileCommands::readWholeSong(const std::string &path) {
    const char *const kKept = "\nNothing was loaded. The song in the editor stays as it was.";
    auto read = readSongFile(path, nameLine(editor_.state.objectName));
    if (!read) {
        services_.dialogs.message("Load a Cantobox file", read.message() + kKept);
        return std::nullopt;
    }
    if (!read->complete()) {
        services_.dialogs.message("Load a Cantobox file",
                                  "\"" + path + "\" is not a whole song file: " + read->problem + "." + kKept);
        return std::nullopt;
    }
    return *std::move(read);
}

void FileCommands::Fsavetxt() {
    FileDialogRequest request{"CommonDialog2", true, "Save as text file", "", "", ""};
    auto path = chooseSaveTarget(services_.dialogs, request.filter(filters_.text), extensionOf(filters_.text));
    if (!path) return;
    // The one text export, which --convert SONG OUT.txt writes with too.
    const Result<TextWritten> written = writeTextExport(editor_.song(), editor_.state.objectName, *path);
    editor_.select(-1);
    if (!written) services_.dialogs.message("Save as text file", written.message() + "\nThe text file was not saved.");
    // Saved all the same: the text may serve elsewhere, but not as one ZZT object.
    else if (written->noBoardHolds)
        services_.dialogs.message("Save as text file",
                                  "The text file was saved, but no ZZT board can hold this program.\n" +
                                      *written->noBoardHolds);
}

void FileCommands::Fsavebrd() {
    FileDialogRequest request{"CommonDialog3", true, "Save as zzt board file", "", "", ""};
    auto path = chooseSaveTarget(services_.dialogs, request.filter(filters_.board), extensionOf(filters_.board));
    if (!path) return;
    path = boardNameZztTakes(*path);
    if (!path) return;
    // The one board export, which --convert SONG OUT.brd writes with too.
    const Status result = writeBoardExport(editor_.song(), editor_.state.objectName,
                                           services_.paths.file(boardexport::kTemplateName), *path);
    editor_.select(-1);
    if (!result)
        services_.dialogs.message("Save as zzt board file",
                                  result.message() + "\nThe board \"" + *path + "\" was not written.");
}

std::optional<std::string> FileCommands::boardNameZztTakes(const std::string &chosen) {
    const std::filesystem::path file(chosen);
    const std::string stem = file.stem().string();
    const std::string extension = extensionOf(filters_.board);
    // The extension is compared exactly, so the same one in capitals brings up the question too.
    if (isZztBoardName(stem) && file.extension() == extension) return chosen;
    const std::string shorter = zztBoardName(stem) + extension;
    Dialogs &dialogs = services_.dialogs;
    const int answer = dialogs.choose(
        "Save as zzt board file",
        "ZZT's board import takes a name of at most 8 letters, digits or \"-\" (and .brd): \"" +
            file.filename().string() + "\" cannot be typed there.\nSave the board as \"" + shorter + "\" instead?",
        {"Save as " + shorter, "Keep " + file.filename().string(), "Cancel"});
    // The answers follow the button order: 0 takes the shorter name, 1 keeps the chosen one,
    // anything else gives up the export.
    if (answer == 1) return chosen;
    if (answer != 0) return std::nullopt;
    const std::string shortened = (file.parent_path() / shorter).string();
    std::error_code ec;
    // The shorter name was not picked in the file dialog, so replacing a file of that name has to
    // be asked about here. An error from exists counts as no such file.
    if (std::filesystem::exists(shortened, ec) &&
        dialogs.question("Save as zzt board file", replaceQuestionText(shortened)) != 1)
        return std::nullopt;
    return shortened;
}

void FileCommands::fpreview() {
    const AppPaths &paths = services_.paths;
    // In the application folder, or in this run's private folder when that is not ours to write.
    const std::filesystem::path file = paths.previewFile();
    const Status written = file.empty() ? Status::failure("There is no private folder for the preview file.")
                                        : writePreviewFile(file, editor_.document().lines());
    editor_.select(-1);
    if (!written) {
        services_.dialogs.message("Preview song", written.message() + "\nThe preview was not started.");
        return;
    }
    // The previewer opens beside the main window and stays above it. It reports nothing
    // back; a missing one is not an error of ours.
    QWidget &main = view_.mainWidget();
    const QRect at = main.frameGeometry();
    std::vector<std::string> args = {"--beside", std::to_string(at.x()) + "," + std::to_string(at.y()) + "," +
                                                     std::to_string(at.width()) + "," + std::to_string(at.height())};
    if (main.windowHandle())
        args.insert(args.end(), {"--owner", std::to_string(static_cast<unsigned long long>(main.winId()))});
    // It closes when this composer ends, whichever way: it belongs to this song.
    args.insert(args.end(), {"--composer", std::to_string(currentProcessId())});
    args.push_back(file.filename().string());
    services_.shell.startDetached(paths.program(kPreviewerName).string(), args, file.parent_path().string());
}

bool FileCommands::writeSong(const std::string &path) {
    const Song song = editor_.song();
    const Status result = writeSongFile(path, song);
    editor_.select(-1);
    if (result) {
        view_.history().setClean();
        view_.refresh(); // the name shown, after Save as of a song already clean
        return true;
    }
    Dialogs &dialogs = services_.dialogs;
    if (findRoomProblem(song))
        dialogs.message("Song not saved",
                        result.message() + "\nNothing was written to \"" + path + "\"; shorten it and save again.");
    else
        dialogs.message("Song not saved", result.message() + "\nThe song was not saved.");
    return false;
}

} // namespace cbx
