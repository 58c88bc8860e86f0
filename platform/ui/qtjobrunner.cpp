#include "platform/ui/qtjobrunner.h"

#include "common/ui/qtcodec.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QWindow>

namespace cbx {

namespace {
// Input that could change something: refused while a job runs, except in its progress bar.
bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: return true;
    default: return false;
    }
}

constexpr int kPollMs = 50;
} // namespace

QtJobRunner::QtJobRunner(QObject *parent) : QObject(parent) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &QtJobRunner::tick);
}

QtJobRunner::~QtJobRunner() {
    finished_ = nullptr;
    stopThread();
    delete dialog_.data();
}

bool QtJobRunner::start(const std::string &title, Work work, Finished finished) {
    if (busy()) return false;
    cancel_ = false;
    permille_ = 0;
    end_ = {};
    finished_ = std::move(finished);
    title_ = toQt(title);
    JobControl control(
        [this](double done) {
            // Several threads may report: the bar only moves forward.
            const int value = static_cast<int>(done * 1000);
            int was = permille_.load();
            while (value > was && !permille_.compare_exchange_weak(was, value)) {}
        },
        &cancel_);
    thread_ = QThread::create([this, work = std::move(work), control] { end_ = runWork(work, control); });
    // A job stopped by cancelAndWait may still have its end queued: it must not end the next one.
    connect(
        thread_, &QThread::finished, this,
        [this, serial = ++serial_] {
            if (serial == serial_) finish();
        },
        Qt::QueuedConnection);
    qApp->installEventFilter(this);
    since_.start();
    poll_.start();
    thread_->start();
    return true;
}

void QtJobRunner::tick() {
    if (!busy()) return;
    if (!dialog_ && since_.elapsed() >= kShowAfter.count()) {
        dialog_ = new QProgressDialog(title_ + QStringLiteral("\u2026"), QStringLiteral("Cancel"), 0, 1000,
                                      QApplication::activeWindow());
        dialog_->setObjectName(QStringLiteral("jobprogress"));
        dialog_->setWindowTitle(title_);
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        connect(dialog_, &QProgressDialog::canceled, this, [this] {
            cancel_ = true;
            if (dialog_) {
                dialog_->setLabelText(QStringLiteral("Cancelling\u2026"));
                if (auto *button = dialog_->findChild<QPushButton *>()) button->setEnabled(false);
                dialog_->show(); // a click on Cancel hides it; it stays until the work has stopped
            }
        });
        dialog_->show();
    }
    if (dialog_) {
        const int value = permille_.load();
        // Until the work says how far it is, the bar only shows that it runs.
        if (value == 0)
            dialog_->setRange(0, 0);
        else {
            dialog_->setRange(0, 1000);
            dialog_->setValue(value);
        }
    }
}

void QtJobRunner::stopThread() {
    if (!thread_) return;
    cancel_ = true;
    thread_->wait();
    disconnect(thread_, nullptr, this, nullptr);
    delete thread_;
    thread_ = nullptr;
    poll_.stop();
    qApp->removeEventFilter(this);
}

void QtJobRunner::finish() {
    if (!thread_) return;
    stopThread();
    // Gone before `finished` asks or tells anything; deleted once the event loop is back.
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
    }
    dialog_ = nullptr;
    // A job whose work had ended before it saw the flag keeps its end.
    const JobEnd end = end_;
    Finished finished = std::move(finished_);
    finished_ = nullptr;
    if (finished) finished(end);
    emit jobEnded();
}

void QtJobRunner::cancelAndWait() {
    if (!thread_) return;
    cancel_ = true;
    finish();
}

bool QtJobRunner::eventFilter(QObject *watched, QEvent *event) {
    if (busy() && isInput(event->type())) {
        // Input reaches a native window first, then the widget under it.
        bool inProgress = false;
        if (auto *widget = qobject_cast<QWidget *>(watched))
            inProgress = dialog_ && (widget == dialog_ || dialog_->isAncestorOf(widget));
        else if (auto *window = qobject_cast<QWindow *>(watched))
            inProgress = dialog_ && dialog_->windowHandle() == window;
        if (!inProgress) return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace cbx
