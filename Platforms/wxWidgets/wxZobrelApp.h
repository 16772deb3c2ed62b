#pragma once

#include <wx/app.h>

#include <memory>

namespace Zobrel::wxWidgets {

class wxScreenSaverPreviewCanvas;

// The wxWidgets application: decides how the program runs (the game, the
// screen saver, its preview or its options message), hands over to start-up
// and shut-down, and turns crashes into a crash report and exit status 1.
class wxZobrelApp final : public wxApp {
public:
    wxZobrelApp();
    ~wxZobrelApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    void OnFatalException() override;
    void OnUnhandledException() override;

    // The program's exit status once wxEntry has returned `entryStatus`:
    // wxWidgets' -1 (255) for a declined start becomes the status the start
    // chose.
    static int ProgramExitStatus(int entryStatus);

private:
    [[noreturn]] static void EndWithExceptionReport(const char* signalName, const char* exceptionText);
    bool OpenPreview(unsigned long hostWindow);
    bool Decline(int exitStatus);

    bool previewMode_ = false;
    std::unique_ptr<wxScreenSaverPreviewCanvas> preview_;
};

} // namespace Zobrel::wxWidgets
