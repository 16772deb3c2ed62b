#pragma once

#include <cstdint>

struct lua_State;

namespace Zobrel {

// Receives each text the profiler reports, with the user value it was
// registered with.
using ProfilerOutput = void (*)(void* user, const char* text);

// Registers the module "profiler" ("start", "stop", "dump"; left on the
// stack) and a fresh table of per-function records. The profiler serves one
// state at a time, from the program's main thread; it measures the calls of
// the Lua thread (main or coroutine) that ran the outermost "start" and
// leaves out those of every other.
int OpenProfilerLibrary(lua_State* L, ProfilerOutput output, void* user);

// The clock of the measurements; null restores the performance counter.
using ProfilerCounter = std::uint64_t (*)();
void SetProfilerClock(ProfilerCounter counter, std::uint64_t frequency);

// Formats one report text (cut at 16 KiB) and hands it to the output.
void ProfilerPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Zobrel
