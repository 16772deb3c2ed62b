/*
 * Tests the script bindings of the variable manager, the file and bundle systems, the profile
 * system's base calls and the application with its listener. The fixture creates the VarManager
 * and a wxWidgets Application singleton before the script binds `app`, `files` and `vars`.
 * TearDown clears the listener, closes the Lua state and only then destroys the singletons. The
 * listener tests show that a listener set from a script stays alive while the application can call
 * it, and that one deleted inside its own callback lives until that callback returns.
 */
#include "tests/Bindings/BindingFixture.h"

#include "Bindings/Lua__ProfileSystem.h"
#include "Common/App/ApplicationListener.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/wxWidgets/Application.h"

#include <tolua++.h>

#include <fstream>

namespace BindingsTest {
namespace {

using namespace Zobrel;

// The storage services with a temporary folder, the variables, and an
// application that has not started (no cursor manager, no window).
class ServicesTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        SubSystemSingleton<VarManager>::Create();
        SubSystemSingleton<Application, wxWidgets::Application>::Create();
        Check("app = Z.Application:GetInstance(); files = Z.FileSystem:GetInstance()"
              "; vars = Z.VarManager:GetInstance()");
    }
    void TearDown() override
    {
        // The application does not outlive the state in the program.
        Run("app:SetListener(nil); app = nil");
        // The state is closed while the Application still exists, because closing it takes a
        // script listener out of the application; L is nulled so the closed state is not used
        // again.
        lua_close(L);
        L = nullptr;
        SubSystemSingleton<Application, wxWidgets::Application>::Destroy();
        SubSystemSingleton<VarManager>::Destroy();
        BindingTest::TearDown();
    }
};

TEST_F(ServicesTest, VariablesGiveBackTheStringsTheyWereGiven)
{
    // SetInteger returns exactly one value, the name; SetString returns the name and the value.
    // Looking up 'LIVES' and 'name' finds the variables set as 'Lives' and 'Name', and
    // GetAsInteger returns the value followed by the name as passed. An unknown name reports
    // VAR_TYPE_NODATA.
    ExpectValues({
        { "select('#', vars:SetInteger('Lives', 3))", "1" },
        { "vars:SetInteger('Lives', 3)", "Lives" },
        { "table.concat({ vars:SetString('Name', 'Ada') }, ' ')", "Name Ada" },
        { "table.concat({ vars:GetAsInteger('LIVES') }, ' ')", "3 LIVES" },
        { "vars:GetAsString('name')", "Ada" },
        { "vars:GetDataType('Lives') == Z.VAR_TYPE_INTEGER", "true" },
        { "vars:GetDataType('Missing') == Z.VAR_TYPE_NODATA", "true" },
    });
    Check("vars:SetFloat('Speed', 1.5)");
    // 1.5 is exact in single precision, so the C++ read compares equal.
    EXPECT_EQ(VarManager::GetInstance()->GetAsFloat("Speed"), 1.5f);
}

TEST_F(ServicesTest, DirectoryContentsReplaceTheListAndFailOnAMissingFolder)
{
    std::ofstream(At("a.txt")) << "a";
    std::ofstream(At("b.txt")) << "b";
    // The stale entry shows that a listing replaces the list's contents rather than appending to
    // them.
    Check("root = '" + dir.Path() + "'; list = Z.StringVector(); list:push_back('stale')");
    // A listing of the folder returns true with both files and no stale entry; a missing folder
    // returns false and leaves the list empty. FIND_FILE makes PathExists false for a directory.
    // CopyFile with true refuses to replace the existing b.txt, returning false with the target
    // path as third result; without the flag the copy succeeds. The recursive create and remove
    // work on nested folders.
    ExpectValues({
        { "table.concat({ tostring(files:GetDirectoryContents(list, root, Z.FIND_FILE)), list:size() }, ' ')", "true 2" },
        { "list[0] ~= 'stale' and list[1] ~= 'stale'", "true" },
        { "table.concat({ tostring(files:GetDirectoryContents(list, root .. '/none')), list:size() }, ' ')", "false 0" },
        { "files:PathExists(root)", "true" },
        { "files:PathExists(root, Z.FIND_FILE)", "false" },
        { "select(3, files:CopyFile(root .. '/a.txt', root .. '/b.txt', true)) == root .. '/b.txt'", "true" },
        { "files:CopyFile(root .. '/a.txt', root .. '/b.txt', true)", "false" },
        { "files:CopyFile(root .. '/a.txt', root .. '/b.txt')", "true" },
        { "files:CreateDirectory(root .. '/x/y', true)", "true" },
        { "files:RemoveDirectory(root .. '/x', true)", "true" },
        { "files:DeleteFile(root .. '/a.txt')", "true" },
        { "files:PathExists(root .. '/a.txt')", "false" },
    });
    // A nil list is rejected with a script error.
    EXPECT_NE(ErrorOf("files:GetDirectoryContents(nil, root)"), "");

    // The bundle system sees the same folder, mounted as the game's bundle.
    Check("bundles = Z.BundleSystem:GetInstance()");
    // Bundle paths are relative to the folder: PathExists returns true and the path, and the
    // listing finds one file because a.txt was deleted above. SetBundlePathForWriting returns the
    // path it was given.
    ExpectValues({
        { "table.concat({ tostring(bundles:PathExists('b.txt')), select(2, bundles:PathExists('b.txt')) }, ' ')", "true b.txt" },
        { "bundles:GetDirectoryContents(list, '', Z.FIND_FILE) and list:size()", "1" },
        { "bundles:SetBundlePathForWriting('saves')", "saves" },
        { "bundles:GetBundlePathForWriting()", "saves" },
    });
}

// Overrides every method with fixed answers, so a script call can be compared with the base call
// of the same method.
class FixedPathProfiles : public Lua__ProfileSystem {
public:
    std::string GetProfilePath() override { return "/saves/profile.dat"; }
    int CheckData() override { return PROFILE_NODATA; }
    int CheckFreeSpace() override { return PROFILE_OK; }
    bool DeleteProfile() override { return true; }
    int Load(MemoryStream&) override { return PROFILE_OK; }
    int Save(MemoryStream&) override { return PROFILE_OK; }
    bool GetUseGlobalDirectory() override { return true; }
    void SetUseGlobalDirectory(bool) override {}
};

TEST_F(ServicesTest, TheProfileBaseCallAnswersTheInterfacesEmptyPath)
{
    FixedPathProfiles profiles;
    // Pushed without ownership, so Lua never frees this stack object.
    tolua_pushusertype(L, &profiles, "Zobrel::Lua__ProfileSystem");
    lua_setglobal(L, "profiles");
    ExpectValues({
        { "profiles:GetProfilePath()", "/saves/profile.dat" },
        { "profiles:ProfileSystem__GetProfilePath()", "" },
        { "profiles:CheckData() == Z.PROFILE_NODATA", "true" },
    });
    // After 200000 the smaller size 4 does not lower the stored value; the global is cleared
    // before the object goes out of scope.
    Check("profiles:SetProfileSize(200000); profiles:SetProfileSize(4); profiles = nil");
    EXPECT_EQ(profiles.GetProfileSize(), 200000);
}

TEST_F(ServicesTest, AnInstalledListenerLivesWhileTheApplicationMayCallIt)
{
    // The listener is local to the chunk, so after it ends only the application refers to it.
    Check("calls = {}"
          "; local listener = Z.Lua__ApplicationListener()"
          "; listener:tolua__set_instance({ OnUpdate = function(self, ms) calls[#calls + 1] = 'update ' .. ms end,"
          "                                 OnClose = function() calls[#calls + 1] = 'close' end })"
          "; app:SetListener(listener)");
    CollectGarbage();
    CollectGarbage();
    Application* application = Application::GetInstance();
    ASSERT_NE(application->GetListener(), nullptr);
    // A call from C++ reaches the script's OnUpdate, and closing the window reaches its OnClose.
    application->GetListener()->OnUpdate(16);
    application->OnWindowClose();
    EXPECT_EQ(Eval("table.concat(calls, ',')"), "update 16,close");

    // Installing the same listener again, then another, keeps the one
    // installed; clearing it lets it go.
    Check("local l = Z.Lua__ApplicationListener(); app:SetListener(l); app:SetListener(l)");
    CollectGarbage();
    EXPECT_NE(application->GetListener(), nullptr);
    Check("app:SetListener(nil)");
    EXPECT_EQ(application->GetListener(), nullptr);
}

TEST_F(ServicesTest, AnInstalledListenerIsNotTheScriptsToDestroy)
{
    // The application would call it after it was freed.
    Check("l = Z.Lua__ApplicationListener:new(); plain = Z.ApplicationListener:new(); app:SetListener(l)");
    // While installed, both delete and takeownership are refused with the type and the reason.
    EXPECT_EQ(ErrorOf("l:delete()"), "delete: the engine owns this Zobrel::Lua__ApplicationListener: the application's listener");
    EXPECT_EQ(ErrorOf("tolua.takeownership(l)"), "takeownership: the engine owns this Zobrel::Lua__ApplicationListener: the application's listener");
    Check("app:SetListener(plain)");
    EXPECT_EQ(ErrorOf("plain:delete()"), "delete: the engine owns this Zobrel::ApplicationListener: the application's listener");
    // Once cleared, both listeners can be deleted by the script.
    Check("app:SetListener(nil); l:delete(); plain:delete()");
    EXPECT_EQ(Application::GetInstance()->GetListener(), nullptr);
}

// A listener whose method look-up (the instance's __index) runs `action`
// first, as a script's own look-up may: the listener is deleted before its
// callback has even been called.
constexpr const char* ListenerDeletedInLookUp = "function ListenerDoing(action)"
                                                "  local l = Z.Lua__ApplicationListener:new()"
                                                "  l:tolua__set_instance(setmetatable({}, { __index = function(_, name)"
                                                "    action(l); calls[#calls + 1] = name"
                                                "    return function() calls[#calls + 1] = 'called' end"
                                                "  end }))"
                                                "  return l "
                                                "end";

TEST_F(ServicesTest, AListenerDeletedInsideItsCallbackLivesUntilTheCallbackReturns)
{
    // For each callback the listener deletes itself during the look-up; the callback it found
    // still runs ('called'), while the script's handle fails at once.
    Check(ListenerDeletedInLookUp);
    for (const char* callback : { "OnUpdate", "OnClose", "OnInputDeviceListChange", "OnGainFocus", "OnLoseFocus" }) {
        SCOPED_TRACE(callback);
        // Calling the method from the script goes through the bound listener, which looks the
        // method up on the instance table and so runs the look-up's action.
        Check(std::string("calls = {}; l = ListenerDoing(function(l) l:delete() end); l:") + callback + "()");
        EXPECT_EQ(Eval("table.concat(calls, ',')"), callback + std::string(",called"));
        // The script lost it at once.
        EXPECT_NE(ErrorOf("l:OnClose()"), "");
    }
}

TEST_F(ServicesTest, AListenerReplacedAndDeletedInsideItsCallbackLivesUntilTheCallbackReturns)
{
    Check(ListenerDeletedInLookUp);
    // The look-up installs `other` and then deletes the old listener, all inside the old
    // listener's callback.
    Check("calls = {}; other = Z.Lua__ApplicationListener:new()"
          "; old = ListenerDoing(function(l) app:SetListener(other); l:delete() end)"
          "; app:SetListener(old)");
    Application* application = Application::GetInstance();
    ApplicationListener* old = application->GetListener();
    // Called from C++ through the pointer saved before the callback; the listener must still exist
    // for the call to return.
    old->OnUpdate(16);
    EXPECT_EQ(Eval("table.concat(calls, ',')"), "OnUpdate,called");
    EXPECT_NE(application->GetListener(), nullptr);
    EXPECT_NE(application->GetListener(), old);
    EXPECT_NE(ErrorOf("old:OnUpdate(1)"), "");
    // `other` is still installed, so it is cleared before the script deletes it.
    Check("app:SetListener(nil); other:delete()");
}

TEST_F(ServicesTest, ClosingTheStateTakesTheListenerOutOfTheApplication)
{
    Check("app:SetListener(Z.Lua__ApplicationListener())");
    ASSERT_NE(Application::GetInstance()->GetListener(), nullptr);
    // Closing the state clears the application's listener by itself.
    lua_close(L);
    L = nullptr;
    EXPECT_EQ(Application::GetInstance()->GetListener(), nullptr);
    // A new state replaces the closed one, because TearDown still runs script code and closes L.
    L = CreateLuaState(false);
    OpenScriptBindings(L);
    Run("Z = Zobrel; app = Z.Application:GetInstance()");
}

TEST_F(ServicesTest, TheApplicationWithoutCursorManagerHasNoSystemCursors)
{
    // With no cursor manager the setting does not stick and reads back false.
    Check("app.systemCursorsEnabled = true");
    // The base listener methods return no values, whether called on a plain listener or as the
    // base call of a script one.
    ExpectValues({
        { "app.systemCursorsEnabled", "false" },
        { "app.rootScene", "nil" },
        { "app.showStatistics", "false" },
        { "select('#', Z.ApplicationListener():OnUpdate(5))", "0" },
        { "select('#', Z.Lua__ApplicationListener():ApplicationListener__OnClose())", "0" },
    });
    // Fields set from the script are read back on the C++ object.
    Check("app.windowVirtualExtent = Z.Aabb2(1, 2, 30, 40); app.showStatistics = true");
    EXPECT_EQ(Application::GetInstance()->windowVirtualExtent.maxs.y, 40.0f);
    EXPECT_TRUE(Application::GetInstance()->showStatistics);
}

} // namespace
} // namespace BindingsTest
