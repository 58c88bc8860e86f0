// Prints: keyboard key and MIDI note to note (silent player, the piano roll shown), one undo
// or redo on a 1,000-line song, a piano roll edit with its undo step, the memory of 1,000 undo
// steps on a 1,000-line song, transposing a 1,000-line song, and F5 to the first sample
// handed to the sound device.

#include "songedits.h"
#include "app/ui/application.h"
#include "fakes.h"
#include "bench/bestof.h"
#include "editor/history.h"
#include "editor/ui/pianokeys.h"
#include "editor/ui/songhistory.h"
#include "editor/transpose.h"
#include "roll/ui/rollpanel.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace cbx;
using bench::percentile;
using test::NoDialogs;
using test::NoShell;
using Clock = std::chrono::steady_clock;

namespace {

// Drives the whole application offscreen with made-up key events and menu actions, and reads the
// clock around each one. The blocks in main share one window and editor, so their order matters:
// the first types into the song the program starts with, and the later ones that use the window
// assign the thousand-line song again before they measure. Single events are gathered as samples
// and printed as percentiles, while transposing runs on an editor of its own and keeps the best of
// ten.
double us(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// Resident memory in bytes.
double residentBytes() {
    // The second field of statm is the resident size in pages, not bytes; the factor below holds
    // where a page is 4 KB.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096.0;
}

std::vector<std::string> thousandLines() {
    std::vector<std::string> lines = {"@Music"};
    // The size of the list ends the loop, not i: 999 lines follow "@Music", in threes of two
    // statements and one idle line, so 666 statements and 333 idle lines.
    for (int i = 0; lines.size() < 1000; ++i) {
        lines.push_back(i % 3 == 2 ? "/i/i/i/i" : "#PLAY +Cxxx--D#xxxQ+GxxxGxxxGxxxGxxx");
    }
    return lines;
}

// sendEvent calls the target's handlers directly, past the event queue, so press and release have
// both been handled when this returns and a caller can time it. What the handlers post for later
// waits until processEvents.
void key(QWidget *target, int k, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent press(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods);
    QApplication::sendEvent(target, &release);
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
    QApplication::setActiveWindow(&w);
    qapp.processEvents();
    Editor &editor = program.editor();
    QWidget *list = w.codeList();
    list->setFocus();

    // Keyboard key to note: the whole way from the key event to the note in the line, the
    // piano roll shown, on a song growing from nothing (every line of it heard).
    auto keys = [&](const char *what, const char *goal) {
        const int letters[] = {Qt::Key_I, Qt::Key_E, Qt::Key_D, Qt::Key_J, Qt::Key_M, Qt::Key_W};
        std::vector<double> times;
        for (int i = 0; i < 1000; ++i) {
            const auto t0 = Clock::now();
            key(list, letters[i % 6]);
            times.push_back(us(t0, Clock::now()));
            if (i % 50 == 0) qapp.processEvents();
        }
        std::printf("keyboard key to note, %s (1000 keys, silent player, piano roll shown): median %.1f us, p99 "
                    "%.1f us (%s)\n",
                    what, percentile(times, 0.5), percentile(times, 0.99), goal);
    };
    keys("from an empty song", "figure only");
    // The same on a 1,000-line song, and a MIDI keyboard's note (a call on the composer).
    test::change(editor, [&](SongWriter &w) { w.assign(thousandLines()); });
    editor.resetCurrentLine();
    keys("1000-line song", "goal: p99 <= 500 us");
    {
        std::vector<double> times;
        for (int i = 0; i < 1000; ++i) {
            const Key &k = keyTable()[static_cast<std::size_t>(24 + i % 12)];
            const auto t0 = Clock::now();
            w.pressPianoKey(k);
            times.push_back(us(t0, Clock::now()));
            if (i % 50 == 0) qapp.processEvents();
        }
        std::printf("MIDI note to note, 1000-line song (1000 notes, piano roll shown): median %.1f us, p99 %.1f us"
                    " (goal: p99 <= 500 us)\n",
                    percentile(times, 0.5), percentile(times, 0.99));
    }

    // One undo or redo on a 1,000-line song, through the Edit menu's actions.
    {
        test::change(editor, [&](SongWriter &w) { w.assign(thousandLines()); });
        editor.resetCurrentLine();
        program.history().stack().clear();
        for (int i = 0; i < 200; ++i) key(list, i % 2 ? Qt::Key_Q : Qt::Key_T);
        std::vector<double> undo, redo;
        for (int round = 0; round < 5; ++round) {
            while (program.history().stack().canUndo()) {
                const auto t0 = Clock::now();
                w.menu().undo->trigger();
                undo.push_back(us(t0, Clock::now()));
            }
            while (program.history().stack().canRedo()) {
                const auto t0 = Clock::now();
                w.menu().redo->trigger();
                redo.push_back(us(t0, Clock::now()));
            }
            qapp.processEvents();
        }
        std::printf("one undo / redo on a %d-line song (%zu each, window included): p99 %.1f us / %.1f us"
                    " (goal: p99 <= 500 us)\n",
                    editor.document().count(), undo.size(), percentile(undo, 0.99), percentile(redo, 0.99));
    }

    // A piano roll edit with its undo step, the roll and the window following, on a
    // 1,000-line song: a note a semitone up, its undo, and its redo.
    {
        test::change(editor, [&](SongWriter &w) { w.assign(thousandLines()); });
        editor.resetCurrentLine();
        program.history().stack().clear();
        roll::RollPanel &panel = program.pianoRoll();
        std::vector<double> edits, undos;
        std::mt19937 random(7);
        for (int i = 0; i < 200; ++i) {
            const std::vector<roll::NoteRef> &order = panel.view().song().order;
            const roll::NoteRef note = order[std::uniform_int_distribution<std::size_t>(0, order.size() - 1)(random)];
            panel.view().selection().set(panel.view().song(), {note});
            auto t0 = Clock::now();
            panel.shiftPitch(i % 2 ? 1 : -1);
            edits.push_back(us(t0, Clock::now()));
            t0 = Clock::now();
            w.menu().undo->trigger();
            undos.push_back(us(t0, Clock::now()));
            if (i % 20 == 0) qapp.processEvents();
        }
        std::printf("piano roll edit with its undo step, 1000-line song (200 edits, roll and window included): p99 "
                    "%.1f us, its undo p99 %.1f us (goal: p99 <= 1000 us)\n",
                    percentile(edits, 0.99), percentile(undos, 0.99));
    }

    // One undo or redo of a whole-song step (as Load or New: the list replaced) on a 1,000-line song.
    {
        test::change(editor, [&](SongWriter &w) { w.assign(thousandLines()); });
        program.history().stack().clear();
        std::vector<std::string> other = thousandLines();
        for (std::string &l : other) l += "x";
        test::step(editor, "Load song", [&] { test::change(editor, [&](SongWriter &w) { w.assign(other); }); });
        std::vector<double> undo, redo;
        for (int round = 0; round < 50; ++round) {
            auto t0 = Clock::now();
            w.menu().undo->trigger();
            undo.push_back(us(t0, Clock::now()));
            t0 = Clock::now();
            w.menu().redo->trigger();
            redo.push_back(us(t0, Clock::now()));
            qapp.processEvents();
        }
        std::printf(
            "one undo / redo of a whole-song step (Load, New) on a 1000-line song (50 each): p99 %.1f us / %.1f us"
            " (figure only)\n",
            percentile(undo, 0.99), percentile(redo, 0.99));
    }

    // Memory of 1,000 undo steps on a 1,000-line song.
    {
        test::change(editor, [&](SongWriter &w) { w.assign(thousandLines()); });
        program.history().stack().clear();
        qapp.processEvents();
        const double before = residentBytes();
        std::size_t held = 0;
        Editor copy(sound, AppPaths("/nonexistent"));
        test::change(copy, [&](SongWriter &w) { w.assign(thousandLines()); });
        for (int i = 0; i < 1000; ++i) {
            key(list, i % 5 ? Qt::Key_I : Qt::Key_Space);
            held += recordStep(copy, [&] {
                        copy.pressKey(keyTable()[static_cast<std::size_t>(24 + i % 12)]);
                    }).memoryBytes();
        }
        qapp.processEvents();
        const double after = residentBytes();
        std::printf("1000 undo steps on a 1000-line song: %d steps kept, resident memory +%.2f MB"
                    " (the steps themselves about %.0f KB; goal: <= 20 MB)\n",
                    program.history().stack().count(), (after - before) / 1e6, static_cast<double>(held) / 1e3);
    }

    // Transposing a 1,000-line song.
    {
        Editor e(sound, AppPaths("/nonexistent"));
        const std::vector<std::string> song = thousandLines();
        int n = 1;
        const double ms = bench::bestOf<std::milli>(10, [&] {
            test::change(e, [&](SongWriter &w) { w.assign(song); });
            n = -n;
            if (!transpose(e, TransposeScope::Song, n).ok()) std::printf("refused\n");
        });
        std::printf("transposing a 1000-line song: %.2f ms (best of 10; goal: <= 10 ms)\n", ms);
    }

    // F5 to the first sample handed to the sound device.
    {
        test::change(editor, [&](SongWriter &w) { w.assign(thousandLines()); });
        test::change(editor, [&](SongWriter &w) { w.clearSelection(); });
        Clock::time_point first;
        program.listening().setOutputFactory([&] {
            auto output = std::make_unique<test::FakeAudioOutput>();
            output->onFirstSamples = [&] { first = Clock::now(); };
            return output;
        });
        std::vector<double> times;
        for (int i = 0; i < 50; ++i) {
            const auto t0 = Clock::now();
            key(list, Qt::Key_F5);
            times.push_back(us(t0, first) / 1000.0);
            key(list, Qt::Key_F8);
        }
        std::printf("F5 to the first sample handed to the device (1000-line song, 50 starts): median %.2f ms,"
                    " max %.2f ms (goal: <= 20 ms)\n",
                    percentile(times, 0.5), percentile(times, 1.0));
    }
    return 0;
}
