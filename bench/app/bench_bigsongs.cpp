// Prints, for songs of 1,000, 10,000 and 32,767 lines opened in the main window (offscreen,
// through File > Open's own path): the time until every line is listed, and the longest
// stretch in which the window handled no event (goal: the list within 1 s, no stretch
// over 100 ms); and for the hardest song, 32,767 lines of 40 notes that ZZT mostly drops,
// what it takes in memory before and after one line more (goal: under 300 MB), the piano
// roll's share told.

#include "app/ui/application.h"
#include "bench/deafness.h"
#include "fakes.h"
#include "roll/rollsong.h"
#include "roll/ui/pianoroll.h"
#include "roll/ui/rollpanel.h"
#include "files/songfile.h"
#include "songedits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace cbx;
using test::NoDialogs;
using test::NoShell;

using bench::Deafness;

namespace {
struct Memory {
    double nowMb = 0, peakMb = 0; // resident now, and at the process's peak
};
// From /proc/self/status (VmRSS and VmHWM, in kB); zeros where there is none.
Memory memory() {
    Memory m;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) m.nowMb = std::stod(line.substr(6)) / 1024.0;
        if (line.rfind("VmHWM:", 0) == 0) m.peakMb = std::stod(line.substr(6)) / 1024.0;
    }
    return m;
}
} // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qapp(argc, argv);
    SilentSoundPlayer sound;
    NoShell shell;
    NoDialogs dialogs;
    TimeSeededRandom random;
    Application program(Services{sound, shell, dialogs, random, AppPaths("/nonexistent")});
    MainWindow &w = program.mainWindow();
    w.show();
    qapp.processEvents();
    QListWidget *list = w.codeList();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "cbx-bench-bigsongs";
    std::filesystem::create_directories(folder);
    struct Case {
        int lines;
        bool full; // 40 notes to a line and no idles: ZZT drops most, the roll draws each note
    };
    for (const Case c : {Case{1000, false}, Case{10000, false}, Case{32767, false}, Case{32767, true}}) {
        const int lines = c.lines;
        Song song;
        song.title = "Big";
        song.lines = {"@Music"};
        for (int i = 1; i < lines; ++i)
            song.lines.push_back(c.full ? "#play t" + std::string(40, "cdefgab"[i % 7])
                                        : (i % 2 ? "#play icdefgab+c" : "/i"));
        const std::filesystem::path file = folder / ("big" + std::to_string(lines) + ".cbx");
        if (const auto written = writeSongFile(file, song); !written) {
            std::printf("%d lines: cannot write the song: %s\n", lines, written.message().c_str());
            continue;
        }
        w.menu().newSong->trigger();
        qapp.processEvents();
        Deafness deaf;
        deaf.start();
        QElapsedTimer t;
        t.start();
        bool opened = false;
        QTimer::singleShot(0, [&] {
            program.files().openSong(file.string());
            opened = true;
        });
        while (!opened || (list && list->count() < lines)) qapp.processEvents(QEventLoop::AllEvents, 5);
        const qint64 listed = t.elapsed();
        // What the window does once the lines are in (layout, painting) counts too.
        for (int i = 0; i < 20; ++i) qapp.processEvents(QEventLoop::AllEvents, 5);
        std::printf("open a %5d-line song%s: every line listed in %lld ms, longest stretch without events %lld ms"
                    " (goal: <= 1000 ms, <= 100 ms)\n",
                    lines, c.full ? " of full lines" : "", static_cast<long long>(listed),
                    static_cast<long long>(deaf.longestMs()));
        if (c.full) {
            // The piano roll is drawn beside the window's work: its song comes when ready.
            auto rolled = [&] { return program.pianoRoll().view().song().statements.size() >= song.lines.size(); };
            while (!rolled()) qapp.processEvents(QEventLoop::AllEvents, 5);
            const Memory opened = memory();
            // One line more, as a click on the current line commits it: one undo step.
            test::step(program.editor(), "Add line",
                       [&] { test::change(program.editor(), [](SongWriter &sw) { sw.append("#play c"); }); });
            while (program.pianoRoll().view().song().statements.size() < song.lines.size() + 1)
                qapp.processEvents(QEventLoop::AllEvents, 5);
            for (int i = 0; i < 20; ++i) qapp.processEvents(QEventLoop::AllEvents, 5);
            const Memory more = memory();
            // The roll's share: a bar for each note ZZT plays or drops, the statements of the
            // lines that sound.
            const roll::RollSong &r = program.pianoRoll().view().song();
            std::size_t sounds = 0;
            for (const auto &st : r.statements)
                if (st) sounds += st->sounds.capacity();
            std::printf(
                "  its memory: %.0f MB in use, %.0f MB at the peak; one line more: %.0f MB, peak %.0f MB"
                " (goal: under 300 MB)\n"
                "  of which the roll's %zu bars %.1f MB, its statements %.1f MB (%zu sounds kept)\n",
                opened.nowMb, opened.peakMb, more.nowMb, more.peakMb, r.bars.size(),
                static_cast<double>(r.bars.capacity() * sizeof(roll::Bar)) / 1e6,
                static_cast<double>(r.statements.size() * sizeof(r.statements[0]) + sounds * sizeof(roll::Sound)) / 1e6,
                sounds);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
