// The previewer: plays a song as ZZT would play the exported object.
//   preview FILE                 a window that plays the song
//   preview --wav OUT.wav FILE   renders it to a WAV file (one pass of a looping song)
//   preview --report FILE        prints what ZZT would play, tick by tick
// --start N (0-99) sets where ZZT's game clock starts; ZZT itself picks it at random.
// The offline modes need neither a display nor a sound device.

#include "common/ui/qtcodec.h"
#include "files/previewfile.h"
#include "platform/sdlaudiooutput.h"
#include "preview/ui/previewwindow.h"
#include "preview/ui/singleinstance.h"
#include "platform/processes.h"
#include "platform/quitsignals.h"
#include "zzt/music/allstarts.h"
#include "zzt/music/analysis.h"
#include "zzt/music/render.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QScreen>
#include <QFileInfo>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

// Under the name it was started by: "preview" in the application folder, "cantobox-preview"
// when installed.
std::string programName(const char *argv0) {
    return argv0 && *argv0 ? std::filesystem::path(argv0).filename().string() : "preview";
}

std::string usage(const char *argv0) {
    const std::string name = programName(argv0);
    return "usage: " + name +
           " [--start N] [--beside X,Y,W,H] [--owner ID] [--composer PID] FILE\n"
           "       " +
           name +
           " --wav OUT.wav [--start N] FILE\n"
           "       " +
           name +
           " --report [--start N] FILE\n"
           "       " +
           name +
           " --help | --version\n"
           "--start N: ZZT's game clock starts at N (0-99); without it at 1. ZZT picks it at random.\n"
           "--beside X,Y,W,H: the window opens beside that screen rectangle (the composer's window).\n"
           "--owner ID: the window stays above that window of the window system.\n"
           "--composer PID: the window closes when that process ends (the composer that started it).\n";
}

// How often a previewer started by a composer looks whether that one still runs.
constexpr int kComposerWatchMs = 250;

// The report looks at every start, but gives up on new ones after this long.
constexpr std::chrono::milliseconds kReportBudget{20000};

struct Arguments {
    enum class Mode { Window, Wav, Report, Help, Version } mode = Mode::Window;
    const char *file = nullptr;
    const char *out = nullptr;
    std::optional<int> start;
    const char *beside = nullptr;
    std::optional<unsigned long long> owner;
    std::optional<long> composer;
};

std::optional<Arguments> parse(int argc, char **argv) {
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--help" || arg == "-h") && argc == 2) {
            a.mode = Arguments::Mode::Help;
            return a;
        }
        if (arg == "--version" && argc == 2) {
            a.mode = Arguments::Mode::Version;
            return a;
        }
        if (arg == "--report" && a.mode == Arguments::Mode::Window) {
            a.mode = Arguments::Mode::Report;
        } else if (arg == "--wav" && a.mode == Arguments::Mode::Window && i + 1 < argc) {
            a.mode = Arguments::Mode::Wav;
            a.out = argv[++i];
        } else if (arg == "--start" && !a.start && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            a.start = std::stoi(value);
        } else if (arg == "--beside" && !a.beside && i + 1 < argc) {
            a.beside = argv[++i];
        } else if (arg == "--owner" && !a.owner && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value.empty() || value.size() > 19 || value.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            a.owner = std::stoull(value);
        } else if (arg == "--composer" && !a.composer && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            a.composer = std::stol(value);
        } else if (!arg.empty() && arg[0] != '-' && !a.file) {
            a.file = argv[i];
        } else {
            return std::nullopt;
        }
    }
    if (!a.file) return std::nullopt;
    return a;
}

cbx::music::SimOptions optionsFor(const Arguments &a) {
    cbx::music::SimOptions o;
    if (a.start) o.start = *a.start;
    return o;
}

int report(const Arguments &a) {
    const auto song = cbx::readPreviewFile(a.file);
    if (!song) {
        std::cerr << "preview: " << song.message() << "\n";
        return 1;
    }
    const cbx::music::SimOptions options = optionsFor(a);
    std::cout << cbx::music::startHeader(options.start, a.start.has_value()) << "\n";
    cbx::music::AllStartsLimits limits;
    limits.budget = kReportBudget;
    const cbx::music::AllStartsAnalysis all = cbx::music::analyzeAllStarts(*song, options, limits);
    if (!all.complete())
        std::cout << "# only " << all.analysed << " of " << cbx::music::kStartValues
                  << " starts were analysed in the time allowed\n";
    if (all.lines.empty())
        std::cout << "# every start: no statement is dropped and the music never stops between lines\n";
    for (const std::string &line : cbx::music::spreadLines(all)) std::cout << line << "\n";
    std::cout << "# tick\tsound\tticks\tcode line\n";
    for (const std::string &line : cbx::music::reportLines(cbx::music::analyzeSong(*song, options)))
        std::cout << line << "\n";
    return std::cout.good() ? 0 : 1;
}

int wav(const Arguments &a) {
    const auto song = cbx::readPreviewFile(a.file);
    if (!song) {
        std::cerr << "preview: " << song.message() << "\n";
        return 1;
    }
    // The same file under another name, a symbolic or a hard link: device and inode agree.
    std::error_code ec;
    if (std::filesystem::equivalent(a.out, a.file, ec)) {
        std::cerr << "preview: " << a.out << " is the song file " << a.file
                  << " itself; choose another name for the WAV file.\n";
        return 1;
    }
    const auto r = cbx::music::renderSongToWav(*song, a.out, optionsFor(a));
    if (!r) {
        std::cerr << "preview: " << r.message() << "\n";
        return 1;
    }
    if (r->capped) std::cerr << "preview: the program never ends; the sound stops after 30 minutes.\n";
    return 0;
}

bool haveDisplay() {
#if defined(__unix__) && !defined(__APPLE__)
    // Without one, Qt would abort; say what to do instead.
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

// Beside the composer's window, wholly on the screen it is on; above it while both show.
void place(QWidget &w, const Arguments &a) {
    if (a.beside) {
        if (const std::optional<QRect> owner = cbx::preview::rectFromText(QString::fromLocal8Bit(a.beside))) {
            QScreen *screen = QGuiApplication::screenAt(owner->center());
            if (!screen) screen = QGuiApplication::primaryScreen();
            w.adjustSize();
            // The frame the window system adds is not known before the window shows: room for a title bar.
            const QSize framed = w.size() + QSize(8, 32);
            if (screen) w.move(cbx::preview::placeBeside(*owner, framed, screen->availableGeometry()));
        }
    }
    if (a.owner) {
        w.winId();
        if (QWindow *owner = QWindow::fromWinId(static_cast<WId>(*a.owner)); owner && w.windowHandle())
            w.windowHandle()->setTransientParent(owner);
    }
}

int window(int argc, char **argv, const Arguments &a) {
    if (!haveDisplay()) {
        std::cerr << "preview: there is no display for the window; use --wav or --report.\n";
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Preview"));
    const auto song = cbx::readPreviewFile(a.file);
    if (!song) {
        QMessageBox::critical(nullptr, QStringLiteral("Preview"), QString::fromLocal8Bit(song.message().c_str()));
        return 1;
    }
    // One previewer at a time: this one takes the place of any already open, and opens its
    // window once that one has gone.
    cbx::preview::SingleInstance instance(cbx::preview::SingleInstance::keyFor(QCoreApplication::applicationDirPath()));
    std::unique_ptr<cbx::preview::PreviewWindow> w;
    const QString name = QFileInfo(cbx::toQtPath(a.file)).fileName();
    QObject::connect(&instance, &cbx::preview::SingleInstance::claimed, [&] {
        w = std::make_unique<cbx::preview::PreviewWindow>(*song, name, std::make_unique<cbx::SdlAudioOutput>(),
                                                          optionsFor(a));
        place(*w, a);
        w->show();
    });
    QObject::connect(&instance, &cbx::preview::SingleInstance::replaced, &app, [&] {
        if (w) w->stopPlaying();
        QCoreApplication::quit();
    });
    // Ended by the system (SIGTERM, SIGINT, SIGHUP) as by its window: the sound stops,
    // the socket and the window go.
    cbx::QuitSignals quitSignals;
    std::unique_ptr<QSocketNotifier> quitNotifier;
    if (quitSignals.fd() >= 0) {
        quitNotifier = std::make_unique<QSocketNotifier>(quitSignals.fd(), QSocketNotifier::Read);
        QObject::connect(quitNotifier.get(), &QSocketNotifier::activated, &app, [&] {
            quitSignals.take();
            if (w) w->stopPlaying();
            QCoreApplication::quit();
        });
    }
    // Started by a composer: it goes with it, however that one ended (quit, crash, kill). A
    // later process given the same number starts at another time.
    QTimer composerWatch;
    if (a.composer) {
        const long pid = *a.composer;
        const unsigned long long started = cbx::processStartMark(pid);
        if (started == 0) return 0; // gone before this one could open
        QObject::connect(&composerWatch, &QTimer::timeout, &app, [&, pid, started] {
            if (cbx::processRunning(pid) && cbx::processStartMark(pid) == started) return;
            if (w) w->stopPlaying();
            QCoreApplication::quit();
        });
        composerWatch.start(kComposerWatchMs);
    }
    instance.claim();
    const int status = app.exec();
    w.reset();
    return status;
}

} // namespace

int main(int argc, char **argv) {
    const std::optional<Arguments> a = parse(argc, argv);
    if (!a) {
        std::cerr << usage(argv[0]);
        return 2;
    }
    switch (a->mode) {
    case Arguments::Mode::Help: std::cout << usage(argv[0]); return std::cout.good() ? 0 : 1;
    case Arguments::Mode::Version:
        std::cout << programName(argv[0]) << ' ' << CBX_VERSION_TEXT << '\n';
        return std::cout.good() ? 0 : 1;
    case Arguments::Mode::Report: return report(*a);
    case Arguments::Mode::Wav: return wav(*a);
    case Arguments::Mode::Window: break;
    }
    return window(argc, argv, *a);
}
