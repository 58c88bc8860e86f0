// Where the file dialogs open: the folder last used by any of them, a dialog's own last
// file while it lies there.

#include "platform/dialogfolders.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cbx;
namespace fs = std::filesystem;

// The steps share one DialogFolders and build on each other, so their order counts. A file chosen
// in CommonDialog1 sets the folder CommonDialog2 opens in, but is offered again only by
// CommonDialog1.
TEST(DialogFolders, OpenInTheFolderLastUsed) {
    struct Step {
        const char *what;
        std::function<void(DialogFolders &)> before;
        const char *dialog, *initialName;
        // The folder is expected empty when the selection carries its own: "/songs/old.cbx" comes
        // with "", while a bare "untitled.cbx" comes with "/songs" once that folder has been used.
        const char *folder, *selection; // what the dialog opens with
    };
    const Step steps[] = {
        {"first run: the dialog's own default", nullptr, "CommonDialog1", "", "", ""},
        {"a preset without folder, nothing used yet", nullptr, "CommonDialog1", "untitled.cbx", "", "untitled.cbx"},
        {"a preset with a folder opens there", nullptr, "CommonDialog1", "/songs/old.cbx", "", "/songs/old.cbx"},
        {"after a load, another dialog opens in that folder",
         [](DialogFolders &f) { f.chosen("CommonDialog1", "/songs/old.cbx"); }, "CommonDialog2", "", "/songs", ""},
        {"the loading dialog offers its own file again", nullptr, "CommonDialog1", "", "", "/songs/old.cbx"},
        {"a fresh name goes in the folder last used", nullptr, "CommonDialog1", "untitled.cbx", "/songs",
         "untitled.cbx"},
        {"back in the dialog's folder, its file again",
         [](DialogFolders &f) { f.chosen("CommonDialog3", "/songs/board.brd"); }, "CommonDialog1", "", "",
         "/songs/old.cbx"},
        {"the caller's preset goes before the dialog's own file", nullptr, "CommonDialog1", "/other/x.cbx", "",
         "/other/x.cbx"},
    };
    DialogFolders folders;
    for (const Step &s : steps) {
        // A step with nullptr holds an empty function, and calling that would throw.
        if (s.before) s.before(folders);
        const DialogFolders::Start start = folders.start(s.dialog, s.initialName);
        EXPECT_EQ(start.folder, fs::path(s.folder)) << s.what;
        EXPECT_EQ(start.selection, fs::path(s.selection)) << s.what;
    }
}

TEST(DialogFolders, SaysWhenTheFolderChanged) {
    // The folder read back from the last run counts as used.
    DialogFolders folders("/songs");
    EXPECT_EQ(folders.start("CommonDialog2", "").folder, fs::path("/songs"));
    // The result tells whether the folder differs from the last one, not whether the file does:
    // a.cbx lies in the "/songs" given at construction, so false; b.cbx moves to "/other", so
    // true.
    EXPECT_FALSE(folders.chosen("CommonDialog1", "/songs/a.cbx"));
    EXPECT_TRUE(folders.chosen("CommonDialog1", "/other/b.cbx"));
    EXPECT_EQ(folders.lastFolder(), fs::path("/other"));
}
