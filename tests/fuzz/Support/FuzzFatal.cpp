// The fuzz targets replace the engine's fatal-error routine: a damaged input
// ends in a fatal error, which is the expected answer, so it unwinds back to
// the target instead of ending the process.
#include "Common/Core/Fatal.h"

#include "tests/fuzz/Support/FuzzFatal.h"

namespace Zobrel {

void PanicError(const char*, int, const char* text)
{
    throw VandrilFuzz::FatalError { text ? text : "" };
}

void PanicErrorString(const char*, int, const std::string& text)
{
    throw VandrilFuzz::FatalError { text };
}

// The rest of the fatal-error interface, so that a target whose libraries
// use it (the platform layer does) never links the engine's own routine.
std::atomic<bool> FatalErrorRaised { false };

void ReportPanic(const char*, int, const char*) {}

void FatalErrorExit() { throw VandrilFuzz::FatalError { "" }; }

const char* GetPanicText() { return ""; }

CrashReportHandler SetCrashReportHandler(CrashReportHandler handler) { return handler; }

} // namespace Zobrel
