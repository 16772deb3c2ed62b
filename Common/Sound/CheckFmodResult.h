#pragma once

#include "Platforms/FmodEx/Fmod.h"

namespace Zobrel {

// Any result but FMOD_OK is fatal, naming the call's source file and line
// and the library's text for the result. Answers true otherwise.
bool CheckFmodResult(FMOD_RESULT result, const char* file, int line);

} // namespace Zobrel

#define CHECK_FMOD(call) ::Zobrel::CheckFmodResult((call), __FILE__, __LINE__)
