// Prints, for songs of 10,000 and 100,000 lines shown in the previewer's window
// (offscreen): the time from reading the file until the window has painted its lines, the
// time until what ZZT does over every start is shown, the longest stretch in which the
// window handled no event meanwhile, the time to scroll to the last line, and the peak
// memory of the whole run (goals for 100,000 lines: shown within 2 s, under 300 MB), with
// what the largest structures take: the lines, and the roll's bars and statements (the
// hardest song, 100,000 full lines that ZZT drops, has a bar for each note it would have
// played; only the statements of lines that sound are kept).
// Each song is shown in a process of its own, so that each peak is its own. Given a
// preview file, it shows that one in this process (for a heap profiler).

#include "bench/deafness.h"
#include "fakes.h"
#include "files/previewfile.h"
#include "preview/ui/previewwindow.h"
#include "roll/rollsong.h"
#include "roll/ui/pianoroll.h"
#include "zzt/music/pitch.h"
#include "zzt/music/playparser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace cbx;

namespace {

// The composer's shape: #PLAY lines of about 30 characters, each followed by its idles,
// notes over five octaves, rests and drums. `dropping`: a #PLAY on every line and no
// idles, so ZZT drops nearly every statement in every start and each line has a remark.
std::vector<std::string> song(std::size_t count, bool dropping, bool full = false) {
    if (full) {
        // As long as a code line goes, 28 notes each, no idles: the roll draws where each
        // dropped statement would have sounded, a bar a note.
        std::vector<std::string> lines = {"@Music"};
        for (std::size_t i = 1; i < count; ++i) {
            std::string line = "#PLAY t";
            for (std::size_t n = 0; n < 28; ++n) line += "cdefgab"[(i * 7 + n * 3) % 7];
            lines.push_back(line);
        }
        return lines;
    }
    if (dropping) {
        std::vector<std::string> lines = {"@Music"};
        lines.resize(count, "#play c");
        return lines;
    }
    const char *phrases[] = {"i c e g +c -g e c x", "i d f a +d -a f d x",     "s cdefgab+c-bagfedc",
                             "q 1 x 4 x 8 x 9 x",   "i --c g +c g --a +e a e", "i +++c b a g f e d c",
                             "h c e q g. i g# a a#"};
    std::vector<std::string> lines = {"@Music"};
    for (std::size_t i = 0; lines.size() < count; ++i) {
        const std::string line = std::string("#PLAY ") + phrases[i % 7];
        lines.push_back(line);
        int length = 0;
        for (const music::PlayPair &pair : music::parsePlay(line.substr(5)).pairs)
            length += music::ticksOf(pair.duration);
        std::string idles;
        for (int t = 6; t < length; t += 6) idles += "/i";
        if (!idles.empty() && lines.size() < count) lines.push_back(idles);
    }
    return lines;
}

// Notes when the watched widget first paints.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(o, e);
    }
};

void waitFor(QApplication &app, const std::function<bool()> &done) {
    while (!done()) app.processEvents(QEventLoop::AllEvents, 5);
}

int showOne(int argc, char **argv, std::size_t lines, bool dropping, bool full, const char *given) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("cbx-bench-previewwindow-" + std::to_string(getpid()) + ".tmp");
    if (given) {
        std::filesystem::copy_file(given, file);
    } else if (const Status written = writePreviewFile(file, song(lines, dropping, full)); !written) {
        std::printf("%zu lines: cannot write the preview file: %s\n", lines, written.message().c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QElapsedTimer t;
    t.start();
    const auto read = readPreviewFile(file);
    std::filesystem::remove(file);
    if (!read) {
        std::printf("%zu lines: %s\n", lines, read.message().c_str());
        return 1;
    }
    auto out = std::make_unique<test::FakeAudioOutput>();
    test::FakeAudioOutput &clock = *out;
    preview::PreviewWindow w(*read, QStringLiteral("preview.tmp"), std::move(out));
    auto *list = w.findChild<QAbstractItemView *>(QStringLiteral("lines"));
    FirstPaint paint;
    list->viewport()->installEventFilter(&paint);
    w.show();
    waitFor(app, [&] { return paint.painted; });
    const qint64 shown = t.elapsed();

    // The song plays meanwhile, as it would from the sound device.
    bench::Deafness deaf;
    deaf.start();
    QElapsedTimer playing;
    playing.start();
    QTimer ear;
    QObject::connect(&ear, &QTimer::timeout, [&] { clock.heard = playing.elapsed() * music::kSampleRate / 1000; });
    ear.start(10);
    waitFor(app, [&] { return w.analysisDone(); });
    const qint64 analysed = t.elapsed();
    for (int i = 0; i < 10; ++i) app.processEvents(QEventLoop::AllEvents, 5);
    const qint64 deafest = deaf.longestMs();

    QElapsedTimer scrolled;
    scrolled.start();
    list->scrollToBottom();
    paint.painted = false;
    waitFor(app, [&] { return paint.painted; });
    const qint64 toBottom = scrolled.elapsed();
    lines = read->size();
    std::printf("%7zu lines%s: shown in %5lld ms (goal <= 2000 for 100,000), every start analysed after %5lld ms, "
                "longest stretch without events %4lld ms, scrolled to the last line in %3lld ms",
                lines,
                full       ? " of 28 notes, dropped"
                : dropping ? ", each dropped"
                           : "",
                static_cast<long long>(shown), static_cast<long long>(analysed), static_cast<long long>(deafest),
                static_cast<long long>(toBottom));
    // What the largest structures hold (their own room, not the allocator's).
    const roll::RollSong &r = w.pianoRoll()->song();
    std::size_t kept = 0, sounds = 0, text = 0;
    for (const auto &st : r.statements)
        if (st) {
            ++kept;
            sounds += st->sounds.capacity();
        }
    for (const std::string &l : *read) text += sizeof l + (l.size() > 15 ? l.capacity() + 1 : 0);
    const double mb = 1e6;
    std::printf(
        "\n    the lines %.1f MB; the roll: %zu bars %.1f MB (%zu bytes each), %zu statements kept of %zu %.1f MB "
        "(%zu bytes a sound)",
        static_cast<double>(text) / mb, r.bars.size(), static_cast<double>(r.bars.capacity() * sizeof(roll::Bar)) / mb,
        sizeof(roll::Bar), kept, r.statements.size(),
        static_cast<double>(r.statements.size() * sizeof(r.statements[0]) + sounds * sizeof(roll::Sound)) / mb,
        sizeof(roll::Sound));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // A preview file given: that one alone.
    const char *given = argc > 1 ? argv[1] : nullptr;
    struct Run {
        std::size_t lines;
        bool dropping, full;
    };
    std::vector<Run> runs = {{10, false, false},   {10000, false, false}, {100000, false, false},
                             {10000, true, false}, {100000, true, false}, {100000, true, true}};
    // Given, it runs in this process, so that a heap profiler sees it whole.
    if (given) {
        const int status = showOne(argc, argv, 0, false, false, given);
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        std::printf("; peak memory %5.1f MB\n", static_cast<double>(use.ru_maxrss) / 1024.0);
        return status;
    }
    for (const Run &run : runs) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            const int status = showOne(argc, argv, run.lines, run.dropping, run.full, given);
            std::fflush(stdout);
            _exit(status);
        }
        int status = 0;
        rusage use{};
        if (child < 0 || wait4(child, &status, 0, &use) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("%zu lines: the window's run failed\n", run.lines);
            continue;
        }
        std::printf("; peak memory %5.1f MB (goal <= 300 for 100,000)\n", static_cast<double>(use.ru_maxrss) / 1024.0);
    }
    return 0;
}
