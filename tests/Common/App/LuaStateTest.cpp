/*
 * Exercises the engine's script state through the ScriptTest fixture. Each test writes scripts
 * into the mounted temporary folder or into a packed bundle, runs chunks with Run, and reads
 * results back as tostring text with Eval. The tests cover the globals the state exposes, how
 * require searches package.path and caches results, and how module builds its table. They also
 * cover how LoadScriptFile names and reads files, how Print writes, how errors outside a protected
 * call end the process, how threads are counted, and how coroutine tracebacks compare with plain
 * Lua. Debugger hooks are process-wide, so each test that installs them installs an empty set
 * again before checking.
 */
#include "Common/App/LuaState.h"

#include "Common/App/ScriptDebuggerHooks.h"
#include "Common/Core/DebugOutput.h"
#include "Common/Storage/PackedBundle.h"
#include "tests/Common/App/ScriptFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace AppTest {
namespace {

using namespace Zobrel;

TEST_F(ScriptTest, OnlyTheSafeLibrariesAndTheEngineGlobalsExist)
{
    // Each name must evaluate to the text "nil"; the streamed name shows which global was found
    // when a case fails.
    for (const char* absent : { "io", "os", "print", "dofile", "loadfile" })
        EXPECT_EQ(Eval(absent), "nil") << absent;
    // Standard library functions, engine globals and the package helpers are mixed here; type() of
    // each must give "function".
    for (const char* present : { "string.format", "table.insert", "math.floor", "debug.getinfo", "require", "module",
             "GetScriptPath", "GetScriptDirectory", "Print", "coroutine.wrap", "pcall", "package.seeall" })
        EXPECT_EQ(Eval("type(" + std::string(present) + ")"), "function") << present;
    // The engine's own package table, with none of the standard package
    // library's loaders.
    EXPECT_EQ(Eval("(function() local keys = {} for k in pairs(package) do keys[#keys + 1] = k end "
                   "table.sort(keys) return table.concat(keys, ' ') end)()"),
        "loaded path seeall");
    // The default search path holds two templates separated by a semicolon; the C++ literal
    // doubles the backslash of the first one.
    EXPECT_EQ(Eval("package.path"), ".\\?.lua;?.lua");
    // rawequal checks identity, so a module cached through package.loaded is the same entry the
    // registry's _LOADED table holds.
    EXPECT_EQ(Eval("rawequal(package.loaded, debug.getregistry()._LOADED)"), "true");
    // The function environment of require is the package table itself, not the globals table.
    EXPECT_EQ(Eval("rawequal(package, debug.getfenv(require))"), "true");
    EXPECT_EQ(Eval("type(debug.getregistry()._LOADLIB)"), "table");
}

TEST_F(ScriptTest, RequireTriesTheTemplatesInOrderWithDotsKept)
{
    // The same module name sits in two folders so the test can show that the earlier template
    // wins, and that the dot in a.b stays part of the file name.
    dir.WriteFile("first/a.b.lua", "return 'first'");
    dir.WriteFile("second/a.b.lua", "return 'second'");
    dir.WriteFile("second/c.lua", "return 'c from second'");
    // The leading semicolon and the doubled one leave empty templates, and require still resolves
    // through the two real ones.
    ASSERT_EQ(Run("package.path = ';first/?.lua;;second/?.lua'"), "");
    EXPECT_EQ(Eval("require 'a.b'"), "first");
    EXPECT_EQ(Eval("require 'c'"), "c from second");
    // The position test:1 comes from the '=test' chunk name that Run gives every chunk.
    EXPECT_EQ(Run("require 'missing'"), "test:1: error loading module 'missing':\n\tfile not found or cannot be read");
    // Read again at every call: a folder put in front is searched first.
    dir.WriteFile("lib/c.lua", "return 'c from lib'");
    // The cached entry must be cleared, or require 'c' would return the earlier result without
    // searching again.
    ASSERT_EQ(Run("package.loaded.c = nil; package.path = 'lib/?.lua;' .. package.path"), "");
    EXPECT_EQ(Eval("require 'c'"), "c from lib");
    // Assigning a table is accepted; the rejection only comes at the next require.
    ASSERT_EQ(Run("package.path = {}"), "");
    EXPECT_EQ(Run("require 'other'"), "test:1: 'package.path' must be a string");
}

TEST_F(ScriptTest, RequireStoresTheResultAndRunsAModuleOnce)
{
    // silent.lua returns nothing, so require stores and returns true, and the loads counter shows
    // that the second require did not run the file again.
    dir.WriteFile("silent.lua", "loads = (loads or 0) + 1");
    // The module receives the name it was required by as its vararg, here 'valued'.
    dir.WriteFile("valued.lua", "local name = ... ; return { name = name }");
    EXPECT_EQ(Eval("require 'silent'"), "true");
    EXPECT_EQ(Eval("require 'silent'"), "true");
    EXPECT_EQ(Eval("loads"), "1");
    EXPECT_EQ(Eval("require('valued').name"), "valued");
    // Both calls give the one cached table.
    EXPECT_EQ(Eval("rawequal(require 'valued', require 'valued')"), "true");
}

TEST_F(ScriptTest, RequireReportsLoopsAndBrokenModules)
{
    // A module that requires itself while loading gets the loop error instead of recursing without
    // end.
    dir.WriteFile("loop.lua", "require 'loop'");
    dir.WriteFile("broken.lua", "this is not lua");
    EXPECT_NE(Run("require 'loop'").find("loop or previous error loading module 'loop'"), std::string::npos);
    const std::string error = Run("require 'broken'");
    // Comparing with rfind at 0 pins only the prefix; the rest of the message comes from the Lua
    // parser.
    EXPECT_EQ(error.rfind("test:1: error loading module 'broken' from file 'broken.lua':\n\t'broken.lua:1:", 0), 0u)
        << error;
}

TEST_F(ScriptTest, ModuleBuildsTheTableAndBecomesTheCallersEnvironment)
{
    // package.seeall lets the module body read globals such as math, while the functions it
    // defines land in the module table.
    dir.WriteFile("geo.shapes.lua", "module(..., package.seeall)\n"
                                    "function Area(w, h) return w * h end\n"
                                    "seen = tostring(math ~= nil)\n");
    EXPECT_EQ(Eval("require('geo.shapes')._NAME"), "geo.shapes");
    // _PACKAGE is the name up to and including its last dot: 'geo.' for 'geo.shapes'.
    EXPECT_EQ(Eval("geo.shapes._PACKAGE"), "geo.");
    EXPECT_EQ(Eval("rawequal(geo.shapes._M, geo.shapes)"), "true");
    EXPECT_EQ(Eval("geo.shapes.Area(3, 4)"), "12");
    EXPECT_EQ(Eval("geo.shapes.seen"), "true");
    // Area was defined in the module's environment, so it never reaches the globals.
    EXPECT_EQ(Eval("Area"), "nil");

    // taken already holds a number, so no module table can be made under it.
    EXPECT_EQ(Run("taken = 5; module 'taken.inner'"), "test:1: name conflict for module 'taken.inner'");
    // Called through pcall, module has no Lua function as its caller; error(e, 0) rethrows without
    // adding a position, so Run returns the bare message.
    EXPECT_EQ(Run("pcall(error, 'x'); local ok, e = pcall(module, 'm'); error(e, 0)"),
        "'module' not called from a Lua function");
}

TEST_F(ScriptTest, ScriptsInPackedBundlesKnowTheirNormalisedPath)
{
    {
        // The bundle is written in its own block, so its object is released before the same file
        // is mounted for reading.
        auto bundle = PackedBundle::Open(dir / "Contents.dat", OPEN_CREATE_ALWAYS);
        ASSERT_NE(bundle, nullptr);
        FileHandle* file = bundle->OpenFile("Scripts/Game/Main.lua", OPEN_CREATE_ALWAYS);
        const std::string code = "path, folder, chunk = GetScriptPath(), GetScriptDirectory(), "
                                 "debug.getinfo(1, 'S').source";
        bundle->WriteFile(file, code.data(), static_cast<int>(code.size()));
        bundle->CloseFile(file);
    }
    ASSERT_TRUE(bundles->MountPackage(dir / "Contents.dat", OPEN_READ));
    // The C++ literal holds two backslashes; they, the mixed separators and the ./ segment are all
    // normalised to the forward-slash path checked below.
    ASSERT_EQ(LoadScriptFile(L, "Scripts\\\\Game/./Main.lua"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    // The @ prefix marks a chunk loaded from a file, as in standard Lua.
    EXPECT_EQ(Eval("chunk"), "@Scripts/Game/Main.lua");
    EXPECT_EQ(Eval("path"), "Scripts/Game/Main.lua");
    // The folder keeps its trailing slash.
    EXPECT_EQ(Eval("folder"), "Scripts/Game/");

    // Called from native code there is no calling script.
    for (const char* function : { "GetScriptPath", "GetScriptDirectory" }) {
        // lua_call from C leaves no calling script, so both functions return the empty string.
        lua_getglobal(L, function);
        lua_call(L, 0, 1);
        EXPECT_STREQ(lua_tostring(L, -1), "");
        lua_pop(L, 1);
    }
}

TEST_F(ScriptTest, LoadScriptFileReportsMissingNamesAndFiles)
{
    struct Case {
        const char* path;
        int status;
        const char* message;
    };
    // A null name and an empty name fail the same way, and a missing file names the path tried;
    // each failure leaves one message on the stack, which the loop pops.
    for (const Case& c : { Case { nullptr, 6, "File name is not specified" },
             Case { "", 6, "File name is not specified" }, Case { "none.lua", 6, "Failed to open file none.lua" } }) {
        EXPECT_EQ(LoadScriptFile(L, c.path), c.status);
        EXPECT_STREQ(lua_tostring(L, -1), c.message);
        lua_pop(L, 1);
    }
    dir.WriteFile("bad.lua", "x = = 1");
    // A syntax error returns Lua's own status code, unlike the cases above.
    EXPECT_EQ(LoadScriptFile(L, "bad.lua"), LUA_ERRSYNTAX);
    lua_pop(L, 1);

    // Larger than one read buffer.
    dir.WriteFile("big.lua", "x = 0\n" + std::string(70000, ' ') + "x = 42");
    // x ends as 42 only if all text after the first read is loaded too; a load that stopped early
    // would leave 0.
    ASSERT_EQ(LoadScriptFile(L, "big.lua"), 0);
    lua_call(L, 0, 0);
    EXPECT_EQ(Eval("x"), "42");
}

TEST_F(ScriptTest, LoadScriptFileReportsAFileThatCannotBeRead)
{
    {
        auto bundle = PackedBundle::Open(dir / "Contents.dat", OPEN_CREATE_ALWAYS);
        FileHandle* file = bundle->OpenFile("Cut.lua", OPEN_CREATE_ALWAYS);
        // The 5000 dashes make the file reach far past byte 100 of the bundle, where truncate cuts
        // it.
        const std::string code = "x = 1\n" + std::string(5000, '-') + "\n";
        bundle->WriteFile(file, code.data(), static_cast<int>(code.size()));
        bundle->CloseFile(file);
    }
    ASSERT_TRUE(bundles->MountPackage(dir / "Contents.dat", OPEN_READ));
    // The bundle loses its end after mounting, as on a failing disk.
    ASSERT_EQ(truncate((dir / "Contents.dat").c_str(), 100), 0);
    // A failed read gives the same status as a missing file; the message starts with the path, and
    // the reason after it is not pinned.
    EXPECT_EQ(LoadScriptFile(L, "Cut.lua"), 6);
    EXPECT_EQ(std::string(lua_tostring(L, -1)).rfind("Failed to read data from file Cut.lua: ", 0), 0u)
        << lua_tostring(L, -1);
    // Only the error message is left on the stack.
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(ScriptTest, PrintWritesItsLastArgumentAsPlainText)
{
    DebugCapture capture;
    struct Case {
        const char* arguments;
        const char* printed;
    };
    // Only the last argument is printed, followed by a newline; with no arguments nothing is
    // written, and nil and false are printed by name.
    for (const Case& c : { Case { "'a', 'b'", "b\n" }, Case { "", "" }, Case { "1.5", "1.5\n" },
             Case { "'x', nil", "nil\n" }, Case { "false", "false\n" } }) {
        capture.Clear();
        ASSERT_EQ(Run(std::string("Print(") + c.arguments + ")"), "");
        EXPECT_EQ(capture.Text(), c.printed) << c.arguments;
    }
    // No metamethod runs: the value shows as the standard print shows a table.
    capture.Clear();
    ASSERT_EQ(Run("Print(setmetatable({}, { __tostring = function() return 'hidden' end }))"), "");
    // The default text of a table is table: 0x followed by an address, so only that prefix is
    // compared.
    EXPECT_EQ(capture.Text().rfind("table: 0x", 0), 0u) << capture.Text();
}

TEST_F(ScriptTest, UnprotectedErrorsArePanics)
{
    // EXPECT_EXIT runs the block in a child process; lua_error outside any protected call reaches
    // the panic path, which prints the message and exits with 1.
    EXPECT_EXIT(
        {
            lua_pushliteral(L, "boom");
            lua_error(L);
        },
        testing::ExitedWithCode(1), Literally("unprotected error in call to Lua API (boom)"));
    // An error object that is not a string gets a placeholder in the panic text.
    EXPECT_EXIT(
        {
            lua_newtable(L);
            lua_error(L);
        },
        testing::ExitedWithCode(1), Literally("unprotected error in call to Lua API ((error object is not a string))"));
    ASSERT_EQ(Run("function Cleanup() error('late', 0) end"), "");
    // CloseLuaState calls Cleanup outside a protected call, so an error there panics as well.
    EXPECT_EXIT(CloseLuaState(L), testing::ExitedWithCode(1), Literally("unprotected error in call to Lua API (late)"));
}

TEST_F(ScriptTest, ClosingCallsCleanupFirst)
{
    DebugCapture capture;
    ASSERT_EQ(Run("function Cleanup() Print('bye') end"), "");
    CloseLuaState(L);
    // L is cleared so the fixture's TearDown does not close the state a second time.
    L = nullptr;
    EXPECT_EQ(capture.Text(), "bye\n");
}

TEST_F(ScriptTest, LiveThreadsAreCountedAndWrapStillWorks)
{
    // Ten coroutines are created and three are kept in a global table; the other seven become
    // garbage once the loop ends.
    ASSERT_EQ(Run("kept = {}\n"
                  "for i = 1, 10 do\n"
                  "  local co = coroutine.create(function() end)\n"
                  "  if i <= 3 then kept[i] = co end\n"
                  "end"),
        "");
    EXPECT_EQ(GetLiveScriptThreadCount(L), 10);
    ASSERT_EQ(Run("collectgarbage()"), "");
    // A full collection frees the seven unreferenced threads and leaves the three kept ones.
    EXPECT_EQ(GetLiveScriptThreadCount(L), 3);

    ASSERT_EQ(Run("local gen = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end)\n"
                  "first, second = gen(1), gen(10)"),
        "");
    // gen(1) yields 1 + 1 = 2; gen(10) resumes with b = 10 and returns 10 * 2 = 20.
    EXPECT_EQ(Eval("first .. ',' .. second"), "2,20");
    // The wrapped error keeps the inner position test:1 and gains the caller's test:2.
    EXPECT_EQ(Run("local f = coroutine.wrap(function() error('inner') end)\nf()"), "test:2: test:1: inner");
    // The count is 5: the three kept threads plus the two made by wrap in this test, which have
    // not been collected yet.
    EXPECT_EQ(GetLiveScriptThreadCount(L), 5);
}

// A backtrace across a resume (what the debugger shows) has no frame that
// plain Lua's would not: the engine's resume and wrap resume the thread
// themselves, and the errors they pass on read the same.
TEST_F(ScriptTest, AStackAcrossAResumeReadsAsPlainLuas)
{
    // Each chunk leaves in `seen` what a coroutine saw of its resumer's stack.
    const char* const chunks[] = {
        "local outer\n"
        "local function gen() seen = debug.traceback(outer) end\n"
        "local function runco() coroutine.resume(coroutine.create(gen)) end\n"
        "outer = coroutine.create(runco)\n"
        "coroutine.resume(outer)",
        "local outer\n"
        "local function runco()\n"
        "  local gen = coroutine.wrap(function() seen = debug.traceback(outer) end)\n"
        "  gen()\n"
        "end\n"
        "outer = coroutine.create(runco)\n"
        "coroutine.resume(outer)",
        "seen = select(2, pcall(coroutine.wrap(function() error('inner') end)))",
        "seen = table.concat({ tostring(coroutine.resume(coroutine.create(function() error('inner') end))) }, ' ')",
        "local co = coroutine.create(function() end)\ncoroutine.resume(co)\n"
        "seen = select(2, coroutine.resume(co)) .. ' ' .. select(2, pcall(coroutine.resume, 1))",
    };
    // A plain Lua state with the standard libraries gives the reference value that each chunk's
    // seen is compared against.
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    for (const char* chunk : chunks) {
        ASSERT_EQ(Run(chunk), "") << chunk;
        // The || calls lua_pcall only when loading succeeded; any nonzero status fails the
        // assertion, with the message from the top of the stack.
        ASSERT_EQ(luaL_loadbuffer(plain, chunk, std::strlen(chunk), "=test") || lua_pcall(plain, 0, 0, 0), 0)
            << lua_tostring(plain, -1);
        lua_getglobal(plain, "seen");
        EXPECT_EQ(Eval("seen"), lua_tostring(plain, -1)) << chunk;
        lua_pop(plain, 1);
    }
    lua_close(plain);
}

// A stand-in for the debugger client, recording what the state asks of it.
struct FakeDebugger {
    // Shared by all the hooks, in call order, and cleared by each test before it installs them.
    static inline std::vector<std::string> calls;
    static int Attach(lua_State* L)
    {
        calls.push_back("attach");
        OpenScriptLibraries(L);
        return 0;
    }
    static bool Detach(lua_State* L)
    {
        calls.push_back("detach");
        // Detach is responsible for closing the state and reports success with true.
        lua_close(L);
        return true;
    }
    static int Print(lua_State*, const char* text)
    {
        calls.push_back(std::string("print ") + text);
        return 0;
    }
    static inline bool connected = false;
    static bool IsConnected(lua_State*) { return connected; }
};

TEST_F(ScriptTest, TheDebuggerClientAttachesPrintsAndClosesThroughItsHooks)
{
    FakeDebugger::calls.clear();
    ScriptDebuggerHooks hooks;
    hooks.attach = FakeDebugger::Attach;
    hooks.detach = FakeDebugger::Detach;
    hooks.print = FakeDebugger::Print;
    InstallScriptDebuggerHooks(hooks);

    // Only the state created with true reaches attach; the quiet one is closed with plain
    // lua_close and never calls any hook.
    lua_State* quiet = CreateLuaState(false);
    lua_State* debugged = CreateLuaState(true);
    // Print in the debugged state goes to the print hook.
    luaL_dostring(debugged, "Print('hello')");
    // CloseLuaState hands the state to detach, which closes it.
    CloseLuaState(debugged);
    lua_close(quiet);
    // An empty hook set is installed so later code sees no debugger.
    InstallScriptDebuggerHooks({});
    EXPECT_EQ(FakeDebugger::calls, (std::vector<std::string> { "attach", "print hello", "detach" }));
}

// The profiler's reports end their own lines; they are passed on as they are.
TEST_F(ScriptTest, ThePrintHandlerWritesToAConnectedDebuggerOrElseTheDebugOutput)
{
    struct Case {
        const char* what;
        bool client;
        bool connected;
        std::vector<std::string> debuggerCalls;
        std::string debugOutput;
    } cases[] = {
        { "no client", false, false, {}, "report\n" },
        { "client not connected", true, false, {}, "report\n" },
        { "connected client", true, true, { "print report\n" }, "" },
    };
    // Each case installs its own hooks; a print hook whose client is not connected still falls
    // back to the debug output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDebugger::calls.clear();
        FakeDebugger::connected = c.connected;
        ScriptDebuggerHooks hooks;
        if (c.client) {
            hooks.print = FakeDebugger::Print;
            hooks.isConnected = FakeDebugger::IsConnected;
        }
        InstallScriptDebuggerHooks(hooks);
        DebugCapture capture;
        // The text already ends in a newline and reaches exactly one of the two outputs unchanged.
        LuaPrintHandler(L, "report\n");
        InstallScriptDebuggerHooks({});
        EXPECT_EQ(FakeDebugger::calls, c.debuggerCalls);
        EXPECT_EQ(capture.Text(), c.debugOutput);
    }
}

} // namespace
} // namespace AppTest
