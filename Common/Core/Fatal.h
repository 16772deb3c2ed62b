#pragma once

#include "Common/Core/DebugOutput.h"

#include <atomic>
#include <string>

namespace Zobrel {

// The one error path for conditions that must not happen. `file` and `line`
// name the failing check (pass __FILE__ and __LINE__); `text` is the message.
// A text beginning with "<" is printed as it stands after the "<", without
// the file and line header. Never returns: the process ends with exit code 1.
[[noreturn]] void PanicError(const char* file, int line, const char* text);
[[noreturn]] void PanicErrorString(const char* file, int line, const std::string& text);

// Formats the panic text and prints it to the debug
// output. Only the two entries above call it.
void ReportPanic(const char* file, int line, const char* text);

// Raises the fatal flag, stops in an attached debugger, hands the panic text
// to the crash reporter and ends the process with exit code 1.
[[noreturn]] void FatalErrorExit();

// Set once a fatal error has begun; never cleared. Frame and paint handlers
// do no work while it is set.
extern std::atomic<bool> FatalErrorRaised;

// The whole text of the last fatal error.
const char* GetPanicText();

// Called by FatalErrorExit on the failing thread, which may be any thread;
// a handler must not touch the GUI off the main thread. The default handler
// prints the panic text to stderr (unless the debug output already went
// there). Returns the handler that was installed before.
using CrashReportHandler = void (*)(const char* panicText);
CrashReportHandler SetCrashReportHandler(CrashReportHandler handler);

} // namespace Zobrel
