// The fuzz targets replace the engine's fatal-error routine: a damaged input
// ends in a fatal error, which is the expected answer, so it unwinds back to
// the target instead of ending the process.
#include "Common/Core/Fatal.h"

#include "tests/fuzz/Support/FuzzFatal.h"

namespace Zobrel {

// Raised as in the engine, so that a target can tell the fatal error from
// other exceptions its protected calls stop.
std::atomic<bool> FatalErrorRaised { false };

namespace {

// The last fatal error's text, for a target to show.
std::string& PanicText()
{
    static std::string text;
    return text;
}

[[noreturn]] void Raise(std::string text)
{
    FatalErrorRaised = true;
    PanicText() = text;
    throw VandrilFuzz::FatalError { std::move(text) };
}

} // namespace

void PanicError(const char*, int, const char* text)
{
    Raise(text ? text : "");
}

void PanicErrorString(const char*, int, const std::string& text)
{
    Raise(text);
}

// The rest of the fatal-error interface, so that a target whose libraries
// use it (the platform layer does) never links the engine's own routine.
void ReportPanic(const char*, int, const char*) {}

void FatalErrorExit()
{
    Raise("");
}

const char* GetPanicText() { return PanicText().c_str(); }

CrashReportHandler SetCrashReportHandler(CrashReportHandler handler) { return handler; }

} // namespace Zobrel
