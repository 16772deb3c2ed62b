// Sixteen channels playing, eight streamed Ogg Vorbis files and eight
// samples, rendered through the loopback device as a game would drive it:
// one library update per 60 Hz frame. One iteration is one second of audio,
// so the CPU time per iteration is the cost of a second of sound.

#include "Platforms/FmodEx/Fmod.h"
#include "Platforms/FmodEx/Loopback.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Samples per second for every file written; WriteTone also divides by it to turn a frame index
// into seconds.
constexpr int RATE = 44100;
// Library updates per iteration: 60 updates, each advancing the clock by a sixtieth of a second,
// make one second of audio.
constexpr int FRAMES_PER_SECOND = 60;
// Fixed iteration count for both benchmarks, so each covers 60 seconds of audio.
constexpr int SECONDS_OF_AUDIO = 60;

// Writes a sine tone of the given length through libsndfile in the given container format, and
// throws if the file cannot be opened for writing.
void WriteTone(const std::string& path, int format, int channels, int seconds, float frequency)
{
    SF_INFO info {};
    info.samplerate = RATE;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error("cannot write " + path);
    // Interleaved buffer with one float per channel per frame, e.g. 44100 × 7 × 2 = 617,400 floats
    // for a seven-second stereo tone.
    std::vector<float> samples(static_cast<std::size_t>(RATE * seconds * channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Integer division gives every channel of a frame the same phase: in stereo, samples 4 and
        // 5 both belong to frame 2.
        auto frame = static_cast<float>(i / static_cast<std::size_t>(channels));
        samples[i] = 0.2f * std::sin(2.0f * std::numbers::pi_v<float> * frequency * frame / RATE);
    }
    // Counts frames, not samples, so the channel count is not multiplied in here.
    sf_writef_float(file, samples.data(), RATE * seconds);
    sf_close(file);
}

class Folder {
public:
    // The process id in the name keeps concurrent runs from sharing a folder; the destructor
    // deletes the folder and everything written into it.
    Folder()
        : path_(std::filesystem::temp_directory_path() / ("vandril-sound-bench-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(path_);
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string MusicFile(const Folder& folder, int i)
{
    return folder / ("music" + std::to_string(i) + ".ogg");
}

std::string EffectFile(const Folder& folder, int i)
{
    return folder / ("effect" + std::to_string(i) + ".wav");
}

// Eight streamed stereo Ogg Vorbis files and eight mono WAV samples.
void WriteSoundFiles(const Folder& folder)
{
    for (int i = 0; i < 8; ++i) {
        // Music gets seven stereo seconds at 220, 250, … 430 Hz; effects get two mono seconds at
        // 440 to 790 Hz.
        WriteTone(MusicFile(folder, i), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 7, 220.0f + 30.0f * i);
        WriteTone(EffectFile(folder, i), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 2, 440.0f + 50.0f * i);
    }
}

void SixteenChannels(benchmark::State& state)
{
    std::int64_t now = 0;
    // The lambda reads now by reference, so the loopback device sees time advance only when the
    // loop below adds to it. The clock is cleared before now goes out of scope.
    Zobrel::FmodEx::SetLoopbackClock([&now] { return now; });
    Folder folder;
    WriteSoundFiles(folder);
    FMOD_SYSTEM* system = nullptr;
    FMOD_System_Create(&system);
    FMOD_System_SetOutput(system, FMOD_OUTPUTTYPE_NOSOUND);
    // Sixteen channels, one per file created below.
    if (FMOD_System_Init(system, 16, FMOD_INIT_NORMAL, nullptr) != FMOD_OK) {
        state.SkipWithError("no loopback device");
        return;
    }
    for (int i = 0; i < 8; ++i) {
        // Both files of pair i are opened, each with its own mode word, and played at once.
        for (const auto& [name, mode] : { std::pair { MusicFile(folder, i), 0x080000CAu },
                 std::pair { EffectFile(folder, i), 0x0800024Au } }) {
            FMOD_SOUND* sound = nullptr;
            FMOD_CHANNEL* channel = nullptr;
            FMOD_System_CreateSound(system, name.c_str(), mode, nullptr, &sound);
            FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, 0, &channel);
            // -1 repeats each sound indefinitely, so all sixteen channels stay busy however many
            // iterations run.
            FMOD_Channel_SetLoopCount(channel, -1);
        }
    }
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES_PER_SECOND; ++frame) {
            // 16,666,666 per frame after integer division; sixty frames add 999,999,960.
            now += 1'000'000'000 / FRAMES_PER_SECOND;
            FMOD_System_Update(system);
        }
    }
    // Released before folder's destructor runs at the end of the scope, so the files are removed
    // only after the library is done with them.
    FMOD_System_Release(system);
    Zobrel::FmodEx::SetLoopbackClock({});
    state.SetLabel("vs DecodeTheSameFiles");
}

// A second of each of the sixteen files decoded by libsndfile alone, looping
// as the channels do, without mixing or output, for comparison.
void DecodeTheSameFiles(benchmark::State& state)
{
    Folder folder;
    WriteSoundFiles(folder);
    std::vector<std::pair<SNDFILE*, SF_INFO>> files;
    for (int i = 0; i < 8; ++i)
        for (const std::string& name : { MusicFile(folder, i), EffectFile(folder, i) }) {
            SF_INFO info {};
            files.emplace_back(sf_open(name.c_str(), SFM_READ, &info), info);
        }
    // Room for one second of stereo frames; mono reads use half of it.
    std::vector<short> pcm(static_cast<std::size_t>(RATE) * 2);
    for (auto _ : state) {
        for (auto& [file, info] : files) {
            // One second of frames is read from each file per iteration.
            sf_count_t left = RATE;
            while (left > 0) {
                const sf_count_t got = sf_readf_short(file, pcm.data(), left);
                left -= got;
                // At end of file the read returns 0 and the file is rewound. A two-second effect
                // rewinds at the start of the third, fifth, … iteration, and a seven-second music
                // file at the eighth, fifteenth, ….
                if (got == 0)
                    sf_seek(file, 0, SEEK_SET);
            }
        }
        // Keeps the decoded buffer observable so the reads are not optimised away.
        benchmark::DoNotOptimize(pcm.data());
    }
    for (auto& [file, info] : files)
        sf_close(file);
}

} // namespace

BENCHMARK(SixteenChannels)->Iterations(SECONDS_OF_AUDIO)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeTheSameFiles)->Iterations(SECONDS_OF_AUDIO)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
