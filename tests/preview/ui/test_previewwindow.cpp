// The previewer's window with a stand-in sound output whose clock the test moves.

#include "common/ui/qtcodec.h"
#include "platform/apppaths.h"
#include "preview/ui/previewwindow.h"
#include "preview/ui/singleinstance.h"
#include "roll/ui/pianoroll.h"
#include "zzt/music/analysis.h"
#include "zzt/music/pitch.h"
#include "controls.h"
#include "fakes.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QTreeView>

#include <memory>

using namespace cbx;

namespace {

using FakeOutput = test::FakeAudioOutput;

// A cell of the previewer's table as the view shows it.
QVariant cell(const QTreeView *list, int row, int column, int role = Qt::DisplayRole) {
    return list->model()->index(row, column).data(role);
}
QString text(const QTreeView *list, int row, int column) { return cell(list, row, column).toString(); }

std::int64_t sampleOfTick(std::int64_t tick) { return static_cast<std::int64_t>(music::tickToSample(tick)) + 10; }

// Moves the fake clock to `tick`, feeding the output on the way as the timer would.
void hearUpTo(preview::PreviewWindow &w, FakeOutput &out, std::int64_t tick) {
    const std::int64_t target = sampleOfTick(tick);
    while (out.heard < target) {
        out.heard = std::min(target, out.heard + music::kSampleRate / 8);
        w.pump();
    }
}

} // namespace

class TestPreviewWindow : public QObject {
    Q_OBJECT
private slots:
    void marksDropsAndGapsAndFollowsTheMusic() {
        const std::vector<std::string> song = {"@Music", "#PLAY q c", "#PLAY " + std::string(127, 'd'),
                                               "/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i", "#PLAY q e"};
        auto out = std::make_unique<FakeOutput>();
        FakeOutput &o = *out;
        preview::PreviewWindow w(song, QStringLiteral("preview.tmp"), std::move(out));
        w.show();
        QCOMPARE(w.objectName(), QStringLiteral("preview"));
        // Working out what ZZT does goes on beside the window, and shows.
        auto *working = w.findChild<QProgressBar *>(QStringLiteral("working"));
        QVERIFY(working && working->isVisible());
        QTRY_VERIFY(w.analysisDone());
        QVERIFY(!working->isVisible());
        QTreeView *list = w.findChild<QTreeView *>(QStringLiteral("lines"));
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount(), 5);
        QCOMPARE(text(list, 1, 1), QStringLiteral("#PLAY q c"));
        // 2 + 254 bytes cannot wait together; the last line comes after the queue ran dry.
        QVERIFY(text(list, 2, 2).startsWith(QStringLiteral("Dropped")));
        QVERIFY(text(list, 4, 2).startsWith(QStringLiteral("Silence")));
        QVERIFY(text(list, 1, 2).isEmpty());
        auto *summary = w.findChild<QLabel *>(QStringLiteral("summary"));
        QVERIFY(summary->text().contains(QStringLiteral("1 statement is dropped")));
        QVERIFY(summary->text().contains(QStringLiteral("1 gap")));
        QVERIFY(w.hasSound());

        QCOMPARE(w.heardLine(), -1); // tick 0: nothing yet
        hearUpTo(w, o, 3);
        QCOMPARE(w.heardLine(), 1);
        QCOMPARE(cell(list, 1, 1, Qt::BackgroundRole).value<QBrush>().color(), w.palette().color(QPalette::Highlight));
        hearUpTo(w, o, 20); // the gap: nothing sounds
        QCOMPARE(w.heardLine(), -1);
        hearUpTo(w, o, 24 * 6 + 4);
        QCOMPARE(w.heardLine(), 4);
        // The piano roll beside the lines: the dropped statement as ghosts, the playhead with the sound.
        roll::PianoRoll *roll = w.pianoRoll();
        QVERIFY(roll && roll->isVisible());
        QVERIFY(std::any_of(roll->song().bars.begin(), roll->song().bars.end(),
                            [](const roll::Bar &b) { return b.ghost && b.ref.line == 2; }));
        QVERIFY(roll->playhead() && std::abs(*roll->playhead() - (24 * 6 + 4)) < 1.5);
        auto *time = w.findChild<QLabel *>(QStringLiteral("time"));
        QVERIFY(time->text().startsWith(QStringLiteral("0:08.")));
        QVERIFY(time->text().endsWith(QStringLiteral(" / 0:08.4"))); // 153 ticks

        // At the song's end the window stays, with what happened and a way to hear it again.
        QSignalSpy finished(&w, &preview::PreviewWindow::finished);
        hearUpTo(w, o, 160);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!w.isPlaying());
        QVERIFY(o.stopped);
        QVERIFY(w.isVisible());
        auto *result = w.findChild<QLabel *>(QStringLiteral("result"));
        QVERIFY(result->isVisible());
        QCOMPARE(result->text(), QStringLiteral("The song has ended: 0:08.4 long, 1 statement is dropped, 1 gap."));
        QVERIFY(text(list, 2, 2).startsWith(QStringLiteral("Dropped")));
        auto *again = w.findChild<QPushButton *>(QStringLiteral("again"));
        QVERIFY(again->isVisible());
        QCOMPARE(again->text(), QStringLiteral("Play again"));
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("stop"))->isVisible());

        // Play again starts from the top.
        o.stopped = false;
        const std::int64_t before = o.written(); // the output's count goes on from there
        QTest::mouseClick(again, Qt::LeftButton);
        QVERIFY(w.isPlaying());
        QVERIFY(!result->isVisible());
        o.heard = before;
        w.pump();
        QCOMPARE(w.heardLine(), -1);
        o.heard = before + sampleOfTick(3);
        w.pump();
        QCOMPARE(w.heardLine(), 1);
        QVERIFY(time->text().startsWith(QStringLiteral("0:00.1")));
        // Escape stops; a second Escape closes the window.
        w.activateWindow();
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isPlaying());
        QVERIFY(w.isVisible());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    void warnsOfWhatOnlySomeStartsDo() {
        // After the cycle change the next turn comes 6, 12 or 18 ticks later, by the start;
        // after 6 the second statement finds no room (33 of the 100 starts).
        const std::vector<std::string> song = {"@Music", "#play " + std::string(60, 'c'), "#cycle 9",
                                               "/i",     "#play " + std::string(75, 'd'), "/i/i/i/i/i",
                                               "#play e"};
        preview::PreviewWindow w(song, QStringLiteral("preview.tmp"), std::make_unique<FakeOutput>());
        QTRY_VERIFY(w.analysisDone());
        QTreeView *list = w.lineList();
        const QString remark = text(list, 4, 2);
        QVERIFY2(remark.startsWith(
                     QStringLiteral("Dropped in 33 of 100 starts: no room in the queue (108 + 150 bytes > 254).")),
                 qPrintable(remark));
        QCOMPARE(cell(list, 4, 2, Qt::ToolTipRole).toString(), remark);
        const QString summary = w.findChild<QLabel *>(QStringLiteral("summary"))->text();
        QVERIFY2(summary.contains(QStringLiteral("In some games, depending on where ZZT's game clock starts, "
                                                 "1 statement is dropped and 1 gap opens.")),
                 qPrintable(summary));
        QVERIFY(summary.contains(QStringLiteral("game clock started at 1")));
        // The whole remark can be read: its row grows to hold it wrapped in a narrow column.
        QVERIFY(test::shown(w));
        list->setColumnWidth(1, 200);
        w.resize(520, 400);
        QTRY_VERIFY(list->visualRect(list->model()->index(4, 0)).height() >=
                    2 * list->visualRect(list->model()->index(3, 0)).height());
    }

    // A long song: the table makes its rows as they come into sight, and they must be the
    // right ones far down, as must the line lit up while it plays.
    void farDownTheRowsAndTheHeardLineAreTheRightOnes() {
        std::vector<std::string> song = {"@Music", "#PLAY q c", "#far"};
        for (int i = 0; i < 20000; ++i) song.push_back("#PLAY i " + std::to_string(i % 7 + 1));
        song.push_back(":far");
        const int farNote = static_cast<int>(song.size());
        song.push_back("#PLAY q e");
        const int dropped = static_cast<int>(song.size());
        song.push_back("#PLAY " + std::string(127, 'd')); // 2 + 254 bytes cannot wait together
        song.push_back("#PLAY q g");
        const int rows = static_cast<int>(song.size());

        auto out = std::make_unique<FakeOutput>();
        FakeOutput &o = *out;
        preview::PreviewWindow w(song, QStringLiteral("preview.tmp"), std::move(out));
        QVERIFY(test::shown(w));
        QTRY_VERIFY(w.analysisDone());
        QTreeView *list = w.lineList();
        QCOMPARE(list->model()->rowCount(), rows);
        QVERIFY(text(list, dropped, 2).startsWith(QStringLiteral("Dropped")));
        QVERIFY(text(list, dropped - 1, 2).isEmpty());

        // What is in sight at the top and at the bottom of the view, after a jump far down.
        auto shown = [list](int y) { return list->indexAt(QPoint(4, y)).row(); };
        auto rowsShownAreTheSongs = [&] {
            const int first = shown(2), bottom = shown(list->viewport()->height() - 2);
            const int last = bottom >= 0 ? bottom : rows - 1; // the last row, with room under it
            QVERIFY(first >= 0 && last >= first);
            QVERIFY(list->viewport()->rect().intersects(list->visualRect(list->model()->index(last, 0))));
            for (int r = first; r <= last; ++r) {
                QCOMPARE(text(list, r, 0), QString::number(r + 1));
                QCOMPARE(text(list, r, 1), QString::fromStdString(song[static_cast<std::size_t>(r)]));
            }
        };
        list->scrollTo(list->model()->index(15000, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(shown(2), 15000);
        rowsShownAreTheSongs();
        list->scrollToBottom();
        QVERIFY(list->viewport()->rect().contains(list->visualRect(list->model()->index(rows - 1, 0))));
        rowsShownAreTheSongs();
        QCOMPARE(text(list, rows - 1, 0), QString::number(rows)); // six digits, in full

        // The music jumps from the top to the far end; the heard line follows, lit and in sight.
        list->scrollToTop();
        const QColor lit = w.palette().color(QPalette::Highlight);
        hearUpTo(w, o, 3);
        QCOMPARE(w.heardLine(), 1);
        QCOMPARE(cell(list, 1, 1, Qt::BackgroundRole).value<QBrush>().color(), lit);
        const music::SongAnalysis played = music::analyzeSong(song);
        const auto note = std::find_if(played.notes.begin(), played.notes.end(),
                                       [&](const music::NoteEvent &n) { return n.line == farNote; });
        QVERIFY(note != played.notes.end());
        hearUpTo(w, o, note->tick + 1);
        QCOMPARE(w.heardLine(), farNote);
        QCOMPARE(cell(list, farNote, 1, Qt::BackgroundRole).value<QBrush>().color(), lit);
        QVERIFY(!cell(list, 1, 1, Qt::BackgroundRole).isValid());
        const QRect at = list->visualRect(list->model()->index(farNote, 0));
        QVERIFY(list->viewport()->rect().contains(at.center()));
        QCOMPARE(list->indexAt(at.center()).row(), farNote);
        QCOMPARE(list->indexAt(at.center()).data().toString(), QString::number(farNote + 1));
    }

    // The previewer opens beside the composer, wholly on the screen, never below its edge.
    void opensBesideTheComposerOnTheScreen() {
        const QRect screen(0, 0, 1280, 1024);
        const QSize size(500, 400);
        struct Case {
            const char *what;
            QRect owner;
            QPoint at;
        };
        const Case cases[] = {
            {"room on the right", {100, 100, 600, 480}, {700, 100}},
            {"no room on the right: on the left", {700, 100, 500, 480}, {200, 100}},
            {"room on neither side: at the right edge", {300, 100, 700, 480}, {780, 100}},
            {"low on the screen: raised above its lower edge", {100, 800, 600, 480}, {700, 624}},
            {"above the screen: brought down", {100, -50, 600, 480}, {700, 0}},
        };
        for (const Case &c : cases) {
            const QPoint at = cbx::preview::placeBeside(c.owner, size, screen);
            QVERIFY2(at == c.at, c.what);
            QVERIFY2(screen.contains(QRect(at, size)), c.what);
        }
        QCOMPARE(cbx::preview::rectFromText(QStringLiteral("1,-2,3,4")), std::optional<QRect>(QRect(1, -2, 3, 4)));
        QCOMPARE(cbx::preview::rectFromText(QStringLiteral("1,2,3")), std::nullopt);
        QCOMPARE(cbx::preview::rectFromText(QStringLiteral("1,2,x,4")), std::nullopt);
    }

    void countsReadAsSentences() {
        QCOMPARE(preview::countPhrase(0, "statement is dropped", "statements are dropped", "no statement is dropped"),
                 QStringLiteral("no statement is dropped"));
        QCOMPARE(preview::countPhrase(1, "statement is dropped", "statements are dropped", ""),
                 QStringLiteral("1 statement is dropped"));
        QCOMPARE(preview::countPhrase(2, "statement is dropped", "statements are dropped", ""),
                 QStringLiteral("2 statements are dropped"));
    }

    void aNewPreviewerReplacesTheOneOpen() {
        // A folder of this run's own, so that runs at the same time do not meet (the key
        // is made from the folder's canonical path, which a folder that does not exist lacks).
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString key = preview::SingleInstance::keyFor(folder.path());
        QCOMPARE(key, preview::SingleInstance::keyFor(folder.path() + QStringLiteral("/.")));
        QVERIFY(key != preview::SingleInstance::keyFor(QDir::tempPath()));
        preview::SingleInstance first(key), second(key);
        QSignalSpy firstClaimed(&first, &preview::SingleInstance::claimed);
        first.claim();
        QTRY_COMPARE(firstClaimed.count(), 1); // nobody there: at once
        QVERIFY(first.isListening());
        QSignalSpy replaced(&first, &preview::SingleInstance::replaced);
        QSignalSpy secondClaimed(&second, &preview::SingleInstance::claimed);
        second.claim(20000);
        QTRY_COMPARE(replaced.count(), 1);
        QTRY_COMPARE(secondClaimed.count(), 1);
        QVERIFY(!first.isListening());
        QVERIFY(second.isListening());
        // A name left behind (no one answers) is taken over too.
        preview::SingleInstance third(key);
        QSignalSpy thirdClaimed(&third, &preview::SingleInstance::claimed);
        second.blockSignals(true);
        third.claim(300);
        QTRY_COMPARE(thirdClaimed.count(), 1);
        QVERIFY(third.isListening());
    }

    // The meeting place is a socket in the user's own runtime folder, never a name in a
    // shared one, and it goes with the previewer.
    void theSocketLivesInTheUsersRuntimeFolder() {
        QTemporaryDir folder;
        const QString key = preview::SingleInstance::keyFor(folder.path());
        const QString runtime = toQtPath(AppPaths::userRuntimeFolder(PathEnvironment::ofProcess()));
        QVERIFY(!runtime.isEmpty());
        QVERIFY2(key.startsWith(runtime + QLatin1Char('/')), qPrintable(key));
        {
            preview::SingleInstance only(key);
            QSignalSpy claimed(&only, &preview::SingleInstance::claimed);
            only.claim();
            QTRY_COMPARE(claimed.count(), 1);
            QVERIFY(QFileInfo::exists(key));
        }
        QVERIFY(!QFileInfo::exists(key));
    }

    void stopButtonAndEscapeStopALoopingSong() {
        const std::vector<std::string> song = {"@Music", "#PLAY q cdefgab", "/i/i/i/i/i/i/i/i", "#restart"};
        for (bool useEscape : {false, true}) {
            auto out = std::make_unique<FakeOutput>();
            FakeOutput &o = *out;
            preview::PreviewWindow w(song, QStringLiteral("preview.tmp"), std::move(out));
            QVERIFY(test::shown(w));
            QTRY_VERIFY(w.analysisDone());
            QSignalSpy finished(&w, &preview::PreviewWindow::finished);
            QVERIFY(w.findChild<QLabel *>(QStringLiteral("summary"))->text().contains(QStringLiteral("loops")));
            hearUpTo(w, o, 400); // several passes: still going
            QVERIFY(w.isPlaying());
            QVERIFY(w.heardLine() == 1);
            if (useEscape) {
                w.activateWindow();
                QTest::keyClick(&w, Qt::Key_Escape);
            } else {
                QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("stop")), Qt::LeftButton);
            }
            QCOMPARE(finished.count(), 1);
            QVERIFY(!w.isPlaying());
            QVERIFY(o.stopped);
            QVERIFY(
                w.findChild<QLabel *>(QStringLiteral("result"))->text().startsWith(QStringLiteral("Stopped after 0:")));
        }
    }

    // The analysis takes one pass; what only the repeats drop is marked as the song plays.
    void marksWhatOnlyTheRepeatsDrop() {
        const std::vector<std::string> song = {"@Music", "#PLAY q" + std::string(100, 'c'), "#restart"};
        auto out = std::make_unique<FakeOutput>();
        FakeOutput &o = *out;
        preview::PreviewWindow w(song, QStringLiteral("preview.tmp"), std::move(out));
        QTRY_VERIFY(w.analysisDone());
        QTreeView *list = w.lineList();
        hearUpTo(w, o, 20);
        QCOMPARE(text(list, 1, 2), QStringLiteral("Dropped when the song repeats."));
        QCOMPARE(cell(list, 1, 2, Qt::ForegroundRole).value<QBrush>().color(), QColor(176, 0, 0));
        QCOMPARE(cell(list, 1, 1, Qt::ToolTipRole).toString(), QString::fromStdString(song[1]));
        QVERIFY(text(list, 2, 2).isEmpty());
    }

    void withoutASoundDeviceItStillShowsProgress() {
        preview::PreviewWindow w({"@Music", "#PLAY q c"}, QStringLiteral("preview.tmp"),
                                 std::make_unique<FakeOutput>(false));
        QVERIFY(!w.hasSound());
        QVERIFY(w.findChild<QLabel *>(QStringLiteral("sound"))->text().contains(QStringLiteral("No sound device")));
        QSignalSpy finished(&w, &preview::PreviewWindow::finished);
        // The silent clock runs in real time: this song lasts 9 ticks, half a second.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    }

    // The composer's window, which the previewer stays above, is not the previewer's to wait
    // for: its own window closed, the program ends.
    void theProgramEndsWithItsWindowThoughItsOwnerStays() {
        QWidget owner;
        QVERIFY(test::shown(owner));
        preview::PreviewWindow w({"@Music", "#PLAY q c"}, QStringLiteral("preview.tmp"),
                                 std::make_unique<FakeOutput>());
        w.winId();
        w.windowHandle()->setTransientParent(owner.windowHandle());
        QVERIFY(test::shown(w));
        bool ended = true;
        QTimer close, giveUp;
        close.setSingleShot(true);
        giveUp.setSingleShot(true);
        connect(&close, &QTimer::timeout, &w, &QWidget::close);
        connect(&giveUp, &QTimer::timeout, qApp, [&] {
            ended = false;
            QCoreApplication::quit();
        });
        close.start(0);
        giveUp.start(5000);
        QCoreApplication::exec();
        QVERIFY(ended);
        QVERIFY(!w.isVisible());
    }

    void formatsTime() {
        QCOMPARE(preview::formatTime(0), QStringLiteral("0:00.0"));
        QCOMPARE(preview::formatTime(65.43), QStringLiteral("1:05.4"));
        QCOMPARE(preview::formatTime(600.0), QStringLiteral("10:00.0"));
    }
};

QTEST_MAIN(TestPreviewWindow)
#include "test_previewwindow.moc"
