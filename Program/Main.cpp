// The Vandril program: registers the engine's classes and platform hooks,
// then hands over to wxWidgets, whose application object starts the game.
#include "Common/Actors/ActorClasses.h"
#include "Common/Actors/ActorServices.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/App/ScriptDebuggerHooks.h"
#include "Common/App/ScriptUtilities.h"
#include "Common/Core/FatalErrorReserve.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxTexture.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Objects/TextureAtlasTable.h"
#include "Common/Render/Font.h"
#include "Common/Scene/SceneClasses.h"
#include "Common/Storage/BundleSystem.h"
#include "Platforms/Direct3D8/Direct3D8.h"
#include "Platforms/FmodEx/Output.h"
#include "Platforms/wxWidgets/Application.h"
#include "Platforms/wxWidgets/CrashReporter.h"
#include "Platforms/wxWidgets/DisplayConnection.h"
#include "Platforms/wxWidgets/FatalGLibMessages.h"
#include "Platforms/wxWidgets/LaunchMode.h"
#include "Platforms/wxWidgets/PlatformFiles.h"
#include "Platforms/wxWidgets/PlatformInput.h"
#include "Platforms/wxWidgets/QuitSignals.h"
#include "Platforms/wxWidgets/StartupTimeline.h"
#include "Platforms/wxWidgets/wxZobrelApp.h"
#include "ScriptDebugger/Common/Kelvash.h"

#include <wx/app.h>
#include <wx/log.h>

wxIMPLEMENT_APP_NO_MAIN(Zobrel::wxWidgets::wxZobrelApp);

namespace {

// Class registration is explicit so that linking static libraries loses no
// class; it is complete before the class list is written or a script runs.
void RegisterEngineClasses()
{
    Zobrel::RegisterObjectClasses();
    Zobrel::RegisterAnimationClasses();
    Zobrel::RegisterFontClasses();
    Zobrel::RegisterSceneClasses();
    Zobrel::RegisterActorClasses();
}

// A debugger that aborts or goes away while the game runs ends the game as
// the game's own Terminate would.
void EndGameForLostDebugger()
{
    using Holder = Zobrel::SubSystemSingleton<Zobrel::Application, Zobrel::wxWidgets::Application>;
    if (Holder::Exists())
        Holder::Instance()->Terminate();
}

// The script state attaches the remote debugger client unless the game has
// "DisableLuaDebugger"; the client connects to the debugger on this machine.
void InstallScriptDebugger()
{
    Kelvash::SetConnectionLostHandler(&EndGameForLostDebugger);
    Zobrel::ScriptDebuggerHooks hooks;
    hooks.attach = &Kelvash::Attach;
    hooks.detach = &Kelvash::Detach;
    hooks.print = &Kelvash::Print;
    hooks.pcall = &Kelvash::PCall;
    hooks.isConnected = &Kelvash::IsConnected;
    Zobrel::InstallScriptDebuggerHooks(hooks);
}

// Texts of the actors follow the application's dictionary and its
// "hideLocalizedTexts", which scripts switch at run time.
std::string LocalizeThroughApplication(const std::string& key)
{
    using Holder = Zobrel::SubSystemSingleton<Zobrel::Application, Zobrel::wxWidgets::Application>;
    if (!Holder::Exists())
        return Zobrel::Localize(nullptr, false, key);
    const Zobrel::Application* application = Holder::Instance();
    return Zobrel::Localize(application->GetLocalization(), application->hideLocalizedTexts, key);
}

// Emitters that are not frame-rate independent emit less while the
// application runs slowly.
int FrameRateOfApplication()
{
    using Holder = Zobrel::SubSystemSingleton<Zobrel::Application, Zobrel::wxWidgets::Application>;
    if (!Holder::Exists())
        return Zobrel::FrameTimer::DEFAULT_TARGET_RATE;
    return Holder::Instance()->GetFrameTimer().GetFps();
}

} // namespace

int main(int argc, char** argv)
{
    // A desktop session that ends, or a Ctrl-C, can come while the toolkit
    // still starts; the game then ends cleanly all the same.
    Zobrel::wxWidgets::QuitSignals::CatchEarly();
    Zobrel::wxWidgets::MarkStartupTime("main");
    Zobrel::wxWidgets::SetProgramPath(Zobrel::wxWidgets::FindProgramPath(argv[0]));
    RegisterEngineClasses();
    Zobrel::wxWidgets::InstallPlatformFiles();
    Zobrel::wxWidgets::InstallPlatformInput();
    InstallScriptDebugger();
    Zobrel::wxWidgets::InstallDeviceTextures();
    Zobrel::ActorServices::SetLocalizer(&LocalizeThroughApplication);
    Zobrel::ActorServices::SetFrameRateSource(&FrameRateOfApplication);
    Zobrel::BundleSystem::SetAtlasTableReader(&Zobrel::ReadTextureAtlasTable);
    Zobrel::ReserveMemoryForFatalErrors();
    Zobrel::wxWidgets::CrashReporter::Install();
    Zobrel::wxWidgets::FatalGLibMessages::Install();

    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    // Xlib is made safe for threads here, before any thread of the program's
    // own uses a connection beside the toolkit's.
    Zobrel::wxWidgets::DisplayConnection::EnsureItAnswers();
    // The sound driver takes tens of milliseconds to open its device, and
    // finding out what OpenGL offers sets up a second screen in the driver,
    // as long again: both run beside the toolkit's start-up, and the sound
    // system and the first device, made in their usual places, take the
    // results. The probe's display connection is opened here all the same,
    // before the toolkit may grab the server.
    Zobrel::FmodEx::Output::BeginOpeningDefaultDevice();
    Zobrel::BeginProbingDirect3D();
    const int status = Zobrel::wxWidgets::wxZobrelApp::ProgramExitStatus(wxEntry(argc, argv));
    // A run that ends early (a second instance) may still be opening the
    // sound device; nothing is torn down around that opening.
    Zobrel::FmodEx::Output::SettleBeforeExit(status);
    return status;
}
