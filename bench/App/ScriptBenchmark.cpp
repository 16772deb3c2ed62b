// Script object references, the live-object registry and the call profiler,
// each beside its reference in the same run:
//   PushAndToObject/Engine vs /Tolua      (aim: at most 2x)
//   ObjectLifetime/Registered vs /Plain   (aim: at most 2x)
//   LuaCalls/Profiled vs /Unprofiled      (reported)
#include "Common/App/LuaProfiler.h"
#include "Common/App/LuaState.h"
#include "Common/App/ScriptObjects.h"
#include "Common/Objects/Object.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <tolua++.h>

#include <memory>
#include <vector>

namespace {

using namespace Zobrel;

// A class with no members of its own, only what Object and RTTIClass give it.
class Creature : public RTTIClass<Creature, Object> { };

} // namespace

// Matches the tolua type name in NewBoundState, so both push paths use the same registered type.
template <> inline constexpr const char* Zobrel::RegisteredClassName<Creature> = "Bench::Creature";

namespace {

constexpr int OBJECT_COUNT = 100000;

// Registers "Bench::Creature" as a tolua user type and class; the caller owns the state and closes
// it with lua_close.
lua_State* NewBoundState()
{
    lua_State* L = luaL_newstate();
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_usertype(L, "Bench::Creature");
    tolua_cclass(L, "Creature", "Bench::Creature", "", nullptr);
    tolua_endmodule(L);
    return L;
}

// Owns the objects for the whole benchmark, so the pointers pushed into Lua stay valid.
struct Population {
    Population()
    {
        for (int i = 0; i < OBJECT_COUNT; ++i)
            objects.push_back(std::make_unique<Creature>());
    }
    std::vector<std::unique_ptr<Creature>> objects;
};

void PushAndToObject_Engine(benchmark::State& state)
{
    Population population;
    lua_State* L = NewBoundState();
    for (auto _ : state) {
        for (const auto& object : population.objects) {
            // Each object is pushed, read back from the top of the stack and popped, keeping the
            // stack depth constant.
            LuaPushObject(L, object.get(), "Bench::Creature");
            benchmark::DoNotOptimize(LuaToObject(L, -1, nullptr));
            lua_pop(L, 1);
        }
    }
    // Items are objects round-tripped: iterations times 100000.
    state.SetItemsProcessed(state.iterations() * OBJECT_COUNT);
    state.SetLabel("vs PushAndToObject_Tolua");
    lua_close(L);
}
BENCHMARK(PushAndToObject_Engine)->Unit(benchmark::kMillisecond);

void PushAndToObject_Tolua(benchmark::State& state)
{
    Population population;
    lua_State* L = NewBoundState();
    for (auto _ : state) {
        for (const auto& object : population.objects) {
            tolua_pushusertype(L, object.get(), "Bench::Creature");
            benchmark::DoNotOptimize(tolua_tousertype(L, -1, nullptr));
            lua_pop(L, 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * OBJECT_COUNT);
    lua_close(L);
}
BENCHMARK(PushAndToObject_Tolua)->Unit(benchmark::kMillisecond);

// A heap object of the same size and with a virtual destructor, but no
// registry entry.
struct PlainObject {
    virtual ~PlainObject() = default;
    // With the vtable pointer added, the payload makes PlainObject exactly sizeof(Object), which
    // the static_assert below checks.
    unsigned char payload[sizeof(Object) - sizeof(void*)] = {};
};
static_assert(sizeof(PlainObject) == sizeof(Object));

// Times allocation, construction, destruction and freeing of 1000 objects per iteration;
// DoNotOptimize on the batch keeps the allocations from being removed.
template <class T> void Lifetime(benchmark::State& state)
{
    std::vector<T*> batch(1000);
    for (auto _ : state) {
        for (T*& object : batch)
            object = new T;
        benchmark::DoNotOptimize(batch.data());
        for (T* object : batch)
            delete object;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(batch.size()));
}

void ObjectLifetime_Registered(benchmark::State& state)
{
    Lifetime<Creature>(state);
    state.SetLabel("vs ObjectLifetime_Plain");
}
BENCHMARK(ObjectLifetime_Registered);

void ObjectLifetime_Plain(benchmark::State& state) { Lifetime<PlainObject>(state); }
BENCHMARK(ObjectLifetime_Plain);

void LuaCalls(benchmark::State& state, bool profiled)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // The output callback discards what it is given, so only the profiling work is timed.
    OpenProfilerLibrary(
        L, [](void*, const char*) {}, nullptr);
    lua_pop(L, 1);
    // The script is loaded once, outside the timed loop; Run calls an empty local function a
    // million times, profiled between start and stop only when its argument is true.
    luaL_dostring(L,
        "local function f() end\n"
        "function Run(profiled)\n"
        "  if profiled then profiler.start() end\n"
        "  for i = 1, 1000000 do f() end\n"
        "  if profiled then profiler.stop() end\n"
        "end");
    for (auto _ : state) {
        lua_getglobal(L, "Run");
        // The flag chooses the profiled or unprofiled variant within the same Run.
        lua_pushboolean(L, profiled);
        lua_call(L, 1, 0);
    }
    // One million Lua calls per iteration.
    state.SetItemsProcessed(state.iterations() * 1000000);
    lua_close(L);
}

void LuaCalls_Profiled(benchmark::State& state)
{
    LuaCalls(state, true);
    state.SetLabel("vs LuaCalls_Unprofiled");
}
BENCHMARK(LuaCalls_Profiled)->Unit(benchmark::kMillisecond);

void LuaCalls_Unprofiled(benchmark::State& state) { LuaCalls(state, false); }
BENCHMARK(LuaCalls_Unprofiled)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
