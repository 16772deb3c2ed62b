#pragma once

#include "Platforms/FmodEx/OpenAl.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Zobrel::FmodEx {

// The OpenAL device and context a system mixes into: the default playback
// device, or the loopback device that the system renders itself.
class Output {
public:
    Output() = default;
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Starts opening the default playback device and its context on another
    // thread, so that the first system to open the default device later
    // takes them, or their failure, instead of waiting for the driver. Where
    // the default device fails, the loopback device that a system then falls
    // back to is opened there too. The program calls it once at start;
    // without it opening is synchronous.
    static void BeginOpeningDefaultDevice();

    bool OpenDefaultDevice();
    bool OpenLoopbackDevice();
    void Close();

    bool IsOpen() const { return context_ != nullptr; }
    bool IsLoopback() const { return loopback_; }
    bool HasEffects() const { return hasEffects_; }

    // OpenAL calls act on the current context; several systems may live in
    // one process, so every entry point makes its own context current.
    void MakeCurrent() const;

    // Loopback only: renders the time elapsed since the previous call, in
    // short slices, calling `betweenSlices` before each so that queues can
    // be refilled.
    void RenderElapsed(const std::function<void()>& betweenSlices);

private:
    void AdoptContext();

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool loopback_ = false;
    bool hasEffects_ = false;
    std::int64_t lastRenderTime_ = 0;
    std::int64_t pendingNanoFrames_ = 0;
    std::vector<float> mix_;
};

} // namespace Zobrel::FmodEx
