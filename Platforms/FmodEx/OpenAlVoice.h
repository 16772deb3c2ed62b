#pragma once

#include "Platforms/FmodEx/Voice.h"

#include <vector>

namespace Zobrel::FmodEx {

// A voice on an OpenAL source of the current context. Streamed pieces go to
// buffers of its own, made as they are first needed and reused.
class OpenAlVoice final : public Voice {
public:
    OpenAlVoice();
    ~OpenAlVoice() override;
    OpenAlVoice(const OpenAlVoice&) = delete;
    OpenAlVoice& operator=(const OpenAlVoice&) = delete;

    void QueueBuffer(ALuint buffer, std::int64_t frames, int rate) override;
    std::int64_t QueueSamples(
        const std::int16_t* samples, std::int64_t frames, ALenum format, int rate) override;
    int ProcessedPieces() override;
    void UnqueuePiece() override;
    void Clear() override;

    void Play() override;
    void Pause() override;
    State CurrentState() override;
    std::int64_t Offset() override;
    void SetOffset(std::int64_t frame) override;

    void SetGain(float gain) override;
    void SetDirection(float x, float z) override;
    void SetStereoAngles(float left, float right) override;
    void SetSends(ALuint directFilter, ALuint effectSlot) override;

private:
    ALuint source_ = 0;
    std::vector<ALuint> ownBuffers_;
    std::vector<ALuint> freeBuffers_;
};

} // namespace Zobrel::FmodEx
