// MIDI files that stop libsmf (an assert ends the whole program): the check before it, and
// the child process that loads a file first, refuse them with a message instead.

#include "common/fileio.h"
#include "convert/midicheck.h"
#include "convert/midifile.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace cbx;
namespace fs = std::filesystem;

namespace {
Bytes ourExport(const fs::path &dir) {
    const fs::path file = dir / "ours.mid";
    const Status written = writeMidiFile(file, 96, 500000, "Ours", {{0, 96, 0, 60, 100}, {96, 48, 9, 38, 127}}, 200);
    EXPECT_TRUE(written.ok()) << written.message();
    auto bytes = readFile(file, kMaxMidiBytes);
    return bytes ? *bytes : Bytes{};
}
} // namespace

TEST(MidiCheck, OurOwnFilesPassAndDamageIsNamed) {
    test::TempDir dir;
    const Bytes ours = ourExport(dir.path());
    EXPECT_TRUE(checkMidiStructure(ours).ok()) << checkMidiStructure(ours).message();
    struct Case {
        const char *name;
        std::size_t at;
        std::vector<std::uint8_t> put;
        const char *problem;
    };
    const Case cases[] = {
        {"header", 0, {'X'}, "no MIDI file header"},
        {"track chunk length", 18, {0xF3}, "a chunk runs past the end of the file"},
        {"format 1, two tracks said, one there", 9, {1, 0, 2}, "fewer tracks than the header says"},
        {"format 0 with two tracks", 11, {2}, "a format 0 file with more than one track"},
        {"SMPTE division", 12, {0xE7}, "a time division this program does not read"},
    };
    for (const Case &c : cases) {
        Bytes b = ours;
        std::copy(c.put.begin(), c.put.end(), b.begin() + static_cast<long>(c.at));
        EXPECT_EQ(checkMidiStructure(b).message(), c.problem) << c.name;
    }
    // Cut anywhere: refused, never read past the end.
    for (std::size_t cut = 0; cut < ours.size(); ++cut)
        EXPECT_FALSE(checkMidiStructure(Bytes(ours.begin(), ours.begin() + static_cast<long>(cut))).ok()) << cut;
}

// Every input that ever stopped the program through libsmf is refused with a message.
TEST(MidiCheck, FilesThatStoppedLibsmf) {
    int seen = 0;
    for (const auto &e : fs::directory_iterator(fs::path(CBX_FIXTURES_DIR) / "fuzz" / "midi")) {
        SCOPED_TRACE(e.path().string());
        const Result<MidiSong> read = readMidiFile(e.path());
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.message().rfind("not a readable MIDI file (", 0), 0u) << read.message();
        ++seen;
    }
    EXPECT_GE(seen, 8);
}
