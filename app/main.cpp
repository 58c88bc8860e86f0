#include "app/application.h"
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
    cbx::Application program(
        cbx::Services{sound, shell, dialogs, random, cbx::AppPaths::ofExecutable(argv[0])});
    program.showAtStartup();
    return app.exec();
}
