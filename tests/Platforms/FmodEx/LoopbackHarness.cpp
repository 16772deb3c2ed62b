/*
 * Wires the loopback device to a clock the test controls and to a buffer of rendered audio. The
 * constructor installs both hooks, the destructor clears them, AdvanceClock moves time forward and
 * Peak scans the newest rendered frames. CreateLoopbackSystem first tries the default output,
 * which must fail under the replaced clock, then initialises on no-sound output.
 */
#include "tests/Platforms/FmodEx/LoopbackHarness.h"

#include "Platforms/FmodEx/Loopback.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace VandrilTest {

LoopbackHarness::LoopbackHarness()
{
    Zobrel::FmodEx::SetLoopbackClock([this] { return now_; });
    Zobrel::FmodEx::SetLoopbackSink([this](const float* samples, std::size_t frames) {
        // Each frame is two interleaved floats, left then right.
        rendered_.insert(rendered_.end(), samples, samples + frames * 2);
    });
}

LoopbackHarness::~LoopbackHarness()
{
    Zobrel::FmodEx::SetLoopbackClock({});
    Zobrel::FmodEx::SetLoopbackSink({});
}

void LoopbackHarness::AdvanceClock(int milliseconds)
{
    // Milliseconds become nanoseconds: 50 ms adds 50,000,000.
    now_ += static_cast<std::int64_t>(milliseconds) * 1'000'000;
}

float LoopbackHarness::Peak(int side, int milliseconds) const
{
    // The window is the requested span in frames, capped at what has been rendered; with nothing
    // rendered the loop is empty and the peak is 0.
    std::size_t frames = std::min(
        RenderedFrames(), static_cast<std::size_t>(Zobrel::FmodEx::LOOPBACK_RATE) * milliseconds / 1000);
    float peak = 0.0f;
    for (std::size_t i = RenderedFrames() - frames; i < RenderedFrames(); ++i)
        peak = std::max(peak, std::fabs(rendered_[i * 2 + static_cast<std::size_t>(side)]));
    return peak;
}

FMOD_SYSTEM* CreateLoopbackSystem(int channels)
{
    FMOD_SYSTEM* system = nullptr;
    FMOD_System_Create(&system);
    if (FMOD_System_Init(system, channels, FMOD_INIT_3D_RIGHTHANDED, nullptr) == FMOD_OK)
        throw std::logic_error("the default device opened under a replaced loopback clock");
    FMOD_System_SetOutput(system, FMOD_OUTPUTTYPE_NOSOUND);
    if (FMOD_System_Init(system, channels, FMOD_INIT_NORMAL, nullptr) != FMOD_OK)
        throw std::runtime_error("no loopback device");
    return system;
}

} // namespace VandrilTest
