// The built previewer program, run as the composer runs it: from the folder holding the
// preview file, with its relative name. The offline modes need no display and no sound.

#include "measure.h"

#include "zzt/music/pitch.h"
#include "zzt/music/wav.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;
using namespace cbx::music;

namespace {

// Drives the built previewer as a separate process and judges it by exit code, printed text and
// files left behind. Each test gets a fresh folder: writePreview puts a song there, run starts the
// program through the shell with that folder as its working directory, and outLines picks the
// event rows out of what was printed. run replaces out_ and err_ on each call, so checks on one
// run must come before the next.
class PreviewProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // A random folder name keeps test processes running at the same time out of each other's
        // files.
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("cbx-preview-" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error_code, a failed removal is ignored instead of throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void writePreview(const std::vector<std::string> &lines, const std::string &name = "preview.tmp") {
        // Binary mode writes the CR LF pairs exactly as given. The count comes first, then one
        // quoted line each; a quote inside a line is not escaped.
        std::ofstream out(dir_ / name, std::ios::binary);
        out << lines.size() << "\r\n";
        for (const std::string &l : lines) out << '"' << l << "\"\r\n";
    }

    // Runs the program without a display; returns its exit code, keeps its output.
    int run(const std::string &arguments) {
        const fs::path program = fs::path(CBX_APP_DIR) / "preview";
        // The paths are quoted for the shell but the arguments are not, so one string can carry
        // several options. The cd comes first, which puts out.txt and err.txt in the test's folder
        // too.
        const std::string command = "cd '" + dir_.string() +
                                    "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + program.string() +
                                    "' " + arguments + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        out_ = slurp(dir_ / "out.txt");
        err_ = slurp(dir_ / "err.txt");
        // std::system gives a wait status, which has to be unpacked. A shell that did not exit
        // normally becomes -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A file that cannot be opened reads as an empty string.
    static std::string slurp(const fs::path &p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::vector<std::string> outLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out_);
        // Rows starting with # are remarks about the whole song; leaving them out makes the first
        // event row index 0.
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] != '#') lines.push_back(l);
        return lines;
    }

    fs::path dir_;
    std::string out_, err_;
};

} // namespace

TEST_F(PreviewProgram, ReportsEventsAndDroppedStatements) {
    writePreview({"@Music", "#PLAY q c x", "#PLAY " + std::string(65, 'd'), "#PLAY " + std::string(65, 'e'),
                  "/i/i/i/i/i/i/i/i/i/i/i/i", "#PLAY 0"});
    ASSERT_EQ(run("--report preview.tmp"), 0) << err_;
    const std::vector<std::string> lines = outLines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "0\tdropped\t-\tline 4\t134 bytes waiting + 130 > 254");
    EXPECT_EQ(lines[1], "1\t256.05 Hz\t8\tline 2");
    EXPECT_EQ(lines[2], "9\trest\t8\tline 2");
    EXPECT_EQ(lines[3], "17\t287.03 Hz\t1\tline 3");
    // 65 one-tick D's end at tick 82; the last line joins them at tick 72 (after 12 idle
    // turns), in time.
    EXPECT_EQ(lines[lines.size() - 2], "82\tdrum 0\t1\tline 6");
    EXPECT_EQ(lines.back(), "83\tend");
}

TEST_F(PreviewProgram, WavHoldsTheNotesAtTheirPitchAndLength) {
    // The rests part the notes into three stretches of sound. The minus undoes the plus, so g is
    // back in c's octave.
    writePreview({"@Music", "#PLAY q c x h +e x i -g", "#restart"});
    ASSERT_EQ(run("--wav song.wav preview.tmp"), 0) << err_;
    const auto wav = readWav(dir_ / "song.wav");
    ASSERT_TRUE(wav) << wav.message();
    EXPECT_EQ(wav->sampleRate, 44100);
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->bitsPerSample, 16);
    // A looping song is rendered for one pass.
    EXPECT_NEAR(static_cast<double>(wav->samples.size()) / kSamplesPerTick, 1 + 8 + 8 + 16 + 16 + 4, 1.0);
    // The leading 1 in the length above is the tick before the first note, making 53 ticks in all.
    const auto segments = cbx::test::soundSegments(wav->samples);
    ASSERT_EQ(segments.size(), 3u);
    const std::pair<int, int> expected[] = {{0x30, 8}, {0x44, 16}, {0x37, 4}};
    for (std::size_t i = 0; i < 3; ++i) {
        const double hz = noteFrequency(expected[i].first);
        // Half a percent is far less than a semitone (about 6 percent), so a neighbouring note
        // would fail.
        EXPECT_NEAR(cbx::test::measureFrequency(wav->samples, segments[i]), hz, hz * 0.005);
        EXPECT_NEAR(segments[i].ticks(), expected[i].second, 1.0);
    }
}

TEST_F(PreviewProgram, MissingOrMalformedFilesAreReportedNotCrashed) {
    EXPECT_EQ(run("--report preview.tmp"), 1);
    EXPECT_NE(err_.find("preview.tmp"), std::string::npos);
    {
        // The inner block closes the file, so its bytes are written out before the program reads
        // it. The header promises four lines and only one follows.
        std::ofstream bad(dir_ / "preview.tmp", std::ios::binary);
        bad << "4\r\n\"@Music\"\r\n";
    }
    EXPECT_EQ(run("--wav out.wav preview.tmp"), 1);
    EXPECT_NE(err_.find("not a song preview"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "out.wav") && fs::file_size(dir_ / "out.wav") > 44);
    // Exit code 2 is for a wrong command line, 1 for a song that cannot be read or shown.
    EXPECT_EQ(run("--report"), 2);
    EXPECT_NE(err_.find("usage"), std::string::npos);
    // Asked for, the usage is an answer, not an error.
    for (const char *help : {"--help", "-h"}) {
        EXPECT_EQ(run(help), 0) << help;
        EXPECT_NE(out_.find("--start N"), std::string::npos) << help;
        EXPECT_EQ(err_, "") << help;
    }
    // The window needs a display: without one the program says so instead of aborting.
    writePreview({"@Music", "#PLAY c"});
    EXPECT_EQ(run("preview.tmp"), 1);
    EXPECT_NE(err_.find("--wav"), std::string::npos);
}

TEST_F(PreviewProgram, StartOfTheGameClockIsAChoiceAndTheReportLooksAtEveryStart) {
    // ZZT measured d 6, 6, 5, 18 and 12 ticks after c; the rule allows 6, 12 and 18.
    writePreview({"@Music", "#PLAY c", "#cycle 9", "/i", "#PLAY d", "/i", "#PLAY e"});
    ASSERT_EQ(run("--report preview.tmp"), 0) << err_;
    EXPECT_EQ(out_.rfind("# game clock started at 1 (the fixed default;", 0), 0u) << out_;
    // c lasts one tick: whatever the start, the queue runs dry before d and e.
    EXPECT_NE(out_.find("# line 5: silence before it (up to 17 ticks) in every start\n"), std::string::npos) << out_;
    EXPECT_TRUE(err_.empty()) << err_; // no sound system was asked for anything
    // Only note rows contain " Hz" before a tab, and stoll stops at the tab after the tick. The
    // lambda reads the latest run's output, so call it after each run.
    auto onsets = [this] {
        std::vector<std::int64_t> ticks;
        for (const std::string &l : outLines())
            if (l.find(" Hz\t") != std::string::npos) ticks.push_back(std::stoll(l));
        return ticks;
    };
    ASSERT_EQ(onsets().size(), 3u);
    EXPECT_EQ(onsets()[1] - onsets()[0], 18);
    // 0 and 99 are the ends of the accepted range; 100 is refused below.
    const std::pair<const char *, std::int64_t> byStart[] = {{"0", 18}, {"2", 12}, {"5", 6}, {"99", 18}};
    for (auto [start, onset] : byStart) {
        ASSERT_EQ(run(std::string("--report --start ") + start + " preview.tmp"), 0) << err_;
        EXPECT_NE(out_.find(std::string("# game clock started at ") + start + " (--start)\n"), std::string::npos)
            << out_;
        const std::vector<std::int64_t> ticks = onsets();
        ASSERT_EQ(ticks.size(), 3u) << start;
        EXPECT_EQ(ticks[1] - ticks[0], onset) << "start " << start;
    }
    ASSERT_EQ(run("--wav out.wav --start 5 preview.tmp"), 0) << err_;
    EXPECT_TRUE(err_.empty()) << err_;
    for (const char *bad : {"--start 100 --report preview.tmp", "--report --start x preview.tmp", "--report --start"}) {
        EXPECT_EQ(run(bad), 2) << bad;
        EXPECT_NE(err_.find("--start N"), std::string::npos) << bad;
    }
    // A line dropped only for some starts says how often.
    writePreview({"@Music", "#play " + std::string(60, 'c'), "#cycle 9", "/i", "#play " + std::string(75, 'd')});
    ASSERT_EQ(run("--report preview.tmp"), 0) << err_;
    EXPECT_NE(out_.find("# line 5: dropped in 33 of 100 starts\n"), std::string::npos) << out_;
}

TEST_F(PreviewProgram, WavNeverWritesOverTheSong) {
    writePreview({"@Music", "#PLAY q c"});
    // Comparing contents as well as the exit code catches a song that was emptied before the
    // refusal.
    const std::string before = slurp(dir_ / "preview.tmp");
    fs::create_symlink(dir_ / "preview.tmp", dir_ / "link.wav");
    // A hard link has a path of its own that resolves to nothing else, so comparing resolved paths
    // would not recognise it as the song.
    fs::create_hard_link(dir_ / "preview.tmp", dir_ / "hard.wav");
    for (const char *out : {"preview.tmp", "./preview.tmp", "link.wav", "hard.wav"}) {
        EXPECT_EQ(run(std::string("--wav ") + out + " preview.tmp"), 1) << out;
        EXPECT_NE(err_.find("is the song file"), std::string::npos) << err_;
        EXPECT_EQ(slurp(dir_ / "preview.tmp"), before) << out;
    }
    // A different name must still work, which shows that the refusals come from the target being
    // the song.
    EXPECT_EQ(run("--wav other.wav preview.tmp"), 0) << err_;
}

namespace {
// Starts `argv` with `env` added to this process's environment; the child's number, or -1.
pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env = {}) {
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> all(env);
    for (char **e = environ; *e; ++e) all.emplace_back(*e);
    std::vector<char *> envp;
    for (std::string &e : all) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) == 0 ? pid : -1;
}

// The child's exit status once it has ended within `seconds`; -1 for a signal (or no such
// child), -2 if still running.
int waitEnded(pid_t pid, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (ended < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    return -2;
}
} // namespace

// A previewer started by a composer closes when that composer ends, however it ended: here a
// real process stands for the composer, and the previewer's window runs offscreen.
TEST_F(PreviewProgram, TheWindowGoesWithTheComposerThatStartedIt) {
    writePreview({"@Music", "#PLAY q c d e f g a b"});
    const std::string program = (fs::path(CBX_APP_DIR) / "preview").string();
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy"};
    for (int signal : {SIGKILL, SIGTERM, SIGSEGV}) {
        const pid_t composer = spawn({"/bin/sleep", "600"});
        ASSERT_GT(composer, 0);
        const pid_t preview =
            spawn({program, "--composer", std::to_string(composer), (dir_ / "preview.tmp").string()}, env);
        ASSERT_GT(preview, 0);
        // It opened and stays while the composer runs.
        EXPECT_EQ(waitEnded(preview, 1.5), -2) << "signal " << signal;
        kill(composer, signal);
        // Unreaped, the composer is gone all the same; then the previewer ends by itself.
        if (const int ended = waitEnded(preview, 20); ended != -2) {
            EXPECT_EQ(ended, 0) << "signal " << signal;
        } else {
            ADD_FAILURE() << "the previewer stayed after its composer ended by signal " << signal;
            kill(preview, SIGKILL);
            waitEnded(preview, 5);
        }
        waitEnded(composer, 5);
    }
    // A composer gone before the previewer could open: no window at all.
    const pid_t gone = spawn({"/bin/true"});
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitEnded(gone, 10), 0);
    const pid_t preview = spawn({program, "--composer", std::to_string(gone), (dir_ / "preview.tmp").string()}, env);
    ASSERT_GT(preview, 0);
    const int ended = waitEnded(preview, 20);
    EXPECT_EQ(ended, 0);
    if (ended == -2) kill(preview, SIGKILL), waitEnded(preview, 5);
}
