#pragma once

#include "Common/App/Application.h"

namespace Zobrel::wxWidgets {

// The application on wxWidgets: wxWidgets runs the event loop, the render
// window's idle handler runs the frames. While the game has lost the focus
// no input is processed and no tick runs, and the master sound is paused.
class Application : public Zobrel::Application {
public:
    explicit Application(FrameClock& clock = GetSystemFrameClock());

    void Startup() override;
    int MainLoop() override { return 0; }
    void ProcessInput() override;
    void Render() override;
    void Update() override;
    void Terminate() override;
    void OnGainFocus() override;
    void OnLoseFocus() override;
    IntVector2 GetDesktopSize() override;
    bool IsActive() override { return active_; }

    // Set by Terminate, also when it runs before the event loop has started
    // (from the top level of the main script); no frame begins afterwards.
    bool IsTerminated() const { return terminated_; }

private:
    bool active_ = true;
    bool terminated_ = false;
};

// Whether the application singleton exists, for event handlers that can run
// before start-up created it or after shut-down destroyed it.
bool ApplicationExists();

} // namespace Zobrel::wxWidgets
