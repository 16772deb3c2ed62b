#include "Platforms/wxWidgets/VandrilStartup.h"

#include "Common/Core/DebugOutput.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/Paths.h"
#include "Common/Core/Strings.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/Render/FontSystem.h"
#include "Common/Render/TextureManager.h"
#include "Common/Sound/SoundSystem.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileAttributes.h"
#include "Common/Storage/FileOpenFlags.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/wxWidgets/Application.h"
#include "Platforms/wxWidgets/ClassListFile.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/LaunchMode.h"
#include "Platforms/wxWidgets/ProfileSystem.h"
#include "Platforms/wxWidgets/RenderWindow.h"
#include "Platforms/wxWidgets/StartupTimeline.h"

#include <wx/log.h>
#include <wx/snglinst.h>

#include <clocale>
#include <strings.h>

namespace Zobrel::wxWidgets {

namespace {

    // Deleted by shut-down only: a start that declines leaves it to the
    // process end, when wxWidgets is gone and its destructor can no longer
    // run. A lock left behind by a dead process counts as free.
    wxSingleInstanceChecker* InstanceGuard = nullptr;

    // Keeps the guard either way; false only when another instance holds it.
    // A guard that cannot be made counts as no other instance.
    bool ClaimSingleInstance()
    {
        wxLogNull quiet;
        InstanceGuard = new wxSingleInstanceChecker;
        return !InstanceGuard->CreateDefault() || !InstanceGuard->IsAnotherRunning();
    }

    bool HasClassListArgument(int argc, char** argv)
    {
        for (int i = 0; i < argc; ++i) {
            if (strcasecmp(argv[i], "-classlist") == 0)
                return true;
        }
        return false;
    }

    void CreateSingletons()
    {
        // Advertising and Steam stand-ins come first once the script host
        // brings them.
        SubSystemSingleton<Zobrel::FileSystem, FileSystem>::Create();
        SubSystemSingleton<BundleSystem>::Create();
        SubSystemSingleton<Zobrel::ProfileSystem, ProfileSystem>::Create();
        SubSystemSingleton<VarManager>::Create();
        SubSystemSingleton<SoundSystem>::Create();
        // The input system follows the sound system once input exists.
        SubSystemSingleton<Zobrel::RenderSystem, RenderSystem>::Create();
        SubSystemSingleton<Zobrel::RenderWindow, RenderWindow>::Create();
        SubSystemSingleton<TextureManager>::Create();
        SubSystemSingleton<FontSystem>::Create();
        SubSystemSingleton<Zobrel::Application, Application>::Create();
    }

    // Not the reverse of creation: the render system goes before the window.
    void DestroySingletons()
    {
        SubSystemSingleton<Zobrel::Application, Application>::Destroy();
        SubSystemSingleton<FontSystem>::Destroy();
        SubSystemSingleton<TextureManager>::Destroy();
        SubSystemSingleton<Zobrel::RenderSystem, RenderSystem>::Destroy();
        SubSystemSingleton<Zobrel::RenderWindow, RenderWindow>::Destroy();
        SubSystemSingleton<SoundSystem>::Destroy();
        SubSystemSingleton<VarManager>::Destroy();
        SubSystemSingleton<Zobrel::ProfileSystem, ProfileSystem>::Destroy();
        SubSystemSingleton<BundleSystem>::Destroy();
        SubSystemSingleton<Zobrel::FileSystem, FileSystem>::Destroy();
    }

    std::string BaseFolder()
    {
        Zobrel::FileSystem* files = Zobrel::FileSystem::GetInstance();
        return IsScreenSaverMode() ? files->GetExecutableDirectory() : files->GetCurrentDirectory();
    }

    void MountPackageIfPresent(const std::string& baseFolder, const char* name)
    {
        const std::string path = ConcatPaths(baseFolder, name);
        // A folder of that name counts too; mounting it then fails loudly.
        if (Zobrel::FileSystem::GetInstance()->PathExists(path, FIND_FILE_DIRECTORY))
            BundleSystem::GetInstance()->MountPackage(path, OPEN_READ);
    }

    // Later mounts are searched first: loose files win over "Patch.dat",
    // which wins over "Contents.dat".
    void MountGame(const std::string& baseFolder)
    {
        MountPackageIfPresent(baseFolder, "Contents.dat");
        MountPackageIfPresent(baseFolder, "Patch.dat");
        BundleSystem* bundles = BundleSystem::GetInstance();
        bundles->MountDirectory(baseFolder);
        bundles->SetBundlePathForWriting(baseFolder);
    }

    // The script host (the Lua state, the profiler module, the script
    // bindings) is not part of this build yet, so the main script cannot run.
    [[noreturn]] void RunMainScriptWithoutScriptHost(bool debuggerEnabled)
    {
        (void)debuggerEnabled;
        PanicError(__FILE__, __LINE__, "No script host in this build: \"Main.lua\" cannot run");
    }

} // namespace

bool VandrilStartup(int argc, char** argv, int* exitStatus)
{
    int declinedStatus = EXIT_STATUS_OK;
    if (!exitStatus)
        exitStatus = &declinedStatus;
    *exitStatus = EXIT_STATUS_OK;

    SetDepthBufferEnabled(true);
    std::setlocale(LC_NUMERIC, "C");

    // Screen savers may run side by side (the preview and the real one).
    if (!IsScreenSaverMode() && !ClaimSingleInstance()) {
        wxLogError("One instance of application is already running.");
        *exitStatus = EXIT_STATUS_ALREADY_RUNNING;
        return false;
    }
    const bool classListMode = HasClassListArgument(argc, argv);

    CreateSingletons();
    MarkStartupTime("singletons");
    if (classListMode) {
        // The singletons stay alive; the program ends without shut-down.
        WriteClassListFile();
        return false;
    }

    MountGame(BaseFolder());
    if (!BundleSystem::GetInstance()->PathExists("Main.lua", FIND_FILE))
        PanicErrorString(__FILE__, __LINE__, Sprintf("Script \"%s\" not found", "Main.lua"));
    FileAttributes::GetInstance()->LoadAll();
    const bool debuggerEnabled = !BundleSystem::GetInstance()->PathExists("DisableLuaDebugger", FIND_FILE);
    RunMainScriptWithoutScriptHost(debuggerEnabled);
}

int VandrilShutdown()
{
    delete InstanceGuard;
    InstanceGuard = nullptr;
    // The script state is closed here (its "Cleanup" first) once the script
    // host exists.
    DestroySingletons();
    return 0;
}

} // namespace Zobrel::wxWidgets
