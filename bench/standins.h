#pragma once
// What the window benchmarks share: platform services that do nothing, and percentiles.

#include "platform/dialogs.h"
#include "platform/shell.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cbx::bench {

class NoShell : public Shell {
public:
    bool open(const std::string &) override { return true; }
    bool startDetached(const std::string &, const std::vector<std::string> &, const std::string &) override { return true; }
    std::unique_ptr<Process> start(const std::string &, const std::vector<std::string> &, const std::string &) override { return nullptr; }
};

class NoDialogs : public Dialogs {
public:
    std::optional<std::string> chooseFile(const FileDialogRequest &) override { return std::nullopt; }
    int question(const std::string &, const std::string &) override { return 1; }
    void message(const std::string &, const std::string &) override {}
};

// The value at fraction p (0 to 1) of the sorted samples, nearest rank.
inline double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

} // namespace cbx::bench
