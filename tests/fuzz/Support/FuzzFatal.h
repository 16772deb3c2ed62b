#pragma once

#include <string>

namespace VandrilFuzz {

// What the engine's fatal-error routine throws in a fuzz target, carrying the
// engine's message.
struct FatalError {
    std::string text;
};

} // namespace VandrilFuzz
