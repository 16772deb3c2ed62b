// The package's conventions against stock tolua++, in the same run: the
// same three script operations on an engine object bound through the
// package (object references with the destroyed-object check, checked self
// and values, member collections that know their owner) and on a plain
// class of the same shape bound by stock tolua++ (aim: at most 1.5x; 1.25x
// for the position write):
//   PositionWrite/Engine vs /Plain    g.position = v
//   IsAlive/Engine vs /Plain          g:IsAlive()
//   ChildGet/Engine vs /Plain         g.actors:Get(i)
#include "Bindings/IndexEvents.h"
#include "Bindings/ScriptBindings.h"
#include "Common/App/ScriptObjects.h"
#include "Common/Objects/ObjectClasses.h"
#include "bench/Bindings/BenchShapes.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <tolua++.h>

#include <memory>
#include <vector>

int tolua_BenchEngine_open(lua_State* L);
int tolua_BenchPlain_open(lua_State* L);

namespace {

using namespace Zobrel;

constexpr int CHILD_COUNT = 100;
constexpr int CALLS = 1000;

const char* const Operations[] = {
    "return function(n) for i = 1, n do g.position = v end end",
    "return function(n) for i = 1, n do g:IsAlive() end end",
    "return function(n) for i = 1, n do g.actors:Get(i % 100) end end",
};

struct EngineScene {
    EngineScene()
    {
        RegisterObjectClasses();
        RegisterClasses<BenchGraphic>();
        for (auto& child : children) {
            child = std::make_unique<BenchGraphic>();
            graphic.actors.Add(child.get());
        }
        L = luaL_newstate();
        luaL_openlibs(L);
        OpenScriptBindings(L);
        tolua_usertype(L, "Zobrel::BenchGraphic");
        tolua_usertype(L, "Zobrel::BenchCollection");
        tolua_BenchEngine_open(L);
        // As the package does for its own classes once they are registered.
        InstallIndexEvents(L);
        LuaPushObject(L, &graphic, "Zobrel::BenchGraphic");
        lua_setglobal(L, "g");
        luaL_dostring(L, "v = Zobrel.Vector2(1, 2)");
    }
    ~EngineScene() { lua_close(L); }

    BenchGraphic graphic;
    std::unique_ptr<BenchGraphic> children[CHILD_COUNT];
    lua_State* L;
};

struct PlainScene {
    PlainScene()
    {
        for (auto& child : children)
            graphic.children.items.push_back(&child);
        L = luaL_newstate();
        luaL_openlibs(L);
        tolua_BenchPlain_open(L);
        tolua_pushusertype(L, &graphic, "BenchPlain::Graphic");
        lua_setglobal(L, "g");
        luaL_dostring(L, "v = BenchPlain.Vector2(); v.x = 1; v.y = 2");
    }
    ~PlainScene() { lua_close(L); }

    BenchPlain::Graphic graphic;
    BenchPlain::Graphic children[CHILD_COUNT];
    lua_State* L;
};

template <class Scene>
void Run(benchmark::State& state, int operation, const char* label)
{
    Scene scene;
    lua_State* L = scene.L;
    luaL_dostring(L, Operations[operation]);
    for (auto _ : state) {
        lua_pushvalue(L, -1);
        lua_pushinteger(L, CALLS);
        lua_call(L, 1, 0);
    }
    state.SetItemsProcessed(state.iterations() * CALLS);
    if (label)
        state.SetLabel(label);
}

void PositionWrite_Engine(benchmark::State& state) { Run<EngineScene>(state, 0, "vs PositionWrite_Plain"); }
void PositionWrite_Plain(benchmark::State& state) { Run<PlainScene>(state, 0, nullptr); }
void IsAlive_Engine(benchmark::State& state) { Run<EngineScene>(state, 1, "vs IsAlive_Plain"); }
void IsAlive_Plain(benchmark::State& state) { Run<PlainScene>(state, 1, nullptr); }
void ChildGet_Engine(benchmark::State& state) { Run<EngineScene>(state, 2, "vs ChildGet_Plain"); }
void ChildGet_Plain(benchmark::State& state) { Run<PlainScene>(state, 2, nullptr); }

BENCHMARK(PositionWrite_Engine);
BENCHMARK(PositionWrite_Plain);
BENCHMARK(IsAlive_Engine);
BENCHMARK(IsAlive_Plain);
BENCHMARK(ChildGet_Engine);
BENCHMARK(ChildGet_Plain);

} // namespace

BENCHMARK_MAIN();
