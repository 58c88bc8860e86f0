// The About window, its links and its easter egg, and the Help menu's documents in the
// program's own help window.

#include "controls.h"
#include "program.h"
#include "app/version.h"
#include "common/ui/qtcodec.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

#include <filesystem>

using namespace cbx;

// Qt Test calls each private slot as one test. The tests that need the whole program build a
// folder and a Program of their own, so no window or document passes from one to the next.
class TestAboutAndHelp : public QObject {
    Q_OBJECT
private slots:
    void aboutClosesWithEscEnterAndCloseBox();
    void aboutLinksAndEasterEgg();
    // Runs before the slot of the same name without _data, which is then called once for each row
    // made here.
    void helpEntriesOpenTheirDocuments_data();
    void helpEntriesOpenTheirDocuments();
    void theHelpPageReadsWellInOurWindow();
};

void TestAboutAndHelp::aboutClosesWithEscEnterAndCloseBox() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    test::Program f;
    f.startIn(folder.paths());
    f.window().show();
    QAction *about = f.window().findChild<QAction *>(QStringLiteral("mnuabout"));

    about->trigger();
    // A QPointer turns null when its window is deleted, which the close box part below relies on;
    // a plain pointer would dangle there.
    QPointer<AboutWindow> w = f.frame().about();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->objectName(), QStringLiteral("frmAbout"));
    QCOMPARE(w->windowTitle(), QStringLiteral("About CANTOBOX"));
    QCOMPARE(test::find<QLabel>(w, "lblTitle")->text(), QStringLiteral("CANTOBOX"));
    QCOMPARE(test::find<QLabel>(w, "lblVersion")->text(), QStringLiteral("Version ") + QLatin1String(kVersionText));
    // While About is open the main window is disabled; each way of closing has to enable it again,
    // or the program would stay locked.
    QVERIFY(!f.window().isEnabled());
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QVERIFY(f.window().isEnabled());

    about->trigger();
    // Esc only hid the window, so the second opening shows the same object and w stays good.
    QCOMPARE(f.frame().about(), w.data());
    QVERIFY(!f.window().isEnabled());
    QTest::keyClick(w, Qt::Key_Return);
    // Polled, because the key's effect may need a turn of the event loop; Esc above is checked at
    // once.
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(f.window().isEnabled());

    about->trigger();
    QTest::mouseClick(test::find<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QVERIFY(f.window().isEnabled());

    // The close box destroys it; the next opening makes a new one.
    about->trigger();
    QVERIFY(w->close());
    QVERIFY(f.window().isEnabled());
    // close() may return before the window is deleted, so the test runs the event loop until the
    // pointer clears.
    QTRY_VERIFY(w.isNull());
    about->trigger();
    QVERIFY(f.frame().about() && f.frame().about()->isVisible());
    QTest::keyClick(f.frame().about(), Qt::Key_Escape);
    QVERIFY(f.window().isEnabled());
}

// Every row clicks a link in the same About window and reads the one help window, so each click
// must replace the document of the row before.
void TestAboutAndHelp::aboutLinksAndEasterEgg() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    test::Program f;
    f.startIn(folder.paths());
    f.window().findChild<QAction *>(QStringLiteral("mnuabout"))->trigger();
    AboutWindow *w = f.frame().about();
    // The links open the program's own documents.
    struct Row {
        const char *label;
        const char *document;
    };
    const Row rows[] = {{"Label2", "readme.txt"},
                        {"Label3", "help/help.html"},
                        {"Label10", "play.txt"},
                        {"Label13", "preview.txt"},
                        {"Label16", "credits.txt"}};
    // The second row's file lies in this subfolder, so it is made before the loop writes anything.
    QDir(toQtPath(folder.path())).mkpath(QStringLiteral("help"));
    for (const Row &r : rows) {
        folder.write(r.document, Bytes{'x'});
        QTest::mouseClick(test::find<QLabel>(w, r.label), Qt::LeftButton);
        // Nothing may be handed to the system to open; the document goes to the help window
        // instead.
        QVERIFY(f.shell.opened.empty());
        QCOMPARE(f.frame().helpWindow()->source().toLocalFile().toStdString(), folder.at(r.document).string());
        QCOMPARE(test::find<QLabel>(w, r.label)->text(), QString::fromLatin1(r.document));
    }
    QVERIFY(f.dialogs.messages.empty());

    // The egg window is made by the first click on its label; until then the frame returns null.
    QVERIFY(!f.frame().egg());
    QTest::mouseClick(test::find<QLabel>(w, "Label11"), Qt::LeftButton);
    QVERIFY(f.frame().egg() && f.frame().egg()->isVisible());
    QCOMPARE(f.frame().egg()->objectName(), QStringLiteral("Egg"));
    QCOMPARE(f.frame().egg()->windowTitle(), QStringLiteral("Easter Egg."));
    QVERIFY(f.frame().egg()->close());
    // Closing hides the egg but leaves it alive, so it can still be asked here, unlike the About
    // window.
    QVERIFY(!f.frame().egg()->isVisible());
    QVERIFY(w->isVisible());
}

void TestAboutAndHelp::helpEntriesOpenTheirDocuments_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("target");
    QTest::newRow("How does it work?") << "mnuhow"
                                       << "How does it work?"
                                       << "help/help.html";
    QTest::newRow("Readme.txt") << "mnulismoi"
                                << "Readme.txt"
                                << "readme.txt";
    QTest::newRow("Preview.txt") << "mnuhelppreview"
                                 << "Preview.txt"
                                 << "preview.txt";
    QTest::newRow("#Play description") << "mnuhelpplay"
                                       << "#Play description"
                                       << "play.txt";
}

void TestAboutAndHelp::helpEntriesOpenTheirDocuments() {
    QFETCH(QString, entry);
    QFETCH(QString, caption);
    QFETCH(QString, target);
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    test::Program f;
    f.startIn(folder.paths());
    QAction *a = f.window().findChild<QAction *>(entry);
    QVERIFY(a && a->isEnabled());
    QCOMPARE(a->text(), caption);
    // Tools > "Search the KRBS" is gone: it knew no address and only opened the credits.
    QVERIFY(!f.window().findChild<QAction *>(QStringLiteral("mnukrbs")));
    // Made for all rows, though only help/help.html needs it.
    QDir(toQtPath(folder.path())).mkpath(QStringLiteral("help"));
    folder.write(target.toStdString().c_str(), Bytes{'x'});
    a->trigger();
    // In the program's own help window: no browser is needed on the system.
    const std::string expected = (folder.path() / target.toStdString()).string();
    QVERIFY(f.shell.opened.empty());
    HelpWindow *help = f.frame().helpWindow();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->source().toLocalFile().toStdString(), expected);
    // The file holds the single letter x, so this shows that the document was loaded and not just
    // named as the source.
    QCOMPARE(help->browser().toPlainText(), QStringLiteral("x"));
    QVERIFY(f.dialogs.messages.empty());
    if (entry == QLatin1String("mnuhow")) QCOMPARE(a->shortcut(), QKeySequence(Qt::Key_F1));
}

// Qt's text browser knows less HTML than a web browser: the shipped page lays out as meant,
// its opening paragraph a few lines and its pictures drawn.
void TestAboutAndHelp::theHelpPageReadsWellInOurWindow() {
    HelpWindow help([](const std::string &) {});
    help.resize(720, 640);
    help.showDocument(CBX_APP_DIR "/help/help.html");
    QTextDocument &page = *help.browser().document();
    // The window is never shown, so the page gets a fixed width to wrap at before its height is
    // measured.
    page.setTextWidth(680);
    // find() gives a null cursor when the text is missing, and its block is then invalid, which
    // the next check catches.
    const QTextBlock opening = page.find(QStringLiteral("Cantobox writes music for ZZT")).block();
    QVERIFY(opening.isValid());
    const QRectF box = page.documentLayout()->blockBoundingRect(opening);
    // The limit follows the font: with a line spacing of 15 the paragraph must be lower than 90.
    QVERIFY2(box.height() < 6 * QFontMetrics(page.defaultFont()).lineSpacing(),
             qPrintable(QString::number(box.height())));
    // The picture may be held under its bare name or under its full address beside the page;
    // either one will do.
    QVERIFY(!page.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("main.png"))).isNull() ||
            !page.resource(QTextDocument::ImageResource, help.source().resolved(QUrl(QStringLiteral("main.png"))))
                 .isNull());
}

QTEST_MAIN(TestAboutAndHelp)
#include "test_aboutandhelp.moc"
