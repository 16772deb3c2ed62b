#pragma once

#include "Platforms/FmodEx/Decoder.h"
#include "Platforms/FmodEx/OpenAl.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zobrel::FmodEx {

class Channel;
class System;

// A sound file made playable: a sample decoded whole into one OpenAL
// buffer (none on a silent output), or a stream decoded piece by piece while
// it plays. A stream has one decoder and so plays on one channel at a time.
class Sound {
public:
    // The output's context must be current.
    static FMOD_RESULT Create(System& owner, const FileSystem& fileSystem, const char* name, FMOD_MODE mode,
        std::unique_ptr<Sound>& sound);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    System& OwnerSystem() const { return owner_; }
    FMOD_MODE Mode() const { return mode_; }
    bool IsStream() const { return decoder_ != nullptr; }
    bool Loops() const { return (mode_ & FMOD_LOOP_NORMAL) != 0; }
    int Channels() const { return channels_; }
    int Rate() const { return rate_; }
    ALenum Format() const { return channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }
    std::int64_t Frames() const { return frames_; }
    std::uint32_t LengthMilliseconds() const;

    ALuint SampleBuffer() const { return sampleBuffer_; }
    Decoder& StreamDecoder() { return *decoder_; }

    // The channel that plays the stream, if any.
    Channel* StreamChannel() const { return streamChannel_; }
    void SetStreamChannel(Channel* channel) { streamChannel_ = channel; }

private:
    Sound(System& owner, FMOD_MODE mode, int channels, int rate);
    FMOD_RESULT LoadSample(Decoder& decoder);

    System& owner_;
    FMOD_MODE mode_;
    int channels_;
    int rate_;
    std::int64_t frames_ = 0;
    ALuint sampleBuffer_ = 0;
    std::int64_t sampleBytes_ = 0;
    std::unique_ptr<Decoder> decoder_;
    Channel* streamChannel_ = nullptr;
};

} // namespace Zobrel::FmodEx
