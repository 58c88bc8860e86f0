// The settings an older copy kept in cantobox.ini through Qt's settings class: carried into
// the store once, a damaged value named and left at its default, the old file untouched.

#include "platform/ui/oldsettings.h"

#include "common/ui/qtcodec.h"
#include "filetext.h"
#include "tempdir.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>

#include <fstream>

using namespace cbx;
namespace fs = std::filesystem;

namespace {
// True when a single problem holds both the setting's name and the words about its default; the
// two spread over different problems do not count.
bool namesIt(const std::vector<std::string> &problems, const char *name) {
    for (const std::string &p : problems)
        if (p.find(name) != std::string::npos && p.find("its default is used") != std::string::npos) return true;
    return false;
}
} // namespace

class TestOldSettings : public QObject {
    Q_OBJECT

private slots:
    // The store does not exist at the first opening, so its values must come from the old file in
    // the same folder, though only the new path is passed. A second opening then finds the store
    // already there.
    void theOldFileIsCarriedOnce() {
        test::TempDir dir;
        const fs::path old = dir / kOldSettingsFileName, file = dir / kSettingsFileName;
        const fs::path folder = dir.path() / fromQtPath(QStringLiteral(u"Mélodies ♪"));
        {
            // As the older copies wrote them.
            QSettings ini(toQtPath(old), QSettings::IniFormat);
            ini.setValue(QStringLiteral("composer/quickEntry"), false);
            ini.setValue(QStringLiteral("roll/height"), 345);
            ini.setValue(QStringLiteral("roll/zoom"), 0.5);
            // The comma inside the first name must not split it: two entries go in and two must
            // come out, not three.
            ini.setValue(QStringLiteral("midi/checked"), QStringList{QStringLiteral("USB, 1"), QStringLiteral("b")});
            ini.setValue(QStringLiteral("midi/unchecked"), QStringList{QStringLiteral("Through")});
            ini.setValue(QStringLiteral("dialogs/lastFolder"), toQtPath(folder));
            ini.setValue(QStringLiteral("zzt/exe"), toQtPath(folder / "ZZT.EXE"));
            ini.setValue(QStringLiteral("zzt/emulator"), QStringLiteral("dosbox %1/ZZT.EXE -exit"));
            // Mended by hand, badly.
            ini.setValue(QStringLiteral("roll/shown"), QStringLiteral("sometimes"));
            // A number, but not an accepted one: it comes back as 0 below.
            ini.setValue(QStringLiteral("window/codeFrameExtra"), 99999);
        }
        // `ini` is gone by now, and QSettings writes what is pending when destroyed, so these are
        // the complete bytes to compare with later.
        const std::string oldBytes = test::fileText(old);
        SettingsStore s = openSettings(file);
        QVERIFY(fs::exists(file));
        QVERIFY(!s.flag(setting::quickEntry));
        QCOMPARE(s.whole(setting::rollHeight), 345);
        QCOMPARE(s.real(setting::rollZoom), 0.5);
        QCOMPARE(s.texts(setting::midiChecked), (std::vector<std::string>{"USB, 1", "b"}));
        QCOMPARE(s.texts(setting::midiUnchecked), std::vector<std::string>{"Through"});
        QCOMPARE(s.text(setting::lastFolder), folder.string());
        QCOMPARE(s.text(setting::zztExe), (folder / "ZZT.EXE").string());
        QCOMPARE(s.text(setting::emulator), std::string("dosbox %1/ZZT.EXE -exit"));
        // "sometimes" is no flag, so the default, true, stands.
        QVERIFY(s.flag(setting::rollShown));
        QCOMPARE(s.whole(setting::codeFrameExtra), 0);
        // Just the two damaged values are told; the eight good ones raise no problem.
        QCOMPARE(s.problems().size(), std::size_t(2));
        QVERIFY(namesIt(s.problems(), "roll/shown"));
        QVERIFY(namesIt(s.problems(), "window/codeFrameExtra"));
        QCOMPARE(test::fileText(old), oldBytes);

        // Once: the store is what counts from now on.
        QSettings(toQtPath(old), QSettings::IniFormat).setValue(QStringLiteral("composer/quickEntry"), true);
        // The temporary QSettings above has already written its change, so the old file now says
        // true while the store still holds false.
        SettingsStore again = openSettings(file);
        QVERIFY(!again.flag(setting::quickEntry));
        // The damaged values are not told a second time.
        QVERIFY(again.problems().empty());
        QCOMPARE(again.text(setting::lastFolder), folder.string());
    }
};

// No widgets are used, so the test needs no display.
QTEST_GUILESS_MAIN(TestOldSettings)
#include "test_oldsettings.moc"
