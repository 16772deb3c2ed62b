#pragma once

#include <cstddef>
#include <string>

namespace Zobrel::wxWidgets {

// The application's crash report: a compressed debug report holding
// "Description.txt" (the panic text) and the failing thread's stack. The
// report file is written first, before any dialog, so that it survives a
// failure of the dialog itself (when memory ran out, say). In an
// interactive session with a display the preview is then shown on the main
// thread, also when a worker thread failed: the worker waits for it.
// Otherwise the report's path goes to stderr.
class CrashReporter {
public:
    // Makes Report the handler of every fatal error.
    static void Install();

    static void Report(const char* panicText);
    // For reports made inside a signal handler, where no dialog is safe.
    static void ReportWithoutPreview(const char* panicText);
    // Whether a report was begun: a crash while it is being shown must not
    // start another one.
    static bool HasBegun();

    // The preview lists each file with its description on lines that it
    // clips rather than wraps; the panic text is broken into lines of at most
    // `width` bytes (at blanks where it can, never inside a UTF-8 character)
    // so that it shows in full.
    static std::string WrapForPreview(const std::string& text, std::size_t width = PREVIEW_LINE_WIDTH);
    static constexpr std::size_t PREVIEW_LINE_WIDTH = 48;

private:
    static void Write(const char* panicText, bool preview);
};

} // namespace Zobrel::wxWidgets
