// Decodes the input as a sound file (WAV, Ogg Vorbis, FLAC, MP3) the way a
// sound is played: from the start, then again from a seek into the middle.
// Damage must give an error code or fewer frames, never a crash.
#include "Platforms/FmodEx/Decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zobrel::FmodEx;

namespace {

// Enough for every frame of a short sound; longer ones are cut short.
constexpr std::int64_t MaxFrames = 1 << 16;
constexpr std::int64_t ChunkFrames = 1024;

std::int64_t DecodeAll(Decoder& decoder)
{
    std::vector<std::int16_t> pcm(std::size_t(ChunkFrames) * std::size_t(decoder.Channels()));
    std::int64_t total = 0;
    while (total < MaxFrames) {
        const std::int64_t got = decoder.Read(pcm.data(), ChunkFrames);
        if (got < 0 || got > ChunkFrames)
            std::abort();
        if (got == 0)
            break;
        total += got;
    }
    decoder.Failure();
    return total;
}

} // namespace

// libsndfile leaks the Vorbis stream information of an Ogg file it then
// refuses; that memory is the library's, not the decoder's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:vorbis_info_init\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = [] {
        std::atexit([] { std::remove(("/tmp/vandril-fuzz-sound-" + std::to_string(getpid())).c_str()); });
        return "/tmp/vandril-fuzz-sound-" + std::to_string(getpid());
    }();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        std::abort();
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    std::unique_ptr<Decoder> decoder;
    if (Decoder::Open(FileSystem::OperatingSystemFiles(), path.c_str(), decoder) != FMOD_OK)
        return 0;
    if (decoder->Channels() < 1 || decoder->Channels() > 2 || decoder->Rate() <= 0)
        std::abort();
    const std::int64_t frames = DecodeAll(*decoder);
    if (decoder->SeekToFrame(frames / 2))
        DecodeAll(*decoder);
    return 0;
}
