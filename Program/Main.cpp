// The Vandril program: registers the engine's classes and platform hooks,
// then hands over to wxWidgets, whose application object starts the game.
#include "Common/Animation/AnimationClasses.h"
#include "Common/DirectX/DxTexture.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Render/Font.h"
#include "Common/Scene/SceneClasses.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Objects/TextureAtlasTable.h"
#include "Platforms/wxWidgets/CrashReporter.h"
#include "Platforms/wxWidgets/PlatformFiles.h"
#include "Platforms/wxWidgets/PlatformInput.h"
#include "Platforms/wxWidgets/StartupTimeline.h"
#include "Platforms/wxWidgets/wxZobrelApp.h"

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
}

} // namespace

int main(int argc, char** argv)
{
    Zobrel::wxWidgets::MarkStartupTime("main");
    RegisterEngineClasses();
    Zobrel::wxWidgets::InstallPlatformFiles();
    Zobrel::wxWidgets::InstallPlatformInput();
    Zobrel::wxWidgets::InstallDeviceTextures();
    Zobrel::BundleSystem::SetAtlasTableReader(&Zobrel::ReadTextureAtlasTable);
    Zobrel::wxWidgets::CrashReporter::Install();

    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    const int status = wxEntry(argc, argv);
    return Zobrel::wxWidgets::wxZobrelApp::ProgramExitStatus(status);
}
