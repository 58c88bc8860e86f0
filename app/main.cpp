#include "app/appframe.h"
#include "app/mainwindow.h"
#include "app/version.h"
#include "platform/qtdialogs.h"
#include "platform/qtshell.h"
#include "platform/sdlsoundplayer.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(cbx::kAppTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(cbx::kVersionText));
    // The only way out is OK in the quit confirmation; closing other windows never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    cbx::SdlSoundPlayer sound;
    cbx::QtShell shell;
    cbx::QtDialogs dialogs;
    cbx::TimeSeededRandom random;
    // The window's load step reads the preferences and may put up the splash instead.
    cbx::MainWindow window(
        cbx::Services{sound, shell, dialogs, random, cbx::AppPaths::ofExecutable(argv[0])});
    if (cbx::AppFrame *frame = cbx::AppFrame::of(window)) frame->showAtStartup();
    else window.show();
    return app.exec();
}
