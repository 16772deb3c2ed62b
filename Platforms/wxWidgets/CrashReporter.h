#pragma once

namespace Zobrel::wxWidgets {

// The application's crash report: a compressed debug report holding
// "Description.txt" (the panic text) and the failing thread's stack. The
// preview is shown only on the main thread of an interactive session with a
// display; otherwise the report's path goes to stderr.
class CrashReporter {
public:
    // Makes Report the handler of every fatal error.
    static void Install();

    static void Report(const char* panicText);
    // For reports made inside a signal handler, where no dialog is safe.
    static void ReportWithoutPreview(const char* panicText);

private:
    static void Write(const char* panicText, bool preview);
};

} // namespace Zobrel::wxWidgets
