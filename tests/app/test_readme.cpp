// The README's copies of what the program says about itself: the command-line section is
// `cantobox --help` and the formats table is the table of formats. A failure prints the
// text the README should hold.

#include "app/commandline.h"
#include "convert/formats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace cbx {
namespace {

std::string readme() {
    std::ifstream in(std::string(CBX_SOURCE_DIR) + "/README.md", std::ios::binary);
    EXPECT_TRUE(in) << "cannot read README.md in " << CBX_SOURCE_DIR;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines after the first line that begins with `after`, up to the first that begins
// with `until` (not included); empty when `after` is missing.
std::string section(const std::string &text, const std::string &after, const std::string &until) {
    std::size_t start = text.find("\n" + after);
    if (start == std::string::npos) return {};
    start = text.find('\n', start + 1);
    if (start == std::string::npos) return {};
    const std::size_t end = text.find("\n" + until, start);
    return text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start);
}

TEST(Readme, CommandLineSectionIsTheHelpText) {
    const std::string commandLine = section(readme(), "## Converting on the command line", "## ");
    ASSERT_FALSE(commandLine.empty()) << "README.md has no section \"## Converting on the command line\"";
    EXPECT_EQ(section(commandLine, "```text", "```"), commandLineHelp())
        << "the ```text block of README.md's command-line section is not `cantobox --help`";
}

TEST(Readme, FormatsTableIsTheTableOfFormats) {
    std::string want = "| format | extensions | read | written | listed by `--list` |\n|---|---|---|---|---|\n";
    for (const Format &f : formats()) {
        std::string extensions;
        for (const std::string &e : f.extensions) extensions += (extensions.empty() ? "`" : " `") + e + "`";
        want += "| " + f.description + " | " + extensions + " | " + (f.canRead() ? "yes" : "") + " | " +
                (f.canWrite() ? "yes" : "") + " | " + (f.listed ? "yes" : "") + " |\n";
    }
    const std::string commandLine = section(readme(), "## Converting on the command line", "## ");
    const std::size_t table = commandLine.find("\n| format |");
    ASSERT_NE(table, std::string::npos) << "README.md's command-line section has no table of formats";
    const std::size_t end = commandLine.find("\n\n", table + 1);
    EXPECT_EQ(commandLine.substr(table + 1, end - table), want)
        << "the formats table of README.md is not the program's table of formats";
}

} // namespace
} // namespace cbx
