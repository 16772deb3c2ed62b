#pragma once

#include <chrono>

namespace VandrilTest {

// A sanitized build runs the program several times slower, and a loaded
// machine slows it again; a run that is only slow must not fail a wait that
// is there to end a hung one. The build sets the factor (tests/CMakeLists.txt).
inline constexpr int WAIT_SCALE = VANDRIL_TEST_WAIT_SCALE;

// What a wait for something a run should do allows in this build, from what
// it allows in the normal build. Every bound that ends a hung run goes
// through it; pauses that let a set time pass, and waits that expect nothing
// to happen, need not.
template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> AllowedWait(std::chrono::duration<Rep, Period> normal)
{
    return normal * WAIT_SCALE;
}

// The end of such a wait, counted from now.
class WaitDeadline {
public:
    explicit WaitDeadline(std::chrono::milliseconds normal)
        : end_(std::chrono::steady_clock::now() + AllowedWait(normal))
    {
    }

    bool Passed() const { return std::chrono::steady_clock::now() >= end_; }

private:
    std::chrono::steady_clock::time_point end_;
};

} // namespace VandrilTest
