#include "app/ui/application.h"
#include "app/commandline.h"
#include "app/version.h"
#include "common/safewrite.h"
#include "platform/ui/qtdialogs.h"
#include "platform/ui/qtjobrunner.h"
#include "platform/ui/qtshell.h"
#include "platform/sdlaudiooutput.h"
#include "platform/sdlsoundplayer.h"
#include "roll/ui/rollpicture.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <iostream>

int main(int argc, char **argv) {
    // Answered before any window system is needed.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("cantobox %s\n", cbx::kVersionText);
        return 0;
    }
    // The conversions need no window and no display either.
    if (auto status =
            cbx::runCommandLine(std::vector<std::string>(argv, argv + argc), cbx::AppPaths::ofExecutable(argv[0]),
                                std::cout, std::cerr, cbx::roll::paintSongPicture))
        return *status;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(cbx::kAppTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(cbx::kVersionText));
    // Lets the desktop match the windows to the menu entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("cantobox"));
    // The only way out is OK in the quit confirmation; closing other windows never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    const cbx::AppPaths paths = cbx::AppPaths::ofExecutable(argv[0]);
    cbx::SdlSoundPlayer sound;
    cbx::QtDialogs dialogs(paths.configFile().parent_path() / cbx::kSettingsFileName);
    // Saves killed before their rename leave temporary files behind, which a folder never
    // written again would keep for good: the folders this program writes most are cleaned.
    for (const std::filesystem::path &folder :
         {paths.configFile().parent_path(), paths.dataFolder(), dialogs.lastFolder()})
        if (!folder.empty()) cbx::removeStaleTemporariesIn(folder);
    // No dead end: a document that nothing could show is named, so it can be found by hand.
    cbx::QtShell shell(
        [&dialogs](const std::string &document) { dialogs.message(cbx::kAppName, cbx::cannotOpenText(document)); });
    cbx::TimeSeededRandom random;
    cbx::QtJobRunner jobs;
    cbx::Application program(cbx::Services{sound, shell, dialogs, random, paths}, &jobs);
    program.endOnQuitSignals();
    program.listening().setOutputFactory([] { return std::make_unique<cbx::SdlAudioOutput>(); });
    program.showAtStartup();
    // After the first frame: the sound system, MIDI input (opened on its own thread), and
    // the start-up questions, which so show over a drawn window. A song restored from its
    // recovery copy is not replaced by the file asked for.
    program.afterFirstFrame([&program, &sound, file = cbx::startupFile(argc, argv)] {
        sound.prepare();
        program.startMidi();
        program.greet(file);
    });
    return app.exec();
}
