#pragma once
// The window's job runner: the work on a thread of its own; a progress bar with Cancel
// shown only once the work has taken half a second; meanwhile the windows take no input
// (keys, clicks, shortcuts, drops), so nothing changes the song under the job.

#include "platform/jobs.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <chrono>

class QThread;

namespace cbx {

class QtJobRunner : public QObject, public JobRunner {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kShowAfter{500};

    explicit QtJobRunner(QObject *parent = nullptr);
    // Stops a job still running and waits for it; its `finished` is not called then.
    ~QtJobRunner() override;

    bool start(const std::string &title, Work work, Finished finished) override;
    bool busy() const override { return thread_ != nullptr; }
    void cancelAndWait() override;

    // The progress bar while it shows, else null.
    QProgressDialog *progressDialog() const { return dialog_; }

signals:
    // After each job's `finished` has run.
    void jobEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();
    void finish();
    void stopThread();

    QThread *thread_ = nullptr;
    unsigned long long serial_ = 0; // of the job running or last run
    std::atomic<bool> cancel_{false};
    std::atomic<int> permille_{0};
    JobEnd end_;
    Finished finished_;
    QString title_;
    QTimer poll_;
    QElapsedTimer since_;
    QPointer<QProgressDialog> dialog_;
};

} // namespace cbx
