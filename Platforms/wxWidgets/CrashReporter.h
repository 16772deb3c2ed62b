#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace Zobrel::wxWidgets {

// The application's crash report: a compressed debug report holding
// "Description.txt" (the panic text) and the failing thread's stack. The
// report file is written first, before any dialog, so that it survives a
// failure of the dialog itself (when memory ran out, say); a report that
// cannot be written leaves nothing behind. In an interactive session with a
// display the preview is then shown on the main thread, also when a worker
// thread failed: the worker waits for it, unless the main thread cannot come
// to it (its event loop is not running, it waits for a worker or fails
// itself). The report's path goes to stderr.
class CrashReporter {
public:
    // Makes Report the handler of every fatal error.
    static void Install();

    // The report of a fatal error, whose text went to the debug output
    // already: stderr gets it too unless that is where the debug output goes.
    static void Report(const char* panicText);
    // The report of an unhandled exception (a fatal signal, named by
    // `signalName` when it is known, or a C++ exception that says
    // `exceptionText`), made where no dialog is safe. Nothing printed its text
    // before, so stderr always gets it.
    static void ReportException(const char* signalName, const char* exceptionText = nullptr);
    // Whether a report was begun: a crash while it is being shown must not
    // start another one.
    static bool HasBegun();
    // Waits, at most `timeout`, until the report of the fatal error under
    // way is on disk or has failed; true when it has.
    static bool WaitUntilWritten(std::chrono::milliseconds timeout);

    // The preview lists each file with its description on lines that it
    // clips rather than wraps; the panic text is broken into lines of at most
    // `width` bytes (at blanks where it can, never inside a UTF-8 character)
    // so that it shows in full.
    static std::string WrapForPreview(const std::string& text, std::size_t width = PREVIEW_LINE_WIDTH);
    static constexpr std::size_t PREVIEW_LINE_WIDTH = 48;

private:
    static void Write(const char* panicText, bool preview);

    static constexpr const char* EXCEPTION_TEXT = "Unhandled exception has ocurred";
};

} // namespace Zobrel::wxWidgets
