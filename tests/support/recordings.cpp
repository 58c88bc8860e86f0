/*
 * Makes sound files for tests and the list of notes to hold them against. One route renders a song
 * program to samples, harms them and writes them with libsndfile; the other writes a melody as raw
 * MIDI bytes and has the fluidsynth command turn it into a WAV. The sample renderer and the note
 * list set the same start and stop options, so both describe the same playing of a program.
 */
#include "recordings.h"

#include "common/fileio.h"
#include "zzt/music/analysis.h"
#include "zzt/music/songstream.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace cbx::test {

std::vector<float> renderProgram(const std::vector<std::string> &program, int start) {
    music::SimOptions options;
    options.start = start;
    options.stopAtRestart = true;
    music::SongStream stream(program, options);
    std::vector<std::int16_t> pcm;
    while (!stream.ended()) stream.read(pcm, 1 << 15);
    std::vector<float> out(pcm.size());
    for (std::size_t i = 0; i < pcm.size(); ++i) out[i] = static_cast<float>(pcm[i]) / 32768.0f;
    return out;
}

// Works in three passes: resampling, then offset and noise, then clicks. The order matters, as
// clicks overwrite finished samples and so stay at exactly 0.9 or -0.9. Values may pass full scale
// here; writeRecording() clamps them.
std::vector<float> harmed(const std::vector<float> &in, const Harm &h) {
    // Resampled by linear interpolation, the rate and the speed at once; to a lower rate
    // each sample is the mean of the span it stands for, as a recorder filters.
    const double stepIn = 44100.0 / h.rate * h.speed;
    const auto cutSamples = static_cast<std::size_t>(h.cut * 44100);
    // The lead is counted at the output rate, while the cut above is counted in input samples at
    // 44,100 Hz.
    std::vector<float> out(static_cast<std::size_t>(h.lead * h.rate), 0.0f);
    // At 22,050 Hz the step is 2 and two points are averaged. The 1.2 threshold leaves a small
    // speed error, such as a step of 1.005, to plain interpolation.
    const int span = stepIn > 1.2 ? static_cast<int>(std::ceil(stepIn)) : 1;
    // The margin of span + 1 keeps in[i + 1] inside the input; an input too short, or cut away
    // wholly, adds nothing after the lead.
    for (double p = static_cast<double>(cutSamples); p + span + 1 < static_cast<double>(in.size()); p += stepIn) {
        double sum = 0;
        for (int k = 0; k < span; ++k) {
            // Centres the points on p: with a span of 2 and p = 10 they are 9.5 and 10.5.
            const double q = p + k - (span - 1) / 2.0;
            const auto i = static_cast<std::size_t>(std::max(0.0, q));
            const double f = std::max(0.0, q) - static_cast<double>(i);
            sum += in[i] * (1 - f) + in[i + 1] * f;
        }
        out.push_back(static_cast<float>(sum / span));
    }
    std::mt19937 random(h.seed);
    // The distribution needs a deviation above zero, so 1 fills in when there is no noise; it is
    // then never drawn from.
    std::normal_distribution<double> gauss(0, h.noise > 0 ? h.noise : 1);
    for (float &x : out) x = static_cast<float>(x + h.offset + (h.noise > 0 ? gauss(random) : 0.0));
    // On an empty vector size() - 1 would wrap round to a huge index.
    std::uniform_int_distribution<std::size_t> where(0, out.empty() ? 0 : out.size() - 1);
    for (int c = 0; c < h.clicks && !out.empty(); ++c) out[where(random)] = (c % 2 ? -0.9f : 0.9f);
    return out;
}

Status writeRecording(const std::filesystem::path &path, const std::vector<float> &sound, int rate, int channels) {
    const std::string ext = path.extension().string();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    if (ext == ".flac")
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    else if (ext == ".ogg")
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    else if (ext == ".mp3")
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    else
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return Status::failure(std::string("cannot be written: ") + sf_strerror(nullptr));
    std::vector<float> frames;
    frames.reserve(sound.size() * static_cast<std::size_t>(channels));
    for (float x : sound)
        for (int c = 0; c < channels; ++c) frames.push_back(std::clamp(x, -1.0f, 1.0f));
    const sf_count_t want = static_cast<sf_count_t>(sound.size());
    // Counts frames, not single values: 1,000 samples on two channels are 2,000 floats but still
    // 1,000 here.
    const sf_count_t wrote = sf_writef_float(file, frames.data(), want);
    sf_close(file);
    if (wrote != want) return Status::failure("was cut short");
    return {};
}

Heard heard(const std::vector<std::string> &program, int start) {
    music::SimOptions options;
    options.start = start;
    options.stopAtRestart = true;
    const music::SongAnalysis a = music::analyzeSong(program, options);
    Heard out;
    auto add = [&](int what, long ticks) {
        if (ticks <= 0) return;
        // Two hits of the same drum stay two entries, while a held or repeated pitch grows the
        // last one.
        if (!out.empty() && out.back().first == what && what < 0xF0) {
            out.back().second += ticks;
            return;
        }
        out.emplace_back(what, ticks);
    };
    std::int64_t at = -1;
    for (const music::NoteEvent &n : a.notes) {
        const bool silent = n.note == 0 || (n.note < 0xF0 && n.frequency() == 0) || n.note == 0xF3;
        // Until something sounds, `at` stays -1 and silent events are skipped, so the list opens
        // with a sound.
        if (at < 0 && silent) continue;
        if (at >= 0 && n.tick > at) add(0, static_cast<long>(n.tick - at));
        at = n.tick + n.ticks;
        // A drum of 4 ticks becomes one tick of the drum and 3 of silence; for a drum of 1 tick,
        // add() drops the empty rest.
        if (n.note >= 0xF0 && !silent) {
            add(n.note, 1);
            add(0, n.ticks - 1);
        } else {
            add(silent ? 0 : n.note, n.ticks);
        }
    }
    while (!out.empty() && out.back().first == 0) out.pop_back();
    return out;
}

namespace {
// Highest byte first, as MIDI files store numbers: 480 in two bytes is 01 E0.
void put(std::string &bytes, std::uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}
// Seven bits a byte, with the top bit set on all but the last. The groups come out lowest first,
// hence the reversal: 480 becomes 83 60, and 0 is a single zero byte.
void putVariable(std::string &bytes, std::uint32_t value) {
    std::string reversed(1, static_cast<char>(value & 0x7F));
    while (value >>= 7) reversed += static_cast<char>(0x80 | (value & 0x7F));
    bytes.append(reversed.rbegin(), reversed.rend());
}
} // namespace

Status writeMelody(const std::filesystem::path &path, const std::vector<Tone> &tones, int program,
                   int microsPerQuarter) {
    constexpr int kPpqn = 480;
    std::string track;
    putVariable(track, 0), track += "\xFF\x51\x03", put(track, static_cast<std::uint32_t>(microsPerQuarter), 3);
    putVariable(track, 0), track += static_cast<char>(0xC0), track += static_cast<char>(program);
    std::uint32_t wait = 0;
    for (const Tone &t : tones) {
        const auto length = static_cast<std::uint32_t>(std::lround(t.quarters * kPpqn));
        if (t.key == 0) {
            // Rests add up here and become the delta time of the next note's on, or of the end of
            // the track when no note follows.
            wait += length;
            continue;
        }
        putVariable(track, wait), track += static_cast<char>(0x90), track += static_cast<char>(t.key), track += '\x64';
        putVariable(track, length), track += static_cast<char>(0x80), track += static_cast<char>(t.key),
            track += '\x40';
        wait = 0;
    }
    putVariable(track, wait), track += "\xFF\x2F";
    // Added as a character, because a zero inside the literal above would end the string there.
    track += '\0';
    std::string file = "MThd";
    put(file, 6, 4), put(file, 0, 2), put(file, 1, 2), put(file, kPpqn, 2);
    file += "MTrk";
    // The chunk states its length before its data, which is why the track is built first in a
    // string of its own.
    put(file, static_cast<std::uint32_t>(track.size()), 4);
    file += track;
    return writeFileTruncated(path, file);
}

std::filesystem::path soundFont() { return "/usr/share/sounds/sf2/FluidR3_GM.sf2"; }

bool renderWithFluidSynth(const std::filesystem::path &midi, const std::filesystem::path &wav, std::string &why) {
    if (std::system("command -v fluidsynth >/dev/null 2>&1") != 0) {
        why = "fluidsynth is not installed";
        return false;
    }
    if (!std::filesystem::exists(soundFont())) {
        why = "the General MIDI sound font (fluid-soundfont-gm) is not installed";
        return false;
    }
    const std::string command = "fluidsynth -ni -q -r 44100 -F '" + wav.string() + "' '" + soundFont().string() +
                                "' '" + midi.string() + "' >/dev/null 2>&1";
    // The command's output is thrown away, so success is judged by the exit status and by the WAV
    // being there.
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(wav)) {
        why = "fluidsynth failed to render " + midi.string();
        return false;
    }
    return true;
}

} // namespace cbx::test
