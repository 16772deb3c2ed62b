#pragma once

#include "Platforms/FmodEx/OpenAl.h"
#include "Platforms/FmodEx/Voice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Zobrel::FmodEx {

// What a system mixes into: the default playback device, the loopback
// device that the system renders itself, or, where the library cannot be
// used, a silent output of its own that only keeps time.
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
    // without it opening is synchronous. An opening still stuck inside the
    // library once its time has passed leaves the library alone for as
    // long: systems then open no device, and the process's exit skips the
    // library's shutdown.
    static void BeginOpeningDefaultDevice();
    // Waits for the opening, until its time; with it still inside the
    // library then, ends the process at once with `status`. The exit does
    // this in any case; a program that calls it before its own exit also
    // keeps anything else from being torn down while the opening runs.
    static void SettleBeforeExit(int status);

    bool OpenDefaultDevice();
    // The loopback device, or the silent output where the library cannot
    // give one.
    void OpenWithoutDevice();
    void Close();

    bool IsOpen() const { return context_ != nullptr || silent_; }
    bool IsLoopback() const { return loopback_; }
    bool IsSilent() const { return silent_; }
    bool HasEffects() const { return hasEffects_; }

    // OpenAL calls act on the current context; several systems may live in
    // one process, so every entry point makes its own context current.
    void MakeCurrent() const;

    // The voice of a new channel of this output.
    std::unique_ptr<Voice> CreateVoice() const;

    // Loopback only: renders the time elapsed since the previous call, in
    // short slices, calling `betweenSlices` before each so that queues can
    // be refilled.
    void RenderElapsed(const std::function<void()>& betweenSlices);

private:
    void AdoptContext();

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool loopback_ = false;
    bool silent_ = false;
    bool hasEffects_ = false;
    std::int64_t lastRenderTime_ = 0;
    std::int64_t pendingNanoFrames_ = 0;
    std::vector<float> mix_;
};

} // namespace Zobrel::FmodEx
