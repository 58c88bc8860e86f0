// The window's job runner on its own: how a job ends (done, failed, cancelled), one job at
// a time, and a progress bar only for a job that takes a while.

#include "platform/ui/latestjob.h"
#include "platform/ui/qtjobrunner.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <stdexcept>
#include <thread>

using namespace cbx;

class TestJobRunner : public QObject {
    Q_OBJECT

private slots:
    void endsAreTold_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("failure");
        QTest::newRow("done") << 0 << int(JobEnd::Done) << QString();
        QTest::newRow("out of memory") << 1 << int(JobEnd::Failed) << QStringLiteral("out of memory");
        QTest::newRow("another exception") << 2 << int(JobEnd::Failed) << QStringLiteral("no such thing");
    }
    void endsAreTold() {
        QFETCH(int, kind);
        QFETCH(int, how);
        QFETCH(QString, failure);
        QtJobRunner jobs;
        std::optional<JobEnd> end;
        QVERIFY(jobs.start(
            "Job",
            [kind](const JobControl &c) {
                c.report(0.5);
                if (kind == 1) throw std::bad_alloc();
                if (kind == 2) throw std::runtime_error("no such thing");
            },
            [&](const JobEnd &e) { end = e; }));
        QVERIFY(!end); // told on the window's thread, after the work
        QTRY_VERIFY(end.has_value());
        QCOMPARE(int(end->how), how);
        QCOMPARE(QString::fromStdString(end->failure), failure);
        QVERIFY(!jobs.busy());
        QVERIFY(!jobs.progressDialog()); // a short job shows no progress bar
    }

    void oneJobAtATimeAndCancelInTheBar() {
        QtJobRunner jobs;
        std::optional<JobEnd> end;
        QVERIFY(jobs.start(
            "Counting",
            [](const JobControl &c) {
                for (int i = 0; !c.cancelled(); ++i) {
                    c.report((i % 1000) / 1000.0);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            },
            [&](const JobEnd &e) { end = e; }));
        QVERIFY(!jobs.start(
            "Second", [](const JobControl &) {}, [](const JobEnd &) { QFAIL("never started"); }));
        QTest::qWait(static_cast<int>(QtJobRunner::kShowAfter.count()) / 2);
        QVERIFY(!jobs.progressDialog());
        QTRY_VERIFY(jobs.progressDialog());
        QProgressDialog *bar = jobs.progressDialog();
        QCOMPARE(bar->windowTitle(), QStringLiteral("Counting"));
        QCOMPARE(bar->windowModality(), Qt::ApplicationModal);
        QTest::mouseClick(bar->findChild<QPushButton *>(), Qt::LeftButton);
        QTRY_VERIFY(end.has_value());
        QCOMPARE(int(end->how), int(JobEnd::Cancelled));
        QVERIFY(!jobs.busy());
    }

    // Quitting: the job is stopped and waited for; destroyed with a job running, the
    // runner waits too but tells no one (the commands may be gone).
    void cancelAndWaitAndDestroying() {
        auto endless = [](const JobControl &c) {
            while (!c.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        QtJobRunner jobs;
        std::optional<JobEnd> end;
        QVERIFY(jobs.start("Endless", endless, [&](const JobEnd &e) { end = e; }));
        jobs.cancelAndWait();
        QVERIFY(end.has_value());
        QCOMPARE(int(end->how), int(JobEnd::Cancelled));
        QVERIFY(!jobs.busy());
        // The stopped job's end, still queued, does not end the next one.
        end.reset();
        QVERIFY(jobs.start("Endless", endless, [&](const JobEnd &e) { end = e; }));
        QTest::qWait(20);
        QVERIFY(jobs.busy());
        QVERIFY(!end);
        jobs.cancelAndWait();

        bool told = false;
        {
            QtJobRunner gone;
            QVERIFY(gone.start("Endless", endless, [&](const JobEnd &) { told = true; }));
        }
        QVERIFY(!told);
        QTest::qWait(20); // no late call either
        QVERIFY(!told);
    }

    // Background work for the newest change only: a second start cancels the first, whose
    // result is never taken.
    void onlyTheNewestBackgroundResultIsTaken() {
        std::vector<int> taken;
        std::atomic<int> cancelled{0};
        auto work = [&](int n, bool slow) {
            return [&, n, slow](const JobControl &c) -> std::function<void()> {
                while (slow && !c.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (c.cancelled()) ++cancelled;
                return [&, n] { taken.push_back(n); };
            };
        };
        LatestJob jobs;
        jobs.start(work(1, true));
        jobs.start(work(2, false));
        QTRY_VERIFY(!jobs.running());
        QCOMPARE(taken, std::vector<int>{2});
        QCOMPARE(cancelled.load(), 1);
        jobs.start(work(3, false));
        jobs.finishNow();
        QCOMPARE(taken, (std::vector<int>{2, 3}));
        {
            LatestJob gone;
            gone.start(work(4, true));
        }
        QTest::qWait(20);
        QCOMPARE(taken, (std::vector<int>{2, 3}));
    }
};

QTEST_MAIN(TestJobRunner)
#include "test_jobrunner.moc"
