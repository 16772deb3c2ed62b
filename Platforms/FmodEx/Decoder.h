#pragma once

#include "Platforms/FmodEx/CallbackFile.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>

namespace Zobrel::FmodEx {

// A sound file decoded to 16-bit PCM by libsndfile (WAV, Ogg Vorbis, FLAC,
// MP3), reading through a system's file access.
class Decoder {
public:
    // Mono and stereo files only.
    static FMOD_RESULT Open(
        const FileSystem& fileSystem, const char* name, std::unique_ptr<Decoder>& decoder);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    int Channels() const { return info_.channels; }
    int Rate() const { return info_.samplerate; }
    // As the file's header tells; decoding may find fewer.
    std::int64_t AnnouncedFrames() const { return info_.frames; }

    // Frames decoded into `pcm` (interleaved); fewer than asked at the end of
    // the data or on a failure, which Failure() then names.
    std::int64_t Read(std::int16_t* pcm, std::int64_t frames);
    bool SeekToFrame(std::int64_t frame);
    FMOD_RESULT Failure() const;

private:
    Decoder() = default;

    std::unique_ptr<CallbackFile> file_;
    SF_INFO info_ {};
    SNDFILE* sndFile_ = nullptr;
    bool decodeFailed_ = false;
};

} // namespace Zobrel::FmodEx
