#pragma once
#include "platform/shell.h"

#include <QObject>

#include <functional>
#include <memory>

namespace cbx {

// Documents and addresses go to the desktop's opener (xdg-open on Linux, the shell's
// default action on Windows); programs are started with QProcess.
class QtShell : public Shell {
public:
    // On Linux open() returns once xdg-open has started; whether it found a program to
    // show the document is known only when it ends. `openFailed` then hears of a document
    // that nothing could show (it runs on the user-interface thread).
    using OpenFailed = std::function<void(const std::string &documentOrAddress)>;
    explicit QtShell(OpenFailed openFailed = {})
        : openFailed_(std::move(openFailed)), openers_(std::make_unique<QObject>()) {}

    bool open(const std::string &documentOrAddress) override;
    bool startDetached(const std::string &program, const std::vector<std::string> &args,
                       const std::string &workingDir) override;
    std::unique_ptr<Process> start(const std::string &program, const std::vector<std::string> &args,
                                   const std::string &workingDir) override;

private:
    OpenFailed openFailed_;
    std::unique_ptr<QObject> openers_; // the running xdg-opens go with the shell
};

} // namespace cbx
