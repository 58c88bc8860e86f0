#pragma once
// The import and export commands of the main window and the timing fitter: File > "Import
// from ZZT..." (worlds, boards and text exports), "Import MIDI...", "Export WAV...",
// "Export MIDI..." and Tools > "Fit timing". Each change of the song is one undo step.
// Reading, converting and fitting run as jobs, away from the window's thread: the song
// changes only when a job has ended, and stays as it was when it is cancelled.

#include "editor/ui/editorview.h"
#include "platform/jobs.h"
#include "platform/services.h"
#include "convert/midiimport.h"
#include "zzt/music/timingfitter.h"
#include "convert/zztimport.h"
#include "convert/zzm.h"
#include "convert/recordingimport.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;

namespace cbx {

class FileCommands;

class Editor;
struct ImportedSong;
enum class FileKind;

struct ConvertControls {
    QAction &importZzt;
    QAction &importMidi;
    QAction &exportWav;
    QAction &exportMidi;
    QAction &fitTiming;
    QAction &importZzm;
    QAction &exportZzm;
    QAction &importRecording;
};

class ConvertCommands : public QObject {
    Q_OBJECT
public:
    // Every song imported replaces the open one through `files` (FileCommands::replaceSong).
    ConvertCommands(Editor &editor, Services services, EditorView &view, FileCommands &files,
                    const ConvertControls &controls, JobRunner &jobs);

    void importZzt();       // asks for the file, then importFile
    void importMidi();      // asks for the file, then importFile
    void importZzm();       // asks for the file, then importFile
    void importRecording(); // asks for the file, then importFile
    // A world, board, text export or MIDI file, by its extension. Returns while the file is
    // read; the song changes when the job ends.
    void importFile(const std::string &path);
    void exportWav();
    void exportMidi();
    void exportZzm();
    void fitTiming();

    // The questions the dialogs ask; tests answer them here. Nothing: Cancel.
    std::function<std::optional<int>(const std::string &file, const ProgramListing &)> chooseProgram;
    std::function<std::optional<MidiImportOptions>(const std::string &file, const MidiSong &)> chooseMidi;
    std::function<bool(const FitResult &)> confirmFit;
    // How many seconds of a song that never ends Export WAV writes; nothing on Cancel.
    std::function<std::optional<int>()> chooseEndlessSeconds;
    // The index of the collection's song to import, or nothing.
    std::function<std::optional<int>(const std::string &file, const zzm::Collection &)> chooseSong;
    // Whether to take the song read from a recording (shown with what was found); it may be
    // heard first through `listen`.
    std::function<bool(const std::string &file, const RecordingSummary &, const std::vector<std::string> &program)>
        confirmRecording;
    // Hearing a song of a collection before it is chosen (the composer's listening).
    std::function<void(std::vector<std::string> program)> listen;
    std::function<void()> stopListening;

signals:
    // The song was replaced (its title, author and loop may have changed).
    void songImported();
    // A recording became the song: it is shown in the piano roll.
    void recordingImported();

private:
    void importProgramFile(const std::string &path);
    void chooseProgramOf(const std::string &path, const ProgramListing &listing);
    void importText(const std::string &path);
    void importMidiFile(const std::string &path);
    void chooseMidiOf(const std::string &path, std::shared_ptr<const MidiSong> song);
    void importZzmFile(const std::string &path);
    void chooseZzmOf(const std::string &path, std::shared_ptr<const zzm::Collection> collection);
    void importRecordingFile(const std::string &path);
    // The import in place of the open song, as one undo step.
    // False when the user kept the open song.
    bool takeImport(const char *title, const QString &step, const ImportedSong &imported);
    void takeImportedProgram(const char *title, const ImportedSong &song);
    // Runs `work` as a job; a failure is shown under `title`, a refusal too.
    template <class T>
    void run(const char *title, std::function<T(const JobControl &)> work, std::function<void(T)> done);
    // The song written as `kind` through its row of the table of formats.
    void exportTo(const char *dialog, const char *title, FileKind kind);

    Editor &editor_;
    Services services_;
    EditorView &view_;
    FileCommands &files_;
    JobRunner &jobs_;
};

} // namespace cbx
