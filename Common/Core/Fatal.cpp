#include "Common/Core/Fatal.h"

#include "Common/Core/CallbackPanic.h"
#include "Common/Core/FatalErrorReserve.h"
#include "Common/Core/MainThreadWait.h"
#include "Common/Core/PanicRecovery.h"
#include "Common/Core/Strings.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace Zobrel {

std::atomic<bool> FatalErrorRaised { false };

namespace {

    // Most texts fit here, so reporting them allocates nothing. A longer one
    // gets a buffer of its size, taken after the fatal-error reserve is
    // released; only when even that fails is it cut to this size.
    constexpr int PANIC_BUFFER_SIZE = 512;
    char PanicBuffer[PANIC_BUFFER_SIZE];
    char* LongPanicText = nullptr;
    const char* PanicText = PanicBuffer;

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

namespace {

    // Formats the panic text into the buffer that holds it whole.
    template <typename... Arguments>
    void FormatPanicText(const char* format, Arguments... arguments)
    {
        std::free(LongPanicText);
        LongPanicText = nullptr;
        PanicText = PanicBuffer;
        const int length = std::snprintf(PanicBuffer, PANIC_BUFFER_SIZE, format, arguments...);
        if (length < PANIC_BUFFER_SIZE)
            return;
        LongPanicText = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
        if (!LongPanicText)
            return;
        std::snprintf(LongPanicText, static_cast<size_t>(length) + 1, format, arguments...);
        PanicText = LongPanicText;
    }

} // namespace

void ReportPanic(const char* file, int line, const char* text)
{
    if (text[0] == '<' && text[1] != '\0')
        FormatPanicText("%s", text + 1);
    else
        FormatPanicText("Panic error in file \"%s\", line %d:\n  %s", file, line, text);
    DebugPrint(PanicText);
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
        handler(PanicText);
    EndProcess();
}

const char* GetPanicText()
{
    return PanicText;
}

CrashReportHandler SetCrashReportHandler(CrashReportHandler handler)
{
    return InstalledHandler.exchange(handler);
}

} // namespace Zobrel
