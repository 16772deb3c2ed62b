/*
 * Creates sounds from decoded files: a stream keeps its decoder and the announced frame count,
 * while a sample is decoded in chunks into one OpenAL buffer whose size is added to the audio
 * memory totals and subtracted again on destruction.
 */
#include "Platforms/FmodEx/Sound.h"

#include "Platforms/FmodEx/MemoryStats.h"
#include "Platforms/FmodEx/System.h"

#include <limits>
#include <vector>

namespace Zobrel::FmodEx {

namespace {

constexpr std::int64_t DECODE_CHUNK_FRAMES = 65536;

// OpenAL sizes buffers with a signed 32-bit byte count.
constexpr std::int64_t MAX_SAMPLE_BYTES = std::numeric_limits<ALsizei>::max();

} // namespace

FMOD_RESULT Sound::Create(System& owner, const FileSystem& fileSystem, const char* name, FMOD_MODE mode,
    std::unique_ptr<Sound>& sound)
{
    std::unique_ptr<Decoder> decoder;
    FMOD_RESULT result = Decoder::Open(fileSystem, name, decoder);
    if (result != FMOD_OK)
        return result;
    std::unique_ptr<Sound> created(new Sound(owner, mode, decoder->Channels(), decoder->Rate()));
    if (mode & FMOD_CREATESTREAM) {
        // An announced length below zero becomes 0.
        created->frames_ = std::max<std::int64_t>(decoder->AnnouncedFrames(), 0);
        created->decoder_ = std::move(decoder);
    } else if ((result = created->LoadSample(*decoder)) != FMOD_OK) {
        // The half-made sound is destroyed here; sampleBuffer_ is still 0 then, so the destructor
        // frees nothing.
        return result;
    }
    sound = std::move(created);
    return FMOD_OK;
}

Sound::Sound(System& owner, FMOD_MODE mode, int channels, int rate)
    : owner_(owner)
    , mode_(mode)
    , channels_(channels)
    , rate_(rate)
{
}

Sound::~Sound()
{
    if (sampleBuffer_) {
        alDeleteBuffers(1, &sampleBuffer_);
        Detail::AddAudioBytes(-sampleBytes_);
    }
}

FMOD_RESULT Sound::LoadSample(Decoder& decoder)
{
    // Grows with what decoding finds, not with what a header claims.
    std::vector<std::int16_t> pcm;
    for (;;) {
        std::size_t used = pcm.size();
        // Checked before each growth: a stereo chunk adds 131,072 samples or 262,144 bytes, and
        // going past the largest ALsizei fails with FMOD_ERR_FORMAT.
        if (static_cast<std::int64_t>(used + DECODE_CHUNK_FRAMES * channels_) * 2 > MAX_SAMPLE_BYTES)
            return FMOD_ERR_FORMAT;
        pcm.resize(used + DECODE_CHUNK_FRAMES * channels_);
        std::int64_t got = decoder.Read(pcm.data() + used, DECODE_CHUNK_FRAMES);
        pcm.resize(used + static_cast<std::size_t>(got) * channels_);
        // A short read ends the decoding; Failure then tells a decoder error apart from the end.
        if (got < DECODE_CHUNK_FRAMES)
            break;
    }
    if (decoder.Failure() != FMOD_OK)
        return decoder.Failure();
    frames_ = static_cast<std::int64_t>(pcm.size()) / channels_;
    // A silent output only keeps the time the sample takes.
    if (owner_.GetOutput().IsSilent())
        return FMOD_OK;
    sampleBytes_ = static_cast<std::int64_t>(pcm.size() * sizeof(std::int16_t));
    alGenBuffers(1, &sampleBuffer_);
    alBufferData(sampleBuffer_, Format(), pcm.data(), static_cast<ALsizei>(sampleBytes_), rate_);
    Detail::AddAudioBytes(sampleBytes_);
    return FMOD_OK;
}

// Truncates: 66,150 frames at 44,100 Hz give 1500 ms, and 100 frames give 2 ms.
std::uint32_t Sound::LengthMilliseconds() const { return static_cast<std::uint32_t>(frames_ * 1000 / rate_); }

} // namespace Zobrel::FmodEx
