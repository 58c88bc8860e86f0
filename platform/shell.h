#pragma once
#include <memory>
#include <string>
#include <vector>

namespace cbx {

// A program started by the shell that its starter may wait for.
class Process {
public:
    virtual ~Process() = default;
    // True once the program has ended (waits at most `msecs`; 0 only looks).
    virtual bool waitForFinished(int msecs) = 0;
    // Exit code of an ended program; -1 when it crashed or has not ended.
    virtual int exitCode() const = 0;
};

// What the user is told when a document cannot be shown: where it is, so that it can be
// opened by hand. The title of such messages is kAppName.
inline constexpr const char *kAppName = "Cantobox";
std::string cannotOpenText(const std::string &document);
std::string documentMissingText(const std::string &document);

class Shell {
public:
    virtual ~Shell() = default;
    // Opens a document or an address with the user's associated program.
    virtual bool open(const std::string &documentOrAddress) = 0;
    // Starts a program in `workingDir` and does not wait for it.
    virtual bool startDetached(const std::string &program, const std::vector<std::string> &args,
                               const std::string &workingDir) = 0;
    // Starts a program in `workingDir`; nullptr when it could not start.
    virtual std::unique_ptr<Process> start(const std::string &program, const std::vector<std::string> &args,
                                           const std::string &workingDir) = 0;
};

} // namespace cbx
