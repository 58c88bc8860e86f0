// The piano roll in the help texts: the readme and the help page name every key and colour
// the roll has, from the same lists as Help > Keyboard and the roll's own legend.
#include "roll/rollhelp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace cbx::roll;

namespace {
// A file that cannot be opened gives an empty string and no error, which is why the test asserts
// that both texts have content before it searches them.
std::string readAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Escapes one character at a time, so the ampersand of an "&lt;" just written is not escaped
// again.
std::string html(std::string text) {
    std::string out;
    for (char c : text) out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    return out;
}
} // namespace

TEST(RollHelp, TheReadmeAndTheHelpPageTellTheRoll) {
    const std::string readme = readAll(std::string(CBX_SOURCE_DIR) + "/data/help/readme.txt.in");
    const std::string page = readAll(std::string(CBX_APP_DIR) + "/help/help.html");
    ASSERT_FALSE(readme.empty());
    ASSERT_FALSE(page.empty());
    for (const std::string &line : rollKeyBindings()) {
        EXPECT_NE(readme.find("  " + line + "\n"), std::string::npos) << line;
        // The keys end at the first two spaces in a row. A line that starts with two spaces gives
        // empty keys and is looked up in the readme alone.
        const std::string keys = line.substr(0, line.find("  "));
        if (!keys.empty()) {
            EXPECT_NE(page.find("<kbd>" + html(keys) + "</kbd>"), std::string::npos) << keys;
        }
    }
    // The loop above only holds the texts to the list. A key absent from the list would pass
    // there, so these are looked for in the list itself.
    for (const char *key : {"Alt+T", "Alt+.", "Delete", "Ctrl+C", "Ctrl+V", "Ctrl+0", "Ctrl+=", "Ctrl+-"}) {
        bool listed = false;
        for (const std::string &line : rollKeyBindings()) listed = listed || line.find(key) != std::string::npos;
        EXPECT_TRUE(listed) << key;
    }
    for (const LegendEntry &e : rollLegend()) {
        EXPECT_NE(readme.find(std::string("  ") + e.name + " "), std::string::npos) << e.name;
        EXPECT_NE(page.find(html(e.meaning)), std::string::npos) << e.name;
    }
    for (const char *mark : {"@ROLL_KEYS@", "@ROLL_LEGEND@"}) EXPECT_EQ(page.find(mark), std::string::npos) << mark;
}
