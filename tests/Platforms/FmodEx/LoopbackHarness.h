#pragma once

#include "Platforms/FmodEx/Fmod.h"

#include <cstdint>
#include <vector>

namespace VandrilTest {

// Drives the loopback device by a clock that only moves when told, and
// keeps what it renders.
class LoopbackHarness {
public:
    LoopbackHarness();
    ~LoopbackHarness();
    LoopbackHarness(const LoopbackHarness&) = delete;
    LoopbackHarness& operator=(const LoopbackHarness&) = delete;

    void AdvanceClock(int milliseconds);

    // Peaks of the left and right channels over the last `milliseconds`
    // rendered.
    float PeakLeft(int milliseconds = 20) const { return Peak(0, milliseconds); }
    float PeakRight(int milliseconds = 20) const { return Peak(1, milliseconds); }
    void ClearRendered() { rendered_.clear(); }
    std::size_t RenderedFrames() const { return rendered_.size() / 2; }

private:
    float Peak(int side, int milliseconds) const;

    std::int64_t now_ = 0;
    std::vector<float> rendered_;
};

// A system initialised the way the engine ends up without an output device.
FMOD_SYSTEM* CreateLoopbackSystem(int channels = 16);

} // namespace VandrilTest
