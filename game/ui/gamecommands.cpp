/*
 * Brings the song into ZZT in two ways: written into a world file, or played at once in an
 * emulator on a temporary copy. A put goes from the file dialog to the spot dialog on the window's
 * thread, then to a job whose end handler reports the outcome and fills lastPut_. Play uses
 * lastPut_ to rebuild that world in memory with the current song, or makes a world from the board
 * template when no put has succeeded yet. Started emulators stay in runs_, which a timer polls to
 * clean up after those that have ended.
 */
#include "game/ui/gamecommands.h"

#include "common/fileio.h"
#include "convert/formats.h"
#include "editor/editor.h"
#include "files/boardexport.h"
#include "files/objectprogram.h"
#include "game/ui/putdialog.h"
#include "platform/shell.h"

#include <QAction>
#include <QTimer>

#include <cctype>
#include <cstdlib>
#include <memory>

namespace cbx {

namespace fs = std::filesystem;

namespace {
const char *const kPutTitle = "Put into a world";
const char *const kPlayTitle = "Play in ZZT";
} // namespace

GameCommands::GameCommands(Editor &editor, Services services, EditorView &view, const GameControls &c, JobRunner &jobs)
    : editor_(editor), services_(services), view_(view), jobs_(jobs) {
    // The dialog keeps a reference to the world, so the world must outlive exec(), which blocks
    // until the user answers.
    choosePut = [this](const std::string &file, const zzt::World &world) -> std::optional<PutSpot> {
        PutDialog dialog(file, world, &view_.mainWidget());
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.spot();
    };
    settings = [] { return ZztSettings{}; };
    // getenv gives null for an unset variable, and a std::string must not be built from null, so
    // an unset PATH becomes an empty one.
    searchPath = [] {
        const char *p = std::getenv("PATH");
        return std::string(p ? p : "");
    };
    // Set up but not started here: playInZzt() starts it once an emulator runs, and poll() stops
    // it when none is left.
    poller_ = new QTimer(this);
    poller_->setInterval(250);
    connect(poller_, &QTimer::timeout, this, &GameCommands::poll);
    bindCommand(c.putWorld, *this, [this] { putIntoWorld(); });
    bindCommand(c.playZzt, *this, [this] { playInZzt(); });
    c.playZzt.setToolTip(QStringLiteral("Play the song in ZZT under a DOS emulator (Ctrl+F5)"));
}

GameCommands::~GameCommands() {
    // The temporary copies go with the program; an emulator still running keeps what it opened.
    for (Run &r : runs_) finishRun(r.prepared);
}

void GameCommands::putIntoWorld() {
    FileDialogRequest request{"PutWorld", false, kPutTitle, "", "", ""};
    auto path = services_.dialogs.chooseFile(request.filter(openFilter(FileKind::Zzt)));
    if (!path) return;
    auto bytes = readFile(*path, zzt::kMaxWorldBytes);
    if (!bytes) {
        services_.dialogs.message(kPutTitle, "\"" + *path + "\" cannot be read: " + bytes.message() + ".");
        return;
    }
    const auto world = zzt::readWorld(*bytes);
    if (!world) {
        services_.dialogs.message(kPutTitle, "\"" + *path + "\" is no ZZT world: " + world.message() + ".");
        return;
    }
    const std::optional<PutSpot> spot = choosePut(*path, *world);
    if (!spot) return;
    auto templ = readFile(services_.paths.file(boardexport::kTemplateName), zzt::kMaxBoardFileBytes);
    const Result<ObjectLook> look = templ ? lookOfTemplate(*templ) : Result<ObjectLook>(templ.status());
    if (!look) {
        services_.dialogs.message(kPutTitle, "The board template is missing or damaged, so no object can be made.");
        return;
    }
    // The program text is built here, on the window's thread, so the job works on a fixed copy and
    // does not touch the editor.
    const std::string program = objectProgram(editor_.song(), editor_.state.objectName, ProgramForm::Board);
    editor_.select(-1);
    // The put may wait seconds for another program's lock on the world: away from the
    // window's thread. Cancel cannot stop a put under way, so what it did is told all the same.
    auto done = std::make_shared<std::optional<Result<PutDone>>>();
    // The job and the end handler share these bytes by pointer. The move takes them out of the
    // local buffer, so it has to come after the last use of that buffer.
    auto before = std::make_shared<const Bytes>(std::move(*bytes));
    const std::string file = *path;
    const PutSpot chosen = *spot;
    const bool started = jobs_.start(
        kPutTitle,
        [done, before, file, program, look = *look, chosen](const JobControl &) {
            // The spot was chosen on the world as read above: a world changed since is refused.
            done->emplace(putSongIntoFile(file, program, look, chosen, before.get()));
        },
        [this, done, before, file, chosen](const JobEnd &end) {
            if (end.how == JobEnd::Failed)
                return services_.dialogs.message(kPutTitle, "\"" + file + "\": " + end.failure +
                                                                ". The world was left as it was.");
            // Still empty when the job ended before its work filled it in, so there is no result
            // to tell.
            if (!*done) return;
            const Result<PutDone> &put = **done;
            if (!put) return services_.dialogs.message(kPutTitle, put.message() + ".");
            // Kept after a successful put, with the world as it was before: there the chosen tile
            // is still free, so Play can put a newer song at the same spot.
            lastPut_ = LastPut{file, *before, chosen};
            // The command line's sentences, one a line.
            std::string text = "\"" + file + "\":";
            for (std::string said : putSentences(*put)) {
                // toupper is undefined for negative char values, hence the cast to unsigned char
                // first.
                said[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(said[0])));
                text += "\n" + said + ".";
            }
            services_.dialogs.message(kPutTitle, text);
        });
    if (!started) services_.dialogs.message(kPutTitle, kJobBusyText);
}

void GameCommands::playInZzt() {
    const ZztSettings s = settings();
    const std::string path = searchPath();
    if (Status ok = checkZztExe(s.zztExe); !ok) return services_.dialogs.message(kPlayTitle, ok.message());
    if (Status ok = checkEmulator(s.emulator, path); !ok) return services_.dialogs.message(kPlayTitle, ok.message());

    // A failed read is not reported here; both branches below carry its status into their own
    // error message.
    auto templ = readFile(services_.paths.file(boardexport::kTemplateName), zzt::kMaxBoardFileBytes);
    const std::string program = objectProgram(editor_.song(), editor_.state.objectName, ProgramForm::Board);
    editor_.select(-1);
    Bytes world;
    int startBoard = 0;
    if (lastPut_) {
        // The user's own world and board, with the song as it is now.
        const Result<ObjectLook> look = templ ? lookOfTemplate(*templ) : Result<ObjectLook>(templ.status());
        auto put = look ? putSong(lastPut_->before, program, *look, lastPut_->spot) : Result<PutDone>(look.status());
        if (!put) return services_.dialogs.message(kPlayTitle, "\"" + lastPut_->file + "\": " + put.message() + ".");
        world = std::move(put->world);
        startBoard = lastPut_->spot.board;
    } else {
        auto made = templ ? songWorld(*templ, program) : Result<Bytes>(templ.status());
        if (!made) return services_.dialogs.message(kPlayTitle, "No world could be made: " + made.message() + ".");
        world = std::move(*made);
    }
    std::error_code ec;
    const fs::path tempRoot = fs::temp_directory_path(ec);
    auto prepared = prepareRun(s, path, world, startBoard, tempRoot);
    if (!prepared) return services_.dialogs.message(kPlayTitle, prepared.message());
    std::unique_ptr<Process> process =
        services_.shell.start(prepared->program, prepared->args, prepared->folder.string());
    if (!process) {
        // No entry in runs_ will own the prepared run, so it is finished here.
        finishRun(*prepared);
        return services_.dialogs.message(kPlayTitle,
                                         "The emulator \"" + prepared->program + "\" could not be started.");
    }
    runs_.push_back({std::move(*prepared), std::move(process)});
    poller_->start();
}

// The index stays put after an erase, since the next run slides into its place: with runs A and B,
// if A has ended, B becomes number 0 and is looked at next. runEnded goes out after the erase, so
// runningCount() already leaves that run out.
void GameCommands::poll() {
    for (std::size_t i = 0; i < runs_.size();) {
        if (runs_[i].process->waitForFinished(0)) {
            finishRun(runs_[i].prepared);
            runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i));
            emit runEnded();
        } else {
            ++i;
        }
    }
    if (runs_.empty()) poller_->stop();
}

} // namespace cbx
