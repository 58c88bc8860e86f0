// The file a save writes: the extension added when the typed name has none, and an
// existing file replaced only after the user said so.

#include "platform/savetarget.h"
#include "fakes.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace cbx;

TEST(SaveTarget, ExtensionOnlyWhenTheNameHasNone) {
    struct Case {
        const char *typed, *expected;
    };
    const Case cases[] = {
        {"/songs/tune", "/songs/tune.cbx"},
        {"/songs/tune.cbx", "/songs/tune.cbx"},
        {"/songs/TUNE.CBX", "/songs/TUNE.CBX"},
        {"/songs/tune.txt", "/songs/tune.txt"},   // the user's own choice of extension
        {"/my.songs/tune", "/my.songs/tune.cbx"}, // a dot in a folder's name is no extension
        {"/songs/.tune", "/songs/.tune.cbx"},     // a hidden name has no extension yet
        {"tune", "tune.cbx"},
        {"/songs/", "/songs/"},
    };
    for (const Case &c : cases) EXPECT_EQ(withDefaultExtension(c.typed, ".cbx"), c.expected) << c.typed;
}

TEST(SaveTarget, AsksBeforeReplacing) {
    test::TempDir dir;
    std::ofstream(dir / "old.txt") << "old";
    const FileDialogRequest request{"CommonDialog2", true, "Save as text file", "", "*.txt", ""};
    struct Case {
        const char *what;
        std::optional<std::string> typed;
        std::deque<int> answers;
        std::optional<std::string> expected;
        std::size_t questions;
    };
    const std::string fresh = (dir / "new").string(), old = (dir / "old").string();
    const Case cases[] = {
        {"dialog cancelled", std::nullopt, {}, std::nullopt, 0},
        {"a new name, extension added", fresh, {}, fresh + ".txt", 0},
        {"an existing file, OK replaces", old, {1}, old + ".txt", 1},
        {"an existing file, Cancel keeps it", old, {2}, std::nullopt, 1},
    };
    for (const Case &c : cases) {
        test::FakeDialogs dialogs;
        dialogs.files = {c.typed};
        dialogs.answers = c.answers;
        EXPECT_EQ(chooseSaveTarget(dialogs, request, ".txt"), c.expected) << c.what;
        ASSERT_EQ(dialogs.questions.size(), c.questions) << c.what;
        if (c.questions) {
            EXPECT_EQ(dialogs.questions[0].title, "Save as text file");
            EXPECT_EQ(dialogs.questions[0].text, replaceQuestionText(old + ".txt"));
        }
    }
}
