// Script callbacks from the frame update, beside plain calls of the same
// script function in the same run:
//   ScriptActorUpdates vs DirectLuaCalls   (aim: at most 1.15x)
// One iteration is one frame: a parent's update reaching 1,000 script actors,
// or 1,000 calls of the function from C; 1,000 frames each.
#include "Bindings/Lua__Actor.h"
#include "Bindings/ToluaBase.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <tolua++.h>

#include <vector>

namespace {

using namespace Zobrel;

constexpr int CHILD_COUNT = 1000;
constexpr int FRAME_COUNT = 1000;
constexpr int FRAME_MS = 16;

// A state with the binding library open and script values whose "Update"
// (one function for all) counts the time it was given.
lua_State* NewScriptState()
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    tolua_open(L);
    ToluaBase::SetMainState(L);
    luaL_dostring(L, "function MoverUpdate(self, ms) self.elapsed = self.elapsed + ms end\n"
                     "function NewMover() return { elapsed = 0, Update = MoverUpdate } end\n");
    return L;
}

void PushNewMover(lua_State* L)
{
    lua_getglobal(L, "NewMover");
    lua_call(L, 0, 1);
}

void ScriptActorUpdates(benchmark::State& state)
{
    lua_State* L = NewScriptState();
    {
        Actor parent;
        parent.SetCompound(true);
        for (int i = 0; i < CHILD_COUNT; ++i) {
            auto* child = new Lua__Actor();
            PushNewMover(L);
            child->tolua__set_instance(L, -1);
            lua_pop(L, 1);
            parent.GetActors().Add(child);
        }
        for (auto _ : state)
            parent.Update(FRAME_MS);
        state.SetItemsProcessed(state.iterations() * CHILD_COUNT);
        state.SetLabel("vs DirectLuaCalls");
    }
    lua_close(L);
}
BENCHMARK(ScriptActorUpdates)->Iterations(FRAME_COUNT)->Unit(benchmark::kMicrosecond);

void DirectLuaCalls(benchmark::State& state)
{
    lua_State* L = NewScriptState();
    std::vector<int> movers(CHILD_COUNT);
    for (int& mover : movers) {
        PushNewMover(L);
        mover = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    luaL_dostring(L, "return MoverUpdate");
    const int update = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        for (const int mover : movers) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, update);
            lua_rawgeti(L, LUA_REGISTRYINDEX, mover);
            lua_pushinteger(L, FRAME_MS);
            lua_call(L, 2, 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * CHILD_COUNT);
    lua_close(L);
}
BENCHMARK(DirectLuaCalls)->Iterations(FRAME_COUNT)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
