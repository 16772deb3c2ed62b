#include "Platforms/wxWidgets/VandrilStartup.h"

#include "Bindings/ScriptBindings.h"
#include "Common/App/LuaProfiler.h"
#include "Common/App/LuaState.h"
#include "Common/App/PlayHaven.h"
#include "Common/App/ScriptDebuggerHooks.h"
#include "Common/App/ScriptUtilities.h"
#include "Common/App/Steam.h"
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
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/InputSystem.h"
#include "Platforms/wxWidgets/LaunchMode.h"
#include "Platforms/wxWidgets/ProfileSystem.h"
#include "Platforms/wxWidgets/RenderWindow.h"
#include "Platforms/wxWidgets/StartupTimeline.h"
#include "Platforms/wxWidgets/wxDxCanvas.h"

#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include <lua.hpp>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

namespace Zobrel::wxWidgets {

namespace {

    // Deleted by shut-down only: a start that declines leaves it to the
    // process end, when wxWidgets is gone and its destructor can no longer
    // run. A lock left behind by a dead process counts as free.
    wxSingleInstanceChecker* InstanceGuard = nullptr;
    // The game's script state, from start-up to shut-down.
    lua_State* ScriptState = nullptr;

    // Whether the process whose id the lock file holds still runs. A lock
    // that cannot be read (gone, or no descriptor left) names no one.
    bool LockOwnerRuns(const std::string& lockFile)
    {
        const int descriptor = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0)
            return false;
        char digits[32] = {};
        const ssize_t got = ::read(descriptor, digits, sizeof digits - 1);
        ::close(descriptor);
        const long owner = got > 0 ? std::strtol(digits, nullptr, 10) : 0;
        return owner > 0 && (::kill(static_cast<pid_t>(owner), 0) == 0 || errno == EPERM);
    }

    // Keeps the guard either way; false only when another instance holds it.
    // A guard that cannot be made counts as no other instance; so does a lock
    // of a process that has ended, which the guard itself takes for a live
    // one when it has no descriptor left to take the lock over.
    bool ClaimSingleInstance()
    {
        wxLogNull quiet;
        const wxString name = wxTheApp->GetAppName() + "-" + wxGetUserId();
        InstanceGuard = new wxSingleInstanceChecker;
        if (!InstanceGuard->Create(name, wxGetHomeDir()) || !InstanceGuard->IsAnotherRunning())
            return true;
        return !LockOwnerRuns(std::string(wxGetHomeDir().fn_str()) + "/" + std::string(name.fn_str()));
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
        SubSystemSingleton<PlayHaven>::Create();
        SubSystemSingleton<Steam>::Create();
        SubSystemSingleton<Zobrel::FileSystem, FileSystem>::Create();
        SubSystemSingleton<BundleSystem>::Create();
        SubSystemSingleton<Zobrel::ProfileSystem, ProfileSystem>::Create();
        SubSystemSingleton<VarManager>::Create();
        SubSystemSingleton<SoundSystem>::Create();
        SubSystemSingleton<Zobrel::InputSystem, InputSystem>::Create();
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
        SubSystemSingleton<Zobrel::InputSystem, InputSystem>::Destroy();
        SubSystemSingleton<SoundSystem>::Destroy();
        SubSystemSingleton<VarManager>::Destroy();
        SubSystemSingleton<Zobrel::ProfileSystem, ProfileSystem>::Destroy();
        SubSystemSingleton<BundleSystem>::Destroy();
        SubSystemSingleton<Zobrel::FileSystem, FileSystem>::Destroy();
        SubSystemSingleton<Steam>::Destroy();
        SubSystemSingleton<PlayHaven>::Destroy();
    }

    // A screen saver's game lies beside the program file by the name it was
    // started with (a link's folder, not its target's).
    std::string BaseFolder()
    {
        if (IsScreenSaverMode())
            return ExtractBranch(GetProgramPath());
        return Zobrel::FileSystem::GetInstance()->GetCurrentDirectory();
    }

    void MountPackageIfPresent(const std::string& baseFolder, const char* name)
    {
        const std::string path = ConcatPaths(baseFolder, name);
        // A folder of that name counts too; mounting it then fails loudly.
        if (!Zobrel::FileSystem::GetInstance()->PathExists(path, FIND_FILE_DIRECTORY))
            return;
        // A game that ran without its contents or its patch would fail later
        // and elsewhere, or run unpatched; the damaged bundle is what to name.
        if (!BundleSystem::GetInstance()->MountPackage(path, OPEN_READ))
            PanicErrorString(__FILE__, __LINE__, Sprintf("Packed bundle is corrupted: %s", path.c_str()));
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

    void PrintProfilerReport(void* luaState, const char* text)
    {
        LuaPrintHandler(static_cast<lua_State*>(luaState), text);
    }

    int CountLiveScriptThreads() { return ScriptState ? GetLiveScriptThreadCount(ScriptState) : 0; }

    void StartScriptHost(bool debuggerEnabled)
    {
        ScriptState = CreateLuaState(debuggerEnabled);
        OpenProfilerLibrary(ScriptState, &PrintProfilerReport, ScriptState);
        lua_settop(ScriptState, 0);
        OpenScriptBindings(ScriptState);
        Zobrel::Application::GetInstance()->SetScriptThreadCounter(&CountLiveScriptThreads);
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
    // Nothing can be shown: the run ends after the message, the game unrun.
    if (IsUnsupportedCardReported()) {
        *exitStatus = EXIT_STATUS_FAILED;
        return false;
    }
    if (classListMode) {
        // The singletons stay alive; the program ends without shut-down.
        WriteClassList();
        return false;
    }

    MountGame(BaseFolder());
    if (!BundleSystem::GetInstance()->PathExists("Main.lua", FIND_FILE))
        PanicErrorString(__FILE__, __LINE__, Sprintf("Script \"%s\" not found", "Main.lua"));
    FileAttributes::GetInstance()->LoadAll();
    FontSystem::GetInstance()->PrepareDefaultFont();
    StartScriptHost(!BundleSystem::GetInstance()->PathExists("DisableLuaDebugger", FIND_FILE));

    DebugPrint("Executing Lua script.\n");
    RunScript(ScriptState, "Main.lua");
    MarkStartupTime("script");
    DebugPrint("Lua script finished.\n");
    return true;
}

void RunScript(lua_State* L, const std::string& path)
{
    if (LoadScriptFile(L, path.c_str()) != 0)
        PanicErrorString(__FILE__, __LINE__, "Failed to load script: " + ScriptErrorText(L, -1));
    // Through the debugger client when one is attached: a script that the
    // debugger aborted comes back as a success.
    if (ScriptProtectedCall(L, 0, LUA_MULTRET, 0) != 0)
        PanicErrorString(__FILE__, __LINE__, "Failed to run script: " + ScriptErrorText(L, -1));
}

int VandrilShutdown()
{
    delete InstanceGuard;
    InstanceGuard = nullptr;
    if (ScriptState) {
        // The overlay stops asking before the state goes.
        Zobrel::Application::GetInstance()->SetScriptThreadCounter(nullptr);
        CloseLuaState(ScriptState);
        ScriptState = nullptr;
    }
    DestroySingletons();
    return 0;
}

} // namespace Zobrel::wxWidgets
