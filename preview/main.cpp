// The previewer: plays a song as ZZT would play the exported object.
//   preview FILE                 a window that plays the song
//   preview --wav OUT.wav FILE   renders it to a WAV file (one pass of a looping song)
//   preview --report FILE        prints what ZZT would play, tick by tick
// The offline modes need neither a display nor a sound device.

#include "files/previewfile.h"
#include "preview/audiooutput.h"
#include "preview/previewwindow.h"
#include "zzt/music/analysis.h"
#include "zzt/music/render.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

constexpr const char *kUsage =
    "usage: preview FILE\n"
    "       preview --wav OUT.wav FILE\n"
    "       preview --report FILE\n";

int report(const char *file) {
    const auto song = cbx::readPreviewFile(file);
    if (!song) {
        std::cerr << "preview: " << song.message() << "\n";
        return 1;
    }
    std::cout << "# tick\tsound\tticks\tcode line\n";
    for (const std::string &line : cbx::music::reportLines(cbx::music::analyzeSong(*song)))
        std::cout << line << "\n";
    return std::cout.good() ? 0 : 1;
}

int wav(const char *out, const char *file) {
    const auto song = cbx::readPreviewFile(file);
    if (!song) {
        std::cerr << "preview: " << song.message() << "\n";
        return 1;
    }
    const auto r = cbx::music::renderSongToWav(*song, out);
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

int window(int argc, char **argv, const char *file) {
    if (!haveDisplay()) {
        std::cerr << "preview: there is no display for the window; use --wav or --report.\n";
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Preview"));
    const auto song = cbx::readPreviewFile(file);
    if (!song) {
        QMessageBox::critical(nullptr, QStringLiteral("Preview"), QString::fromLocal8Bit(song.message().c_str()));
        return 1;
    }
    cbx::preview::PreviewWindow w(*song, QFileInfo(QString::fromLocal8Bit(file)).fileName(),
                                  std::make_unique<cbx::preview::SdlAudioOutput>());
    w.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--report") == 0) return report(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--wav") == 0) return wav(argv[2], argv[3]);
    if (argc == 2 && argv[1][0] != '-') return window(argc, argv, argv[1]);
    std::cerr << kUsage;
    return 2;
}
