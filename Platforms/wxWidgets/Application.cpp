/*
 * Adapts the shared application's frame steps to wxWidgets. Input and ticks run only while
 * `active_` is set, and every render first resets the render states. Focus changes toggle
 * `active_` and resume or pause the master sound group. In screen-saver mode, start-up first
 * covers all displays with blank frames. Terminate records the termination and, only if the
 * toolkit's app object exists, asks its main loop to exit.
 */
#include "Platforms/wxWidgets/Application.h"

#include "Common/App/RenderWindow.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Sound/SoundSystem.h"
#include "Common/Sound/SoundTypes.h"
#include "Platforms/wxWidgets/LaunchMode.h"
#include "Platforms/wxWidgets/ScreenSaverBlankFrame.h"

#include <wx/app.h>
#include <wx/gdicmn.h>

namespace Zobrel {

Application* Application::GetInstance()
{
    // The singleton registered under the shared base type is created as this wxWidgets subclass.
    return SubSystemSingleton<Application, wxWidgets::Application>::Instance();
}

} // namespace Zobrel

namespace Zobrel::wxWidgets {

bool ApplicationExists()
{
    return SubSystemSingleton<Zobrel::Application, Application>::Exists();
}

Application::Application(FrameClock& clock)
    : Zobrel::Application(clock)
{
}

void Application::Startup()
{
    if (IsScreenSaverMode())
        ScreenSaverBlankFrame::CoverAllDisplays();
    Zobrel::Application::Startup();
}

void Application::ProcessInput()
{
    if (active_)
        Zobrel::Application::ProcessInput();
}

void Application::Render()
{
    RenderSystem::GetInstance()->ResetRenderStates();
    Zobrel::Application::Render();
}

void Application::Update()
{
    if (active_)
        Zobrel::Application::Update();
}

void Application::Terminate()
{
    // The flag is set before, and independently of, the loop exit, so it holds even when no wx app
    // object exists yet.
    terminated_ = true;
    if (wxTheApp)
        wxTheApp->ExitMainLoop();
}

void Application::OnGainFocus()
{
    // Active is set last, after the base handler and the sound resume.
    Zobrel::Application::OnGainFocus();
    SoundSystem::GetInstance()->ResumeGroup(SOUND_GROUP_MASTER, 0.0f);
    active_ = true;
}

void Application::OnLoseFocus()
{
    // Active is cleared first, so no input or tick runs while the rest of focus loss is handled.
    active_ = false;
    SoundSystem::GetInstance()->PauseGroup(SOUND_GROUP_MASTER, 0.0f);
    RenderWindow* window = RenderWindow::GetInstance();
    // A full-screen window is minimised when the focus goes.
    if (window->IsFullScreen())
        window->Iconize();
    Zobrel::Application::OnLoseFocus();
}

IntVector2 Application::GetDesktopSize()
{
    const wxSize size = wxGetDisplaySize();
    return IntVector2(size.GetWidth(), size.GetHeight());
}

} // namespace Zobrel::wxWidgets
