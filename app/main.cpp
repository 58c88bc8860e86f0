#include "app/mainwindow.h"
#include "platform/qtdialogs.h"
#include "platform/qtshell.h"
#include "platform/sdlsoundplayer.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CANTOBOX"));
    QApplication::setApplicationVersion(QStringLiteral("1.1.1"));

    cbx::SdlSoundPlayer sound;
    cbx::QtShell shell;
    cbx::QtDialogs dialogs;
    cbx::TimeSeededRandom random;
    cbx::MainWindow window(
        cbx::Services{sound, shell, dialogs, random, cbx::AppPaths::ofExecutable(argv[0])});
    window.show();
    return app.exec();
}
