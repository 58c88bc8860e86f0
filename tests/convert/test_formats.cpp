// The table of formats: each row's extensions are recognised, what a row can write is
// written through its writer and read back through its reader, and the dialogs' filters
// and the command line's texts are made from the rows.

#include "convert/formats.h"
#include "fixtures.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace cbx;
namespace fs = std::filesystem;

namespace {
Song tune() {
    Song s;
    s.title = "A tune";
    s.author = "Me";
    s.lines = {"@Music", "#PLAY qc+d-e", "/i/i", "#PLAY ige"};
    s.currentLine = "#PLAY ";
    s.musicLoop = kTrue;
    return s;
}

WriteSettings settings() {
    WriteSettings w;
    w.objectName = "Music";
    w.boardTemplate = fs::path(CBX_APP_DIR) / "cbx.dat";
    return w;
}

// A fresh song to read into, as New makes it.
Song fresh() {
    Song s;
    s.lines = {"@Music"};
    return s;
}
} // namespace

TEST(Formats, EveryExtensionFindsItsRowAndNothingElseDoes) {
    std::set<std::string> seen;
    for (const Format &f : formats()) {
        ASSERT_FALSE(f.extensions.empty());
        EXPECT_TRUE(f.canRead() || f.canWrite()) << f.description;
        EXPECT_FALSE(f.description.empty());
        for (const std::string &e : f.extensions) {
            EXPECT_TRUE(seen.insert(e).second) << e << " is in two rows";
            EXPECT_EQ(kindOfPath("song" + e), f.kind) << e;
            std::string upper = e;
            for (char &c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            EXPECT_EQ(kindOfPath("/some/dir/SONG" + upper), f.kind) << upper;
        }
        EXPECT_EQ(formatOf(f.kind), &f);
    }
    for (const char *other : {"song", "song.dat", "song.cbx.bak", "cbx", ".mid.txt.x"})
        EXPECT_EQ(kindOfPath(other), FileKind::Unknown) << other;
    EXPECT_EQ(formatOfPath("tune.midi")->written(), ".mid");
    EXPECT_FALSE(canRead(FileKind::Unknown));
    EXPECT_FALSE(canWrite(FileKind::Unknown));
}

// Each row that writes, through its writer, then each of them that reads, through its reader:
// the song comes back (the engine's formats by their notes).
TEST(Formats, WhatARowWritesItsReaderReadsBack) {
    test::TempDir dir;
    const Song song = tune();
    int painted = 0;
    WriteSettings w = settings();
    w.pictureStart = 42;
    w.paintPicture = [&](const Song &s, int start, const fs::path &out) {
        ++painted;
        EXPECT_EQ(s, song);
        EXPECT_EQ(start, 42);
        std::ofstream(out) << "picture";
        return Status{};
    };
    for (const Format &f : formats()) {
        if (!f.canWrite()) continue;
        SCOPED_TRACE(f.description);
        const fs::path out = dir / ("song" + f.written());
        const ConvertResult written = f.write(song, out, w);
        ASSERT_TRUE(written.ok()) << written.message();
        ASSERT_TRUE(fs::exists(out));
        // writeFrom goes by the extension to the same row.
        const fs::path again = dir / ("again" + f.written());
        ASSERT_TRUE(writeFrom(song, again, w).ok());
        if (f.kind != FileKind::Zzm) { // ZZM carries the time of writing
            EXPECT_EQ(test::readBytes(out), test::readBytes(again));
        }
        if (!f.canRead()) continue;
        Song back = fresh();
        const ConvertResult read = f.read(back, out, {});
        ASSERT_TRUE(read.ok()) << read.message();
        if (f.kind == FileKind::Mid || f.kind == FileKind::Zzm || isRecording(f.kind)) {
            // Re-timed: the notes are the MIDI, ZZM and recording tests' business.
            EXPECT_GT(back.lines.size(), 1u);
        } else {
            EXPECT_EQ(back.lines, song.lines);
            EXPECT_EQ(back.title, song.title);
            EXPECT_EQ(back.author, song.author);
            EXPECT_EQ(back.musicLoop, song.musicLoop);
        }
    }
    EXPECT_EQ(painted, 2);
}

TEST(Formats, WhatNoRowDoesFailsWithTheRowsNamed) {
    test::TempDir dir;
    Song song = fresh();
    std::ofstream(dir / "a.png") << "PNG";
    const ConvertResult read = readInto(song, dir / "a.png", {});
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.message(),
              "is of a kind that cannot be read (use .cbx, .txt, .brd, .zzt, .mid, .zzm, .wav, .flac, .ogg or .mp3)");
    EXPECT_EQ(song, fresh());

    const ConvertResult world = writeFrom(tune(), dir / "out.zzt", settings());
    ASSERT_FALSE(world.ok());
    EXPECT_EQ(world.message(), "is of a kind that cannot be written (use .cbx, .txt, .brd, .mid, .zzm, .wav or .png)");
    EXPECT_FALSE(fs::exists(dir / "out.zzt"));
    // Without the toolkit's painter no picture is written.
    const ConvertResult picture = writeFrom(tune(), dir / "out.png", settings());
    ASSERT_FALSE(picture.ok());
    EXPECT_FALSE(fs::exists(dir / "out.png"));
}

// The texts the user sees, made from the rows: the dialogs' filters, --help's line, the
// command line's lists.
TEST(Formats, FiltersAndTextsComeFromTheRows) {
    struct Row {
        FileKind kind;
        const char *open, *openPattern, *save;
    };
    const Row rows[] = {
        {FileKind::Cbx, "Cantobox files (*.cbx) ", "*.cbx", "Cantobox files (*.cbx) "},
        {FileKind::Txt, "text files (*.txt) ", "*.txt", "text files (*.txt) "},
        {FileKind::Brd, "ZZT board files (*.brd) ", "*.brd", "ZZT board files (*.brd) "},
        {FileKind::Zzt, "ZZT worlds (*.zzt) ", "*.zzt", "ZZT worlds (*.zzt) "},
        {FileKind::Mid, "MIDI files (*.mid *.midi) ", "*.mid *.midi", "MIDI files (*.mid) "},
        {FileKind::Zzm, "ZZM song collections (*.zzm) ", "*.zzm", "ZZM song collections (*.zzm) "},
        {FileKind::Wav, "WAV files (*.wav) ", "*.wav", "WAV files (*.wav) "},
        {FileKind::Flac, "FLAC recordings (*.flac) ", "*.flac", "FLAC recordings (*.flac) "},
        {FileKind::Ogg, "Ogg recordings (*.ogg *.oga) ", "*.ogg *.oga", "Ogg recordings (*.ogg) "},
        {FileKind::Mp3, "MP3 recordings (*.mp3) ", "*.mp3", "MP3 recordings (*.mp3) "},
        {FileKind::Png, "PNG pictures (*.png) ", "*.png", "PNG pictures (*.png) "},
    };
    ASSERT_EQ(std::size(rows), formats().size());
    for (const Row &r : rows) {
        EXPECT_EQ(openFilter(r.kind).description, r.open);
        EXPECT_EQ(openFilter(r.kind).pattern, r.openPattern);
        EXPECT_EQ(saveFilter(r.kind).description, r.save);
        EXPECT_EQ(saveFilter(r.kind).pattern, "*" + formatOf(r.kind)->written());
    }
    const FileFilter zzt = openFilter("ZZT worlds, boards and programs", {FileKind::Zzt, FileKind::Brd, FileKind::Txt});
    EXPECT_EQ(zzt.description, "ZZT worlds, boards and programs (*.zzt *.brd *.txt) ");
    EXPECT_EQ(zzt.pattern, "*.zzt *.brd *.txt");

    EXPECT_EQ(formatsHelpLine(), "in  .cbx .txt .brd .zzt .mid .zzm .wav .flac .ogg .mp3    out  .cbx .txt .brd .mid "
                                 ".zzm .wav .png");
    EXPECT_EQ(readableExtensions(FileKind::Zzt), ".cbx, .txt, .brd, .mid, .zzm, .wav, .flac, .ogg or .mp3");
    EXPECT_EQ(listedFormats(), "a board (.brd), a world (.zzt), a MIDI file (.mid) or a ZZM collection (.zzm)");
}
