#include "Platforms/FmodEx/Output.h"

#include "Platforms/FmodEx/Loopback.h"

#include <algorithm>
#include <future>
#include <mutex>
#include <optional>

namespace Zobrel::FmodEx {

namespace {

constexpr int SLICE_FRAMES = 1024;
constexpr std::int64_t NANOS_PER_SECOND = 1'000'000'000;

struct OpenedDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

OpenedDevice OpenDeviceAndContext()
{
    OpenedDevice opened;
    opened.device = alcOpenDevice(nullptr);
    if (opened.device)
        opened.context = alcCreateContext(opened.device, nullptr);
    return opened;
}

void CloseDeviceAndContext(const OpenedDevice& opened)
{
    if (opened.context)
        alcDestroyContext(opened.context);
    if (opened.device)
        alcCloseDevice(opened.device);
}

// The default device being opened ahead of its first use; closed at exit
// when no system took it.
class EarlyDefaultDevice {
public:
    ~EarlyDefaultDevice()
    {
        if (std::optional<OpenedDevice> opened = Take())
            CloseDeviceAndContext(*opened);
    }

    void Begin()
    {
        const std::lock_guard lock(mutex_);
        if (!pending_.valid())
            pending_ = std::async(std::launch::async, OpenDeviceAndContext);
    }

    // The outcome of the early opening, once; nothing when none was begun.
    std::optional<OpenedDevice> Take()
    {
        const std::lock_guard lock(mutex_);
        if (!pending_.valid())
            return std::nullopt;
        return pending_.get();
    }

private:
    std::mutex mutex_;
    std::future<OpenedDevice> pending_;
};

EarlyDefaultDevice& GetEarlyDefaultDevice()
{
    static EarlyDefaultDevice early;
    return early;
}

} // namespace

Output::~Output() { Close(); }

void Output::BeginOpeningDefaultDevice() { GetEarlyDefaultDevice().Begin(); }

bool Output::OpenDefaultDevice()
{
    Close();
    std::optional<OpenedDevice> early = GetEarlyDefaultDevice().Take();
    // A replaced loopback clock stands for a machine without an audio device.
    if (Detail::LoopbackClockReplaced()) {
        if (early)
            CloseDeviceAndContext(*early);
        return false;
    }
    const OpenedDevice opened = early ? *early : OpenDeviceAndContext();
    loopback_ = false;
    device_ = opened.device;
    context_ = opened.context;
    if (!context_) {
        Close();
        return false;
    }
    AdoptContext();
    return true;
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
    AdoptContext();
    return true;
}

void Output::AdoptContext()
{
    hasEffects_ = alcIsExtensionPresent(device_, "ALC_EXT_EFX") == ALC_TRUE;
    MakeCurrent();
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
