// Prints the piano roll's figures: painting a 10,000-line song offscreen at 1,600 x 600,
// bringing the view up to date after a key press (1,000 lines) and after Load (10,000),
// selecting a note by a click, one edit with its undo step on a 1,000-line song, the memory
// of a 10,000-line song's view, and --convert of a 1,000-line song to PNG.

#include "songedits.h"
#include "bench/bestof.h"
#include "editor/editor.h"
#include "editor/history.h"
#include "platform/soundplayer.h"
#include "roll/rolledit.h"
#include "roll/rolllayout.h"
#include "roll/ui/rollpainter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace cbx;
using namespace cbx::roll;
using bench::percentile;
using Clock = std::chrono::steady_clock;

namespace {
// Runs the roll's edit on the editor, as the roll does.
EditOutcome applied(Editor &e, EditOutcome out) {
    // The outcome arrives already computed: the edit functions only build it, and this call puts
    // it on the editor. It is handed back so that the lambdas in main fit Edit::run.
    roll::apply(e, out, "Roll edit");
    return out;
}

// Stands in for the sound output the Editor asks for: nothing is played, and playAsync reports a
// length of zero.
class Silent : public SoundPlayer {
public:
    void playSync(const std::string &) override {}
    std::chrono::milliseconds playAsync(const std::string &) override { return {}; }
};

// A song as the line builder writes it: #PLAY lines of notes with tempo rests, each with
// its idle line.
std::vector<std::string> song(int lines) {
    static const char *kPlays[] = {"#PLAY CxxxDxxxExxxFxxxGxxxAxxx+CxxxDxxx", "#PLAY -IBxxxAxxxGxxx+QCxx-Gxx2xxEx",
                                   "#PLAY S+C#xxD#xxFxxF#xxG#xxA#xx-CxxDxx"};
    std::vector<std::string> out{"@Music"};
    // Odd indexes take a #PLAY line, even ones the idle line: i = 1, 3, 5 use patterns 0, 1, 2 and
    // i = 7 is back at 0. The title counts as a line, so song(1000) holds "@Music", 500 #PLAY
    // lines and 499 idle lines.
    for (int i = 1; i < lines; ++i) out.push_back(i % 2 ? kPlays[(i / 2) % 3] : "/i/i/i/i");
    return out;
}

// The double keeps the fraction: 1,500,000 ns gives 1.5, where a whole-number duration would cut
// it to 1.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Counts bytes in allocated blocks, not what the allocator holds from the system, so only the
// difference of two readings says anything about one object.
std::size_t heapBytes() { return mallinfo2().uordblks; }
} // namespace

int main(int argc, char **argv) {
    // Must come before the QApplication, which picks its platform plugin when it is made. A value
    // already set wins, so the benchmark can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed seed gives the same scroll positions, bars and notes on every run, so figures from
    // two builds can be compared.
    std::mt19937 random(7);

    // Painting, scrolled anywhere.
    const auto big = song(10000);
    const RollSong bigRoll = buildRoll(big, "#PLAY ", 1);
    RollLayout layout;
    layout.fit(bigRoll);
    // The premultiplied format is the one Qt's raster painter works in most directly.
    QImage image(1600, 600, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> paints;
    for (int i = 0; i < 300; ++i) {
        // Taking the image's width off the content width keeps the whole picture inside the song,
        // even at the far right.
        layout.scrollX = std::uniform_real_distribution<double>(0, layout.contentWidth(bigRoll.endTick) - 1600)(random);
        layout.scrollY = std::uniform_real_distribution<double>(0, 100)(random);
        const auto t0 = Clock::now();
        // Making and ending the painter are both inside the timed part.
        QPainter p(&image);
        paintRoll(p, bigRoll, layout, {}, image.size());
        p.end();
        paints.push_back(ms(Clock::now() - t0));
    }
    std::printf("paint 10,000 lines (%zu bars), 1600x600, anywhere: p50 %.2f ms, p99 %.2f ms (goal p99 <= 8 ms)\n",
                bigRoll.bars.size(), percentile(paints, 0.5), percentile(paints, 0.99));

    // Up to date after a key press: the whole roll is made again.
    const auto mid = song(1000);
    std::vector<double> presses;
    std::string current = "#PLAY ";
    for (int i = 0; i < 200; ++i) {
        // Each eighth press starts the line afresh, so i = 0 to 7 go from the bare "#PLAY " to
        // seven notes. The line is changed before the clock starts.
        current = i % 8 == 0 ? "#PLAY " : current + "Cxxx";
        const auto t0 = Clock::now();
        const RollSong r = buildRoll(mid, current, 1);
        presses.push_back(ms(Clock::now() - t0));
    }
    std::printf("view after a key press, 1,000 lines: p50 %.2f ms, p99 %.2f ms (goal p99 <= 2 ms)\n",
                percentile(presses, 0.5), percentile(presses, 0.99));
    const double load = bench::bestOf<std::milli>(5, [&] { (void)buildRoll(big, "#PLAY ", 1); });
    std::printf("view after Load, 10,000 lines: %.1f ms (goal <= 100 ms)\n", load);

    // A click.
    std::vector<double> clicks;
    for (int i = 0; i < 2000; ++i) {
        // Both bounds are inclusive, hence the size less one; the roll must hold at least one bar
        // or the bound would wrap round.
        const Bar &b = bigRoll.bars[std::uniform_int_distribution<std::size_t>(0, bigRoll.bars.size() - 1)(random)];
        if (b.ghost) continue; // dropped notes cannot be selected
        // Scrolls so that the bar's tick lies 400 past the left edge: one at 5000 after zoom gives
        // scrollX 4600. Set before barBox, so that the box and the hit test see the same layout.
        layout.scrollX = static_cast<double>(b.tick) * layout.zoom - 400;
        const Box box = layout.barBox(b);
        const auto t0 = Clock::now();
        // Aims at the middle of the box. Only the lookup is timed; a miss is reported, but its
        // time still counts.
        const auto hit = layout.barAt(bigRoll, box.x + box.w / 2, box.y + box.h / 2);
        clicks.push_back(ms(Clock::now() - t0));
        if (!hit) std::printf("missed a bar\n");
    }
    std::printf("select a note by a click, 10,000 lines: p99 %.4f ms (goal <= 1 ms)\n", percentile(clicks, 0.99));

    // One edit with its undo step, and its undo.
    Silent silent;
    // The player is declared before the editor that is given it, so it is destroyed after it.
    Editor editor(silent, AppPaths("/app"));
    test::change(editor, [&](SongWriter &w) { w.assign(mid); });
    // The note references below come from this roll of the unedited song, which is why each round
    // has to undo its edit before the next one picks a note.
    const RollSong midRoll = buildRoll(mid, "#PLAY ", 1);
    struct Edit {
        const char *name;
        std::function<EditOutcome(const NoteRef &)> run;
    };
    const Edit edits[] = {
        {"pitch", [&](const NoteRef &r) { return applied(editor, shiftPitch(editor, {r}, 1)); }},
        {"duration", [&](const NoteRef &r) { return applied(editor, setDuration(editor, {r}, 'Q')); }},
        {"delete", [&](const NoteRef &r) { return applied(editor, deleteNotes(editor, {r}, std::nullopt)); }},
    };
    for (const Edit &e : edits) {
        std::vector<double> times, withView;
        for (int i = 0; i < 200; ++i) {
            const NoteRef r =
                midRoll.order[std::uniform_int_distribution<std::size_t>(0, midRoll.order.size() - 1)(random)];
            const auto t0 = Clock::now();
            // The edit runs inside recordStep, so the time up to t1 covers both making the change
            // and recording how to take it back.
            const EditStep step = recordStep(editor, [&] { (void)e.run(r); });
            const auto t1 = Clock::now();
            (void)buildRoll(editor.document().lines(), editor.currentLine(), 1);
            // Measured from t0, so it includes the edit: an edit of 0.4 ms and a rebuild of 1.1 ms
            // are kept as 0.4 and 1.5. The undo comes after both readings and is in neither.
            withView.push_back(ms(Clock::now() - t0));
            times.push_back(ms(t1 - t0));
            editor.document().undo(step);
        }
        std::printf("edit (%s) with its undo step, 1,000 lines: p99 %.3f ms; with the view made again p99 %.2f ms "
                    "(goal p99 <= 2 ms)\n",
                    e.name, percentile(times, 0.99), percentile(withView, 0.99));
    }

    // Memory.
    const std::size_t before = heapBytes();
    {
        // Stays alive until the figures are printed; freeing it between the later readings would
        // lower the second one.
        const RollSong empty = buildRoll({"@Music"}, "#PLAY ", 1);
        const std::size_t emptyBytes = heapBytes() - before;
        const std::size_t at = heapBytes();
        const RollSong full = buildRoll(big, "#PLAY ", 1);
        std::printf("memory of the view of 10,000 lines: %.1f MB more than an empty song (%.3f MB) (goal <= 50 MB)\n",
                    static_cast<double>(heapBytes() - at) / 1e6, static_cast<double>(emptyBytes) / 1e6);
    }

    // --convert to PNG, from the program's start.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cantobox-bench-roll";
    std::filesystem::create_directories(dir);
    {
        // The inner block closes the stream, so the whole song is on disk before the converter
        // opens it.
        std::ofstream txt(dir / "song.txt", std::ios::binary);
        for (const std::string &l : mid) txt << l << "\r\n";
    }
    // The quotes keep paths with spaces in one piece for the shell, and the program's error output
    // is dropped so that it does not mix with the figures.
    const std::string command = std::string("\"") + CBX_APP_DIR + "/cantobox\" --convert \"" +
                                (dir / "song.txt").string() + "\" \"" + (dir / "song.png").string() + "\" 2>/dev/null";
    std::vector<double> runs;
    for (int i = 0; i < 7; ++i) {
        const auto t0 = Clock::now();
        // The time includes the shell that std::system starts. A failed run is reported and still
        // counted.
        if (std::system(command.c_str()) != 0) std::printf("--convert failed\n");
        runs.push_back(ms(Clock::now() - t0));
    }
    std::printf(
        "--convert of 1,000 lines to PNG, process start included: p50 %.0f ms, worst %.0f ms (goal <= 300 ms)\n",
        percentile(runs, 0.5), percentile(runs, 1.0));
    std::filesystem::remove_all(dir);
    return 0;
}
