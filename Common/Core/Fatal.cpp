#include "Common/Core/Fatal.h"

#include "Common/Core/CallbackPanic.h"
#include "Common/Core/FatalErrorReserve.h"
#include "Common/Core/MainThreadWait.h"
#include "Common/Core/PanicRecovery.h"
#include "Common/Core/Strings.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace Zobrel {

std::atomic<bool> FatalErrorRaised { false };

namespace {

    constexpr int PANIC_BUFFER_SIZE = 512;
    char PanicBuffer[PANIC_BUFFER_SIZE];

    // The thread that reports the fatal error; the id of no thread until one
    // fails.
    std::atomic<std::thread::id> PanicOwner {};

    void PrintToStderr(const char* panicText)
    {
        if (DebugOutputGoesToStderr())
            return;
        std::fputs(panicText, stderr);
        std::fputs("\n", stderr);
    }

    std::atomic<CrashReportHandler> InstalledHandler { &PrintToStderr };

    [[noreturn]] void EndProcess()
    {
        std::fflush(stderr);
        _exit(1);
    }

    [[noreturn]] void WaitForProcessEnd()
    {
        for (;;)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    // The first failing thread owns the panic buffer. Another thread that
    // fails meanwhile waits for the owner to end the process rather than
    // overwrite the text being reported. Returns false when the calling
    // thread already owns it.
    bool ClaimPanic()
    {
        std::thread::id expected {};
        const std::thread::id self = std::this_thread::get_id();
        if (PanicOwner.compare_exchange_strong(expected, self))
            return true;
        if (expected == self)
            return false;
        WaitForProcessEnd();
    }

    [[noreturn]] void Panic(const char* file, int line, const char* text, bool recoverable = true)
    {
        if (recoverable && PanicRecovery::CanRecover())
            throw RecoveredPanic(text && text[0] == '<' ? text + 1 : text ? text : "");
        NoteFailingThread();
        // A failure inside the fatal path itself (a crash report handler that
        // fails) must not report again, or it would never end.
        if (!ClaimPanic())
            EndProcess();
        ReleaseFatalErrorReserve();
        ReportPanic(file, line, text ? text : "");
        FatalErrorExit();
    }

} // namespace

void PanicError(const char* file, int line, const char* text)
{
    Panic(file, line, text);
}

void PanicErrorString(const char* file, int line, const std::string& text)
{
    Panic(file, line, text.c_str());
}

void PanicErrorFromCallback(const char* file, int line, const std::string& text)
{
    Panic(file, line, text.c_str(), false);
}

void ReportPanic(const char* file, int line, const char* text)
{
    if (text[0] == '<' && text[1] != '\0')
        FormatToBuffer(PANIC_BUFFER_SIZE, PanicBuffer, "%s", text + 1);
    else
        FormatToBuffer(PANIC_BUFFER_SIZE, PanicBuffer, "Panic error in file \"%s\", line %d:\n  %s", file, line, text);
    DebugPrint(PanicBuffer);
    DebugPrint("\n");
}

void FatalErrorExit()
{
    ClaimPanic();
    ReleaseFatalErrorReserve();
    FatalErrorRaised = true;
    // Untraced, SIGTRAP would kill the process with a signal instead of
    // exit code 1.
    if (IsDebuggerPresent())
        std::raise(SIGTRAP);
    if (CrashReportHandler handler = InstalledHandler.load())
        handler(PanicBuffer);
    EndProcess();
}

const char* GetPanicText()
{
    return PanicBuffer;
}

CrashReportHandler SetCrashReportHandler(CrashReportHandler handler)
{
    return InstalledHandler.exchange(handler);
}

} // namespace Zobrel
