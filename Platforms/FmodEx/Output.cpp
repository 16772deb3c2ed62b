#include "Platforms/FmodEx/Output.h"

#include "Common/Core/DetachedTask.h"
#include "Platforms/FmodEx/Loopback.h"
#include "Platforms/FmodEx/OpenAlVoice.h"
#include "Platforms/FmodEx/SilentVoice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <utility>

namespace Zobrel::FmodEx {

namespace {

constexpr int SLICE_FRAMES = 1024;
constexpr std::int64_t NANOS_PER_SECOND = 1'000'000'000;
// How long after its beginning the early opening is waited for. A driver can
// block for ever (a sound server's stale lock, a device nobody drains); the
// game then runs as on a machine without an audio device.
constexpr std::chrono::seconds EARLY_OPENING_LIMIT { 4 };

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

// OpenAL Soft clears several megabytes for a new context; on a machine
// without an audio device that is the loopback device's, and it is made
// ahead with the failed default device's.
OpenedDevice OpenLoopbackDeviceAndContext()
{
    OpenedDevice opened;
    opened.device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!opened.device)
        return opened;
    if (!alcIsRenderFormatSupportedSOFT(opened.device, LOOPBACK_RATE, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
        return opened;
    const ALCint attributes[] = { ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
        ALC_FLOAT_SOFT, ALC_FREQUENCY, LOOPBACK_RATE, 0 };
    opened.context = alcCreateContext(opened.device, attributes);
    return opened;
}

void CloseDeviceAndContext(const OpenedDevice& opened)
{
    if (opened.context)
        alcDestroyContext(opened.context);
    if (opened.device)
        alcCloseDevice(opened.device);
}

// What the early opening made: the default device, or, where it has none,
// the loopback device that the system falls back to.
struct EarlyDevices {
    OpenedDevice playback;
    std::optional<OpenedDevice> loopback;
};

EarlyDevices OpenEarlyDevices()
{
    EarlyDevices early;
    early.playback = OpenDeviceAndContext();
    if (!early.playback.context)
        early.loopback = OpenLoopbackDeviceAndContext();
    return early;
}

// An opening that comes after it was given up is closed where it ends.
void CloseEarlyDevices(EarlyDevices& early)
{
    CloseDeviceAndContext(early.playback);
    if (early.loopback)
        CloseDeviceAndContext(*early.loopback);
}

class EarlyDefaultDevice;
EarlyDefaultDevice& GetEarlyDefaultDevice();

// The devices being opened ahead of their first use; each is taken once,
// and closed at exit when no system took it. Neither start-up nor exit waits
// for the opening longer than EARLY_OPENING_LIMIT after its beginning.
//
// An opening can also be stuck in the library's own set-up (its client of a
// sound server that never answers), which the library runs once per process
// under a lock that its other entry points wait on as well. So while an
// opening given up on is still inside the library, nothing else goes in:
// systems open the silent output, and the exit skips the library's shutdown.
class EarlyDefaultDevice {
public:
    // A run that never took the devices (a second instance, the screen
    // saver's options) waits for an opening still under way, so that it
    // does not go on inside the driver while the process is torn down.
    ~EarlyDefaultDevice()
    {
        const std::lock_guard lock(mutex_);
        Finish();
        CloseUntaken();
    }

    // A later beginning gives up what an earlier one left untaken; none
    // begins while an opening given up on is still inside the library.
    void Begin()
    {
        const std::lock_guard lock(mutex_);
        if (pending_ || AbandonedInLibrary())
            return;
        CloseUntaken();
        pending_ = std::make_unique<DetachedTask<EarlyDevices>>(
            OpenEarlyDevices, EARLY_OPENING_LIMIT, CloseEarlyDevices);
        GuardTheExit();
    }

    // The outcome of opening the default device early, once; nothing when
    // none was begun.
    std::optional<OpenedDevice> TakePlayback()
    {
        const std::lock_guard lock(mutex_);
        Finish();
        return std::exchange(playback_, std::nullopt);
    }

    // The loopback device opened early because the default one failed,
    // once; nothing when there is none.
    std::optional<OpenedDevice> TakeLoopback()
    {
        const std::lock_guard lock(mutex_);
        Finish();
        return std::exchange(loopback_, std::nullopt);
    }

    // Whether a call into the library could wait on an opening given up on.
    bool LibraryInUse()
    {
        const std::lock_guard lock(mutex_);
        return AbandonedInLibrary();
    }

    // Waits for an opening under way, until its time. With an opening still
    // inside the library after that, the library's shutdown at exit would
    // tear down what the opening uses: the process then ends at once, with
    // what it printed written out.
    void SettleBeforeExit(int status)
    {
        const std::lock_guard lock(mutex_);
        Finish();
        if (AbandonedInLibrary()) {
            std::fflush(nullptr);
            _exit(status);
        }
    }

private:
    // Runs before every exit handler registered earlier, the library's own
    // shutdown among them.
    static void SettleAtExit(int status, void*) { GetEarlyDefaultDevice().SettleBeforeExit(status); }

    void GuardTheExit()
    {
        if (!exitGuarded_)
            exitGuarded_ = on_exit(SettleAtExit, nullptr) == 0;
    }

    // An opening past its time counts as a default device that failed; the
    // loopback device is then opened when it is needed.
    void Finish()
    {
        if (!pending_)
            return;
        const std::optional<EarlyDevices> early = pending_->TakeInTime();
        if (!early)
            abandoned_ = std::move(pending_);
        pending_.reset();
        playback_ = early ? early->playback : OpenedDevice {};
        loopback_ = early ? early->loopback : std::nullopt;
    }

    bool AbandonedInLibrary() const { return abandoned_ && abandoned_->IsRunning(); }

    void CloseUntaken()
    {
        for (std::optional<OpenedDevice>* untaken : { &playback_, &loopback_ }) {
            if (*untaken)
                CloseDeviceAndContext(**untaken);
            untaken->reset();
        }
    }

    std::mutex mutex_;
    std::unique_ptr<DetachedTask<EarlyDevices>> pending_;
    std::unique_ptr<DetachedTask<EarlyDevices>> abandoned_;
    std::optional<OpenedDevice> playback_;
    std::optional<OpenedDevice> loopback_;
    bool exitGuarded_ = false;
};

EarlyDefaultDevice& GetEarlyDefaultDevice()
{
    static EarlyDefaultDevice early;
    return early;
}

} // namespace

Output::~Output() { Close(); }

void Output::BeginOpeningDefaultDevice() { GetEarlyDefaultDevice().Begin(); }

void Output::SettleBeforeExit(int status) { GetEarlyDefaultDevice().SettleBeforeExit(status); }

bool Output::OpenDefaultDevice()
{
    Close();
    EarlyDefaultDevice& early = GetEarlyDefaultDevice();
    std::optional<OpenedDevice> opened = early.TakePlayback();
    // A replaced loopback clock stands for a machine without an audio device.
    if (Detail::LoopbackClockReplaced()) {
        if (opened)
            CloseDeviceAndContext(*opened);
        return false;
    }
    if (!opened && early.LibraryInUse())
        return false;
    if (!opened)
        opened = OpenDeviceAndContext();
    loopback_ = false;
    device_ = opened->device;
    context_ = opened->context;
    if (!context_) {
        Close();
        return false;
    }
    AdoptContext();
    return true;
}

void Output::OpenWithoutDevice()
{
    Close();
    EarlyDefaultDevice& early = GetEarlyDefaultDevice();
    std::optional<OpenedDevice> opened = early.TakeLoopback();
    if (!opened && !early.LibraryInUse())
        opened = OpenLoopbackDeviceAndContext();
    if (opened) {
        device_ = opened->device;
        context_ = opened->context;
    }
    if (!context_) {
        Close();
        silent_ = true;
        return;
    }
    loopback_ = true;
    lastRenderTime_ = Detail::LoopbackNow();
    pendingNanoFrames_ = 0;
    mix_.assign(SLICE_FRAMES * 2, 0.0f);
    AdoptContext();
}

std::unique_ptr<Voice> Output::CreateVoice() const
{
    if (silent_)
        return std::make_unique<SilentVoice>();
    return std::make_unique<OpenAlVoice>();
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
    silent_ = false;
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
