#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace VandrilTest {

// True when the run must draw: tools/test (and so CI) sets
// VANDRIL_REQUIRE_DISPLAY=1, so a display that went missing fails the run
// instead of quietly skipping every pixel test.
inline bool DisplayRequired()
{
    const char* required = std::getenv("VANDRIL_REQUIRE_DISPLAY");
    return required && std::strcmp(required, "1") == 0;
}

} // namespace VandrilTest

// Skips the calling test (or test set-up) for want of a display, or fails it
// when the run must draw.
#define VANDRIL_SKIP_WITHOUT_DISPLAY(reason)                                                                         \
    do {                                                                                                             \
        if (VandrilTest::DisplayRequired())                                                                          \
            FAIL() << (reason) << ", but VANDRIL_REQUIRE_DISPLAY=1";                                                 \
        GTEST_SKIP() << (reason);                                                                                    \
    } while (false)
