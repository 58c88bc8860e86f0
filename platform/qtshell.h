#pragma once
#include "platform/shell.h"

namespace cbx {

// Documents and addresses go to the desktop's opener (xdg-open on Linux, the shell's
// default action on Windows); programs are started with QProcess.
class QtShell : public Shell {
public:
    bool open(const std::string &documentOrAddress) override;
    bool startDetached(const std::string &program, const std::vector<std::string> &args,
                       const std::string &workingDir) override;
    std::unique_ptr<Process> start(const std::string &program,
                                   const std::vector<std::string> &args,
                                   const std::string &workingDir) override;
};

} // namespace cbx
