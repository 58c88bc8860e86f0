/*
 * Carries the import and export commands from the file dialog to the song or the file written.
 * Most imports read their file in a job, ask what to take through a chooser function set in the
 * constructor, convert that in a second job and put it in the editor through
 * FileCommands::replaceSong; songImported follows only when that succeeded. Recordings and text
 * files need no second job. The work functions get copies or shared pointers of what they need,
 * while the editor, the dialogs and the signals are left to the functions run at the end. The
 * exports share one path.
 */
#include "convert/ui/convertcommands.h"

#include "files/ui/filecommands.h"

#include "common/fileio.h"
#include "common/ui/qtcodec.h"
#include "editor/editor.h"
#include "editor/ui/songhistory.h"
#include "platform/savetarget.h"
#include "convert/conversion.h"
#include "convert/formats.h"
#include "files/boardexport.h"
#include "convert/ui/importzzmdialog.h"
#include "convert/ui/importrecordingdialog.h"
#include "convert/zzmimport.h"
#include "convert/ui/fitdialog.h"
#include "convert/ui/importmididialog.h"
#include "convert/ui/importzztdialog.h"
#include "convert/musicexport.h"
#include "convert/songimport.h"
#include "zzt/board.h"
#include "zzt/world.h"

#include <QInputDialog>

#include <cstdio>
#include <memory>
#include <optional>

namespace cbx {

namespace {
// Each title heads the file dialog, the job and the messages of its import, so that they read as
// one command.
const char *const kImportZztTitle = "Import from ZZT";
const char *const kImportMidiTitle = "Import MIDI";
const char *const kImportZzmTitle = "Import ZZM";
const char *const kImportRecordingTitle = "Import recording";
// A command started while a job runs (only possible from code: a file handed over).
const char *const kBusyText = kJobBusyText;

// Line breaks go between the entries, none after the last; an empty list gives empty text.
std::string joined(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &l : lines) text += (text.empty() ? "" : "\n") + l;
    return text;
}
} // namespace

// The questions that the commands ask are functions set here to modal dialogs, and the commands
// call them without knowing the dialog. `listen` and `stopListening` are looked up at the moment
// they are needed, so they can be set after construction, or left empty, in which case nothing is
// heard.
ConvertCommands::ConvertCommands(Editor &editor, Services services, EditorView &view, FileCommands &files,
                                 const ConvertControls &c, JobRunner &jobs)
    : editor_(editor), services_(services), view_(view), files_(files), jobs_(jobs) {
    chooseProgram = [this](const std::string &file, const ProgramListing &listing) -> std::optional<int> {
        ImportZztDialog dialog(file, listing, &view_.mainWidget());
        // Heard as it would be imported.
        dialog.listen = [this](const MusicProgram &p) {
            // Closed with #end even for a song that loops, so the import's own loop flag plays no
            // part in the preview.
            if (listen) listen(playedLines(songFromProgram(p.lines, p.cycle).lines, kFalse));
        };
        dialog.stopListening = [this] {
            if (stopListening) stopListening();
        };
        if (dialog.exec() != QDialog::Accepted || dialog.chosen() < 0) return std::nullopt;
        return dialog.chosen();
    };
    chooseMidi = [this](const std::string &file, const MidiSong &song) -> std::optional<MidiImportOptions> {
        ImportMidiDialog dialog(file, song, &view_.mainWidget());
        // The function owns a shared copy of the song, because a job started here may still run
        // when the dialog is closed and the caller's reference is gone.
        dialog.listen = [this, song = std::make_shared<const MidiSong>(song)](const MidiImportOptions &options) {
            MidiImportOptions built = options;
            built.idlesText = editor_.idlesText();
            // Heard as it would be imported: fitted.
            run<std::vector<std::string>>(
                kImportMidiTitle,
                [song, built, into = editor_.newSong()](const JobControl &job) {
                    // The fresh song was fetched when the job was set up, so that the work itself
                    // does not reach into the editor.
                    Song imported = into;
                    cbx::importMidi(imported, *song, built, job);
                    return playedLines(imported.lines, kFalse);
                },
                [this](std::vector<std::string> program) {
                    // Nothing here refers to the dialog, which may be closed by the time the job
                    // is done.
                    if (listen) listen(std::move(program));
                });
        };
        dialog.stopListening = [this] {
            if (stopListening) stopListening();
        };
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.options();
    };
    chooseSong = [this](const std::string &file, const zzm::Collection &collection) -> std::optional<int> {
        ImportZzmDialog dialog(file, collection, &view_.mainWidget());
        dialog.listen = [this](const zzm::Song &song) {
            // Heard as it would be imported: fitted, which takes a while for a long song.
            run<std::vector<std::string>>(
                kImportZzmTitle,
                [song](const JobControl &job) { return playedLines(songFromZzm(song, job).song.lines, kFalse); },
                [this](std::vector<std::string> program) {
                    if (listen) listen(std::move(program));
                });
        };
        dialog.stopListening = [this] {
            if (stopListening) stopListening();
        };
        if (dialog.exec() != QDialog::Accepted || dialog.chosen() < 0) return std::nullopt;
        return dialog.chosen();
    };
    confirmRecording = [this](const std::string &file, const RecordingSummary &summary,
                              const std::vector<std::string> &program) {
        ImportRecordingDialog dialog(file, summary, &view_.mainWidget());
        // The recording has been converted by now, so listening plays the finished program and
        // needs no job.
        dialog.listen = [this, program] {
            if (listen) listen(program);
        };
        dialog.stopListening = [this] {
            if (stopListening) stopListening();
        };
        return dialog.exec() == QDialog::Accepted;
    };
    chooseEndlessSeconds = [this]() -> std::optional<int> {
        bool ok = false;
        // From 1 second up to 1,800, starting at 180. Leaving the dialog gives nullopt, which
        // calls the export off.
        const int seconds = QInputDialog::getInt(&view_.mainWidget(), QStringLiteral("Export WAV"),
                                                 QStringLiteral("The song never ends. Seconds of it to write:"),
                                                 kDefaultEndlessSeconds, 1, kMaxEndlessSeconds, 1, &ok);
        return ok ? std::optional<int>(seconds) : std::nullopt;
    };
    confirmFit = [this](const FitResult &r) {
        FitDialog dialog(r, &view_.mainWidget());
        return dialog.exec() == QDialog::Accepted;
    };
    bindCommand(c.importZzt, *this, [this] { importZzt(); });
    bindCommand(c.importMidi, *this, [this] { importMidi(); });
    bindCommand(c.exportWav, *this, [this] { exportWav(); });
    bindCommand(c.exportMidi, *this, [this] { exportMidi(); });
    bindCommand(c.fitTiming, *this, [this] { fitTiming(); });
    bindCommand(c.importZzm, *this, [this] { importZzm(); });
    bindCommand(c.exportZzm, *this, [this] { exportZzm(); });
    bindCommand(c.importRecording, *this, [this] { importRecording(); });
}

void ConvertCommands::importRecording() {
    FileDialogRequest request{"ImportRecording", false, kImportRecordingTitle, "", "", ""};
    request.filter(openFilter("Recordings", {FileKind::Wav, FileKind::Flac, FileKind::Ogg, FileKind::Mp3}));
    if (auto path = services_.dialogs.chooseFile(request)) importFile(*path);
}

void ConvertCommands::importRecordingFile(const std::string &path) {
    // What the job hands back. The song and its summary travel together; the summary starts as a
    // failure because no reading has taken place yet.
    struct Read {
        Song song;
        Result<RecordingSummary> summary = Status::failure("was not read");
    };
    RecordingOptions options;
    options.idlesText = editor_.idlesText();
    run<std::shared_ptr<Read>>(
        kImportRecordingTitle,
        // The reading the recordings' rows of the table of formats read with.
        [path, options, into = editor_.newSong()](const JobControl &job) {
            auto r = std::make_shared<Read>();
            // The reading writes into this song and may leave it half done when it fails. It is
            // not the editor's, so a failure leaves the open song alone.
            r->song = into;
            r->summary = cbx::importRecording(r->song, path, options, job);
            return r;
        },
        [this, path](std::shared_ptr<Read> r) {
            if (!r->summary) {
                services_.dialogs.message(kImportRecordingTitle,
                                          "\"" + path + "\": " + r->summary.message() + ". Nothing was imported.");
                return;
            }
            const std::vector<std::string> program = exportedProgram(r->song, editor_.state.objectName);
            if (!confirmRecording(path, *r->summary, program)) return;
            // A false return means that the song was not replaced, so neither signal may be sent.
            if (!files_.replaceSong(kImportRecordingTitle, "importing", "Import recording",
                                    [&](SongWriter &w) { editor_.applySong(w, r->song); }))
                return;
            emit songImported();
            emit recordingImported();
        });
}

void ConvertCommands::importZzt() {
    FileDialogRequest request{"ImportZzt", false, kImportZztTitle, "", "", ""};
    request.filter(openFilter("ZZT worlds, boards and programs", {FileKind::Zzt, FileKind::Brd, FileKind::Txt}));
    if (auto path = services_.dialogs.chooseFile(request)) importFile(*path);
}

void ConvertCommands::importMidi() {
    FileDialogRequest request{"ImportMidi", false, kImportMidiTitle, "", "", ""};
    if (auto path = services_.dialogs.chooseFile(request.filter(openFilter(FileKind::Mid)))) importFile(*path);
}

void ConvertCommands::importZzm() {
    FileDialogRequest request{"ImportZzm", false, kImportZzmTitle, "", "", ""};
    if (auto path = services_.dialogs.chooseFile(request.filter(openFilter(FileKind::Zzm)))) importFile(*path);
}

void ConvertCommands::importZzmFile(const std::string &path) {
    run<Result<zzm::Collection>>(
        kImportZzmTitle,
        // The reading the .zzm row of the table of formats reads with.
        [path](const JobControl &) { return readZzmFile(path); },
        [this, path](Result<zzm::Collection> read) {
            if (!read) {
                services_.dialogs.message(kImportZzmTitle,
                                          "\"" + path + "\" " + read.message() + ". Nothing was imported.");
                return;
            }
            // The collection is shared from here on: the second job and the notes shown at the end
            // both need it after this function has returned.
            chooseZzmOf(path, std::make_shared<const zzm::Collection>(std::move(*read)));
        });
}

void ConvertCommands::chooseZzmOf(const std::string &path, std::shared_ptr<const zzm::Collection> read) {
    const std::optional<int> chosen = chooseSong(path, *read);
    // The index comes from a function that can be swapped for another, so it is checked against
    // the list before it is used.
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(read->songs.size())) return;
    const zzm::Song &song = read->songs[static_cast<std::size_t>(*chosen)];
    // Told before a job is started, as there is nothing to convert.
    if (song.lines.empty()) {
        services_.dialogs.message(kImportZzmTitle, "Song " + std::to_string(song.number) + " of \"" + path +
                                                       "\" holds no music. Nothing was imported.");
        return;
    }
    // `song` is a reference into the collection, but the capture copies the song itself; `read`
    // goes along to the end for its notes.
    run<ZzmImport>(
        kImportZzmTitle, [read, song](const JobControl &job) { return songFromZzm(song, job); },
        [this, read](ZzmImport imported) {
            if (imported.refusal) {
                services_.dialogs.message(kImportZzmTitle, *imported.refusal + " Nothing was imported.");
                return;
            }
            if (!takeImport(kImportZzmTitle, QStringLiteral("Import ZZM"), imported.song)) return;
            emit songImported();
            // What was noted about the whole file comes first, then what the conversion of this
            // song added.
            std::vector<std::string> notes = read->notes;
            notes.insert(notes.end(), imported.notes.begin(), imported.notes.end());
            if (!notes.empty()) services_.dialogs.message(kImportZzmTitle, joined(notes));
        });
}

void ConvertCommands::exportZzm() { exportTo("ExportZzm", "Save as ZZM file", FileKind::Zzm); }

// Hands `work` to the job runner together with `done`, which takes the value the work returned; T
// is the type of that value. When the job cannot be started, the user is told that another is
// running. A job that failed is told here as well, so the `done` functions deal just with what the
// work returned.
template <class T>
void ConvertCommands::run(const char *title, std::function<T(const JobControl &)> work, std::function<void(T)> done) {
    const bool started = runJob<T>(jobs_, title, std::move(work), std::move(done), [this, title](const JobEnd &end) {
        if (end.how == JobEnd::Failed)
            services_.dialogs.message(title, "The work stopped: " + end.failure + ". Nothing was changed.");
    });
    if (!started) services_.dialogs.message(title, kBusyText);
}

// The imported lines go over a fresh song from the editor, not over the open one. False means that
// the song was not replaced, and the callers then send no signal and show no notes.
bool ConvertCommands::takeImport(const char *title, const QString &step, const ImportedSong &imported) {
    Song song = editor_.newSong();
    applyImport(song, imported);
    return files_.replaceSong(title, "importing", step.toStdString(),
                              [&](SongWriter &w) { editor_.applySong(w, song); });
}

// The four import commands all end here, so a world picked in the MIDI dialog is still read as a
// world.
void ConvertCommands::importFile(const std::string &path) {
    // By the table's row of its extension; anything else is tried as a world.
    switch (kindOfPath(path)) {
    case FileKind::Zzm: importZzmFile(path); break;
    case FileKind::Wav:
    case FileKind::Flac:
    case FileKind::Ogg:
    case FileKind::Mp3: importRecordingFile(path); break;
    case FileKind::Mid: importMidiFile(path); break;
    case FileKind::Txt: importText(path); break;
    default: importProgramFile(path); break;
    }
}

void ConvertCommands::importProgramFile(const std::string &path) {
    // Settled before the job starts, which then needs no more than the path and this flag to
    // choose between the board and the world reading.
    const bool board = kindOfPath(path) == FileKind::Brd;
    run<Result<ProgramListing>>(
        kImportZztTitle,
        // The reading the .zzt and .brd rows of the table of formats read with.
        [path, board](const JobControl &job) { return readMusicListing(path, board, job); },
        [this, path](Result<ProgramListing> read) {
            if (!read)
                services_.dialogs.message(kImportZztTitle,
                                          "\"" + path + "\": " + read.message() + ". Nothing was imported.");
            else
                chooseProgramOf(path, *read);
        });
}

void ConvertCommands::chooseProgramOf(const std::string &path, const ProgramListing &listing) {
    if (listing.programs.empty()) {
        std::string text = "\"" + path + "\" holds no program with a #play line.";
        // What went wrong while reading may be why no program was found, so the problems are shown
        // with it.
        if (!listing.problems.empty()) text += "\n" + joined(listing.problems);
        services_.dialogs.message(kImportZztTitle, text);
        return;
    }
    const std::optional<int> chosen = chooseProgram(path, listing);
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(listing.programs.size())) return;
    // `listing` belongs to the job that read the file, so the chosen program is copied into the
    // new job.
    run<ImportedSong>(
        kImportZztTitle,
        [program = listing.programs[static_cast<std::size_t>(*chosen)]](const JobControl &) {
            return songFromProgram(program.lines, program.cycle);
        },
        [this](ImportedSong song) { takeImportedProgram(kImportZztTitle, song); });
}

void ConvertCommands::takeImportedProgram(const char *title, const ImportedSong &song) {
    if (!takeImport(title, QStringLiteral("Import song"), song)) return;
    emit songImported();
    // Shown after the signal, when the song is already in place; an import with nothing to remark
    // on says nothing.
    if (!song.notes().empty()) services_.dialogs.message(title, joined(song.notes()));
}

void ConvertCommands::importText(const std::string &path) {
    // A text file is taken as one program, so there is nothing to choose and a single job does
    // both the reading and the conversion.
    run<Result<ImportedSong>>(
        kImportZztTitle,
        // The reading the .txt row of the table of formats reads with.
        [path](const JobControl &) { return readTextProgram(path); },
        [this, path](Result<ImportedSong> song) {
            if (!song)
                services_.dialogs.message(kImportZztTitle, "\"" + path + "\" " + song.message() + ".");
            else
                takeImportedProgram(kImportZztTitle, *song);
        });
}

void ConvertCommands::importMidiFile(const std::string &path) {
    run<Result<MidiSong>>(
        kImportMidiTitle, [path](const JobControl &) { return readMidiFile(path); },
        [this, path](Result<MidiSong> read) {
            if (!read) {
                services_.dialogs.message(kImportMidiTitle,
                                          "\"" + path + "\": " + read.message() + ". Nothing was imported.");
                return;
            }
            // A file can be read without an error and still hold nothing to choose from.
            if (read->parts.empty()) {
                services_.dialogs.message(kImportMidiTitle, "\"" + path + "\" holds no notes.");
                return;
            }
            chooseMidiOf(path, std::make_shared<const MidiSong>(std::move(*read)));
        });
}

namespace {
// What the job gives back. With `onlyDrums` set, the summary was not filled and the song is still
// the fresh one, so neither is of use.
struct MidiImported {
    Song song;
    MidiImportSummary summary;
    bool onlyDrums = false;
};
} // namespace

void ConvertCommands::chooseMidiOf(const std::string &path, std::shared_ptr<const MidiSong> song) {
    const std::optional<MidiImportOptions> options = chooseMidi(path, *song);
    if (!options) return;
    // The lines are built with the idles box as the composer builds them.
    MidiImportOptions built = *options;
    built.idlesText = editor_.idlesText();
    run<MidiImported>(
        kImportMidiTitle,
        [song, built, into = editor_.newSong()](const JobControl &job) {
            // The grid is laid out once just to count the notes taken. With none, the import is
            // skipped, and the user gets the reason rather than a song without notes.
            MidiImported r{into, {}, false};
            // Only drums, left out: the song stays as it is.
            if (midiToGrid(*song, built).summary.notesTaken == 0)
                r.onlyDrums = true;
            else
                r.summary = cbx::importMidi(r.song, *song, built, job);
            return r;
        },
        [this, path, song, chords = built.chords](MidiImported r) {
            if (r.onlyDrums) {
                services_.dialogs.message(kImportMidiTitle,
                                          "The chosen track of \"" + path +
                                              "\" holds only drums, and drums are left out. Nothing was imported.");
                return;
            }
            if (r.summary.refusal) {
                services_.dialogs.message(kImportMidiTitle, "The chosen track of \"" + path + "\" " +
                                                                *r.summary.refusal + ". Nothing was imported.");
                return;
            }
            if (!files_.replaceSong(kImportMidiTitle, "importing", "Import MIDI",
                                    [&](SongWriter &w) { editor_.applySong(w, r.song); }))
                return;
            emit songImported();
            const MidiImportSummary &s = r.summary;
            char timing[160];
            // The buffer is of fixed size and snprintf cuts what does not fit, so a longer wording
            // needs a larger one.
            std::snprintf(timing, sizeof timing, "Timing error: at most %.1f ms, %.1f ms on average.", s.maxErrorMs,
                          s.meanErrorMs);
            const std::string unplaced = "Could not be placed: " + std::to_string(s.notesUnplaced) + ".";
            // What went unheard depends on how chords were treated: an arpeggio reports only notes
            // without a place, alternating adds the middle voices, and any other rule reports the
            // notes lost to overlap.
            const std::string notHeard =
                chords == ChordRule::Arpeggio ? unplaced
                : chords == ChordRule::Alternate
                    ? "Middle voices left out: " + std::to_string(s.middleLeftOut) + ". " + unplaced
                    : "Lost to overlap: " + std::to_string(s.notesLost) + ".";
            std::string text = "Notes taken: " + std::to_string(s.notesTaken) + ". " + notHeard +
                               " Moved by octaves: " + std::to_string(s.octavesMoved) + ".";
            if (s.drumsLeftOut > 0) text += " Drums left out: " + std::to_string(s.drumsLeftOut) + ".";
            text += std::string("\n") + timing;
            // A capital P replaces the first character, so that the text can start a sentence;
            // this counts on tempoText not returning an empty text.
            std::string tempo = tempoText(*song, s.ticksPerQuarter);
            tempo[0] = 'P';
            text += "\n" + tempo + " (" + std::to_string(s.ticksPerQuarter) + " ticks a quarter).";
            if (!s.fit.problems.empty())
                text += "\nThe timing fitter could not mend everything:\n" + joined(s.fit.problems);
            services_.dialogs.message(kImportMidiTitle, text);
        });
}

void ConvertCommands::exportWav() { exportTo("ExportWav", "Export WAV", FileKind::Wav); }

void ConvertCommands::exportMidi() { exportTo("ExportMidi", "Export MIDI", FileKind::Mid); }

// Shared by the WAV, MIDI and ZZM exports: choose a target, settle what must be asked, then write
// in a job. Leaving the file dialog or the length dialog ends it with nothing written.
void ConvertCommands::exportTo(const char *dialog, const char *title, FileKind kind) {
    // Dereferenced at once, so `kind` must be one that the table of formats has a row for.
    const Format &format = *formatOf(kind);
    // Like the other exports: the extension added to a bare name, a replace asked first.
    FileDialogRequest request{dialog, true, title, "", "", ""};
    auto path = chooseSaveTarget(services_.dialogs, request.filter(saveFilter(kind)), format.written());
    if (!path) return;
    // A copy, so that edits made while the job writes do not reach the file.
    const Song song = editor_.song();
    editor_.select(-1);
    WriteSettings settings;
    settings.objectName = editor_.state.objectName;
    settings.boardTemplate = services_.paths.file(boardexport::kTemplateName);
    if (kind == FileKind::Wav) {
        // What a sound of it would be is asked first: a silent one is not written, an endless one asks its length.
        const WavPlan plan = planWav(exportedProgram(song, settings.objectName));
        if (plan.kind == WavPlan::Silent) {
            services_.dialogs.message(title, "Nothing was written: " + describe(WavWritten{plan}) + ".");
            return;
        }
        // Only a song without an end needs a length from the user; the kinds Pass and Long go on
        // to the writer with the length setting left at its default.
        if (plan.kind == WavPlan::Endless) {
            const std::optional<int> chosen = chooseEndlessSeconds();
            if (!chosen) return;
            settings.endlessSeconds = *chosen;
        }
    }
    // The row's writer, the one --convert writes the same format with. The sound or the MIDI
    // file of a long song takes seconds: it is written away from the window's thread.
    auto written = std::make_shared<std::optional<ConvertResult>>();
    const std::string target = *path;
    // Started directly rather than through run(), because its end must look at the result even
    // after a cancel.
    const bool started = jobs_.start(
        title,
        [written, song, target, settings, write = format.write](const JobControl &) {
            written->emplace(write(song, target, settings));
        },
        [this, title, target, written](const JobEnd &end) {
            Dialogs &dialogs = services_.dialogs;
            if (end.how == JobEnd::Failed) {
                dialogs.message(title, "\"" + target + "\": " + end.failure + ". Nothing was written.");
                return;
            }
            // Cancel cannot stop a write under way: what it did is told all the same.
            if (!*written) return;
            // Three outcomes: a failure, a success with notes, which are shown, and a plain
            // success, about which nothing is said.
            const ConvertResult &result = **written;
            if (!result)
                dialogs.message(title, "\"" + target + "\": " + result.message() + ". Nothing was written.");
            else if (!result->notes.empty())
                dialogs.message(title, "\"" + target + "\": " + joined(result->notes) + " written.");
        });
    if (!started) services_.dialogs.message(title, kBusyText);
}

void ConvertCommands::fitTiming() {
    // The lines that the fit started from travel with its result, to be compared with the document
    // later.
    struct Fitted {
        std::vector<std::string> input;
        FitResult result;
    };
    run<Fitted>(
        "Fit timing",
        [input = editor_.document().lines(), current = editor_.currentLine(),
         loop = editor_.document().musicLoop()](const JobControl &job) {
            FitResult r = cbx::fitTiming(input, current, loop, job);
            return Fitted{input, std::move(r)};
        },
        [this](Fitted fitted) {
            const FitResult &r = fitted.result;
            // The result is shown even when nothing changed, so that the user learns that too;
            // after that there is nothing to apply. The document is compared only once this dialog
            // has closed, so a change made while it was open counts as well.
            if (!confirmFit(r) || !r.changed) return;
            // Nothing should change the song meanwhile; should something have, its change is kept.
            if (editor_.document().lines() != fitted.input) {
                services_.dialogs.message("Fit timing", "The song changed while it was fitted: nothing was changed.");
                return;
            }
            editor_.document().edit("Fit timing", [&](SongWriter &w) {
                w.assign(r.lines);
                // The selection was made in the old lines, and the fitted ones may differ in
                // number, so it is dropped in the same edit.
                w.clearSelection();
            });
            view_.refresh();
        });
}

} // namespace cbx
