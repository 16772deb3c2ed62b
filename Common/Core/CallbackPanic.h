#pragma once

#include <string>

namespace Zobrel {

// PanicErrorString (Fatal.h) for a failure that C code reports through a
// callback, which no exception may cross: never thrown as a RecoveredPanic,
// also while a PanicRecovery lives on the thread.
[[noreturn]] void PanicErrorFromCallback(const char* file, int line, const std::string& text);

} // namespace Zobrel
