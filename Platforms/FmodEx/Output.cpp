#include "Platforms/FmodEx/Output.h"

#include "Platforms/FmodEx/Loopback.h"

#include <algorithm>

namespace Zobrel::FmodEx {

namespace {

constexpr int SLICE_FRAMES = 1024;
constexpr std::int64_t NANOS_PER_SECOND = 1'000'000'000;

} // namespace

Output::~Output() { Close(); }

bool Output::OpenDefaultDevice()
{
    Close();
    // A replaced loopback clock stands for a machine without an audio device.
    if (Detail::LoopbackClockReplaced())
        return false;
    device_ = alcOpenDevice(nullptr);
    if (!device_)
        return false;
    loopback_ = false;
    return CreateContext(nullptr);
}

bool Output::OpenLoopbackDevice()
{
    Close();
    device_ = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device_)
        return false;
    if (!alcIsRenderFormatSupportedSOFT(device_, LOOPBACK_RATE, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        Close();
        return false;
    }
    const ALCint attributes[] = { ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
        ALC_FLOAT_SOFT, ALC_FREQUENCY, LOOPBACK_RATE, 0 };
    loopback_ = true;
    lastRenderTime_ = Detail::LoopbackNow();
    pendingNanoFrames_ = 0;
    mix_.assign(SLICE_FRAMES * 2, 0.0f);
    return CreateContext(attributes);
}

bool Output::CreateContext(const ALCint* attributes)
{
    context_ = alcCreateContext(device_, attributes);
    if (!context_) {
        Close();
        return false;
    }
    hasEffects_ = alcIsExtensionPresent(device_, "ALC_EXT_EFX") == ALC_TRUE;
    MakeCurrent();
    return true;
}

void Output::Close()
{
    if (context_) {
        if (alcGetCurrentContext() == context_)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        context_ = nullptr;
    }
    if (device_) {
        alcCloseDevice(device_);
        device_ = nullptr;
    }
    loopback_ = false;
    hasEffects_ = false;
}

void Output::MakeCurrent() const
{
    if (context_ && alcGetCurrentContext() != context_)
        alcMakeContextCurrent(context_);
}

void Output::RenderElapsed(const std::function<void()>& betweenSlices)
{
    if (!loopback_ || !device_)
        return;
    std::int64_t now = Detail::LoopbackNow();
    std::int64_t elapsed = std::clamp<std::int64_t>(now - lastRenderTime_, 0, NANOS_PER_SECOND);
    lastRenderTime_ = now;
    // Keeps the fraction of a frame for the next update, so that many short
    // updates add up to exactly the elapsed time.
    std::int64_t nanoFrames = pendingNanoFrames_ + elapsed * LOOPBACK_RATE;
    std::int64_t frames = nanoFrames / NANOS_PER_SECOND;
    pendingNanoFrames_ = nanoFrames % NANOS_PER_SECOND;
    frames = std::min<std::int64_t>(frames, MAX_LOOPBACK_FRAMES_PER_UPDATE);
    MakeCurrent();
    while (frames > 0) {
        int slice = static_cast<int>(std::min<std::int64_t>(frames, SLICE_FRAMES));
        betweenSlices();
        alcRenderSamplesSOFT(device_, mix_.data(), slice);
        Detail::DeliverLoopbackSamples(mix_.data(), static_cast<std::size_t>(slice));
        frames -= slice;
    }
}

} // namespace Zobrel::FmodEx
