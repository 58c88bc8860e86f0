#pragma once
// File > "Put into a world…" and Tools > "Play in ZZT" (Ctrl+F5).

#include "editor/ui/editorview.h"
#include "game/playinzzt.h"
#include "game/put.h"
#include "platform/jobs.h"
#include "platform/services.h"
#include "zzt/world.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QTimer;

namespace cbx {

class Editor;
class Process;

struct GameControls {
    QAction &putWorld;
    QAction &playZzt;
};

class GameCommands : public QObject {
    Q_OBJECT
public:
    GameCommands(Editor &editor, Services services, EditorView &view, const GameControls &controls, JobRunner &jobs);
    ~GameCommands() override;

    // Asks for the world, then the spot; the put itself (which may wait for another
    // program's lock on the world) runs as a job, and its outcome is told when it is done.
    void putIntoWorld();
    void playInZzt();

    // The spot the dialog chose; tests answer here. Nothing: Cancel.
    std::function<std::optional<PutSpot>(const std::string &file, const zzt::World &)> choosePut;
    // ZZT.EXE and the emulator, as Preferences keep them.
    std::function<ZztSettings()> settings;
    // The PATH the emulator is looked up on.
    std::function<std::string()> searchPath;

    // Emulators still running, each with its temporary folder.
    std::size_t runningCount() const { return runs_.size(); }

signals:
    void runEnded();

private:
    void poll();

    struct LastPut {
        std::string file;
        Bytes before; // the world before the song went in: Play puts the song of the moment
        PutSpot spot;
    };
    struct Run {
        PreparedRun prepared;
        std::unique_ptr<Process> process;
    };

    Editor &editor_;
    Services services_;
    EditorView &view_;
    JobRunner &jobs_;
    std::optional<LastPut> lastPut_;
    std::vector<Run> runs_;
    QTimer *poller_ = nullptr;
};

} // namespace cbx
