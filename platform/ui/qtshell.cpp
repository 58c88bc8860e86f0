/*
 * Opens documents and starts programs by way of Qt, with paths and arguments converted by
 * toQtPath. On Unix systems other than Apple's, open() runs xdg-open without waiting, and the
 * handlers connected to that process report a failure later through openFailed_. Elsewhere
 * QDesktopServices answers at once. start() hands its QProcess to a QtProcess, which the caller
 * owns and may wait on, while startDetached() keeps no hold on the program.
 */
#include "platform/ui/qtshell.h"

#include "common/ui/qtcodec.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace cbx {

namespace {
QStringList toArgs(const std::vector<std::string> &args) {
    QStringList list;
    for (const auto &a : args) list << toQtPath(a);
    return list;
}

class QtProcess : public Process {
public:
    explicit QtProcess(std::unique_ptr<QProcess> p) : process_(std::move(p)) {}
    // A program still running when nobody waits for it any longer is stopped with it
    // (QProcess ends its program on destruction).
    ~QtProcess() override = default;
    bool waitForFinished(int msecs) override {
        // Asked first because QProcess::waitForFinished returns false for a program that has
        // already ended.
        if (process_->state() == QProcess::NotRunning) return true;
        return process_->waitForFinished(msecs);
    }
    int exitCode() const override {
        if (process_->state() != QProcess::NotRunning) return -1;
        if (process_->exitStatus() != QProcess::NormalExit) return -1;
        return process_->exitCode();
    }

private:
    std::unique_ptr<QProcess> process_;
};
} // namespace

bool QtShell::open(const std::string &documentOrAddress) {
    // A document's path and an address are both in the system's encoding.
    const QString target = toQtPath(documentOrAddress);
    // An address must stay as it is; a path is made absolute below. "mailto:" is tested on its own
    // because it has no "://".
    const bool isAddress = target.contains(QLatin1String("://")) || target.startsWith(QLatin1String("mailto:"));
#if defined(__unix__) && !defined(__APPLE__)
    // Qt hands the document to xdg-open and forgets it, so a system without a viewer or a
    // browser would fail silently. Watch xdg-open's exit status instead.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return false;
    // Owned by openers_, so a process still running is destroyed with the shell whose openFailed_
    // its handlers use.
    auto *process = new QProcess(openers_.get());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    auto failed = [this, documentOrAddress] {
        if (openFailed_) openFailed_(documentOrAddress);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0) failed();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError e) {
        // Other errors are skipped here: a crash also emits finished, and would be reported twice.
        // After a failed start finished never comes, so this handler must report and clean up.
        if (e != QProcess::FailedToStart) return;
        failed();
        process->deleteLater();
    });
    process->start(opener, {isAddress ? target : QFileInfo(target).absoluteFilePath()});
    // True means only that xdg-open was found and asked to start.
    return true;
#else
    const QUrl url = isAddress ? QUrl(target) : QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    return QDesktopServices::openUrl(url);
#endif
}

bool QtShell::startDetached(const std::string &program, const std::vector<std::string> &args,
                            const std::string &workingDir) {
    return QProcess::startDetached(toQtPath(program), toArgs(args), toQtPath(workingDir));
}

std::unique_ptr<Process> QtShell::start(const std::string &program, const std::vector<std::string> &args,
                                        const std::string &workingDir) {
    auto p = std::make_unique<QProcess>();
    p->setWorkingDirectory(toQtPath(workingDir));
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(toQtPath(program), toArgs(args));
    // Waits at most 5000 ms, blocking the calling thread. On failure p is destroyed here, and with
    // it the process.
    if (!p->waitForStarted(5000)) return nullptr;
    return std::make_unique<QtProcess>(std::move(p));
}

} // namespace cbx
