// The whole script surface under a fuzz input: ScriptSurface.lua lists every
// bound function, constructor, method, collection accessor and field, and
// the input's bytes pick operations over them (see there). The engine's
// drawing services run over a recording device, so that actors render, and
// an application without a window holds the root and skin scenes, the
// listener and a profile in memory, as in the program.
//
// Outcomes: a script error is an answer; the engine's fatal error ends the
// input (the fuzz support's fatal routine throws, the script's protected
// calls stop it, and the raised flag stops the program); anything else (a
// signal, a sanitizer report, an abort, a hang) is a finding.
#include "Bindings/ScriptBindings.h"
#include "Common/App/LuaProfiler.h"
#include "Common/App/LuaState.h"
#include "Common/App/PlayHaven.h"
#include "Common/App/Steam.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/SubSystemSingleton.h"
#include "tests/Bindings/BindingTestClasses.h"
#include "tests/fuzz/Support/ContentFolder.h"
#include "tests/fuzz/Support/HeadlessApplication.h"
#include "tests/fuzz/Support/RecordingEngine.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace Zobrel;

// Objects a script makes with "new" and never deletes stay, as in the
// engine, so leaks are not findings here. Huge counts fail to allocate
// instead of ending the run. A callback's arguments live on the engine's
// stack, so a script that keeps one is caught only with stack use after
// return checked.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=512:detect_stack_use_after_return=1";
}

namespace {

const std::string& Program()
{
    static const std::string program = [] {
        std::ifstream in(VANDRIL_SURFACE_SCRIPT, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", VANDRIL_SURFACE_SCRIPT);
            std::abort();
        }
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return program;
}

bool Tracing()
{
    static const bool tracing = std::getenv("SURFACE_TRACE") != nullptr;
    return tracing;
}

// With SURFACE_TRACE set, the program prints each operation it runs (to
// follow a finding); Trace(...) prints its arguments to the standard error.
int Trace(lua_State* L)
{
    for (int i = 1; i <= lua_gettop(L); ++i) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        std::fprintf(stderr, "%s\t", lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    std::fprintf(stderr, "\n");
    return 0;
}

// AppFrame(): one frame of the application, as the main loop runs it.
int AppFrame(lua_State*)
{
    VandrilFuzz::RunApplicationFrame();
    return 0;
}

// WriteGameFile(name, text): a file of the game's folder, for the script to
// load as a scene or a skin.
int WriteGameFile(lua_State* L)
{
    VandrilFuzz::ContentFolder::Get().Write(luaL_checkstring(L, 1), std::string(luaL_checkstring(L, 2), lua_objlen(L, 2)));
    return 0;
}

int FatalRaised(lua_State* L)
{
    lua_pushboolean(L, FatalErrorRaised.load());
    return 1;
}

void StartOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    VandrilFuzz::StartRecordingEngine();
    SubSystemSingleton<Steam>::Create();
    SubSystemSingleton<PlayHaven>::Create();
    BindingsTest::RegisterDialClasses();
    VandrilFuzz::ContentFolder::Get();
}

// Runs a global function of the program; a failure of the program itself
// (not of a call it protects) is a fault of the fuzzer.
void CallProgram(lua_State* L, const char* function, const std::uint8_t* data, std::size_t size)
{
    lua_getglobal(L, function);
    int arguments = 0;
    if (data) {
        lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
        arguments = 1;
    }
    const int status = lua_pcall(L, arguments, 0, 0);
    if (status != 0 && !FatalErrorRaised) {
        std::fprintf(stderr, "%s failed: %s\n", function, lua_tostring(L, -1));
        std::abort();
    }
    lua_settop(L, 0);
}

// After a fatal error the program ends; here the engine goes on, with the
// state and what it made left behind. Nothing may call into that state any
// more (a script class in the registry, an actor of it in the root scene),
// or its script would run against engine objects that later inputs free: the
// watches that run as a state closes (bound objects let go of their script)
// run now, without closing it.
void AbandonState(lua_State* L)
{
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        const bool watch = lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TUSERDATA && lua_objlen(L, -1) == 1;
        if (watch && lua_getmetatable(L, -1)) {
            lua_getfield(L, -1, "__gc");
            if (lua_iscfunction(L, -1)) {
                lua_pushvalue(L, -3);
                lua_call(L, 1, 0);
            } else {
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartOnce();
    FatalErrorRaised = false;
    // An input that ended in a fatal error left its application behind, as
    // the program would have ended there; the next input goes on with it.
    VandrilFuzz::StartApplication();
    VandrilFuzz::ResetSavedData();
    lua_State* L = CreateLuaState(false);
    OpenScriptBindings(L);
    // The call profiler, as the program registers it; its report is dropped.
    OpenProfilerLibrary(L, [](void*, const char*) {}, nullptr);
    lua_pop(L, 1);
    lua_register(L, "FatalRaised", FatalRaised);
    lua_register(L, "AppFrame", AppFrame);
    lua_register(L, "WriteGameFile", WriteGameFile);
    lua_pushboolean(L, Tracing());
    lua_setglobal(L, "TRACE");
    lua_register(L, "Trace", Trace);
    if (luaL_loadbuffer(L, Program().data(), Program().size(), "=ScriptSurface") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::abort();
    }
    CallProgram(L, "Run", data, size);
    if (FatalErrorRaised) {
        // The engine ends here; what the script made is never torn down, as
        // the unwinding may have left objects half-changed.
        if (Tracing())
            std::fprintf(stderr, "fatal error: %s\n", GetPanicText());
        lua_settop(L, 0);
        AbandonState(L);
        VandrilFuzz::ClearRecordedCalls();
        return 0;
    }
    CallProgram(L, "Teardown", nullptr, 0);
    // As the program ends: the script state closes before the application.
    lua_close(L);
    VandrilFuzz::StopApplication();
    VandrilFuzz::ClearRecordedCalls();
    return 0;
}
