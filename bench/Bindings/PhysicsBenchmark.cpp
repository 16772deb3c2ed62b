// A physics world stepped from a script, beside the same world in C++ in the
// same run: 500 dynamic bodies stepped 1,000 times, every position and angle
// read each frame, a contact listener counting contacts.
//   Stepping_Script vs Stepping_Native               (aim: at most 6x)
//   Stepping_ScriptWithoutReads vs Stepping_Native   (the step alone: what is
//                                                    left is the reads' cost)
#include "Bindings/ScriptBindings.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <lua.hpp>

#include <memory>

namespace {

// Must equal the script's loop bound: the "499" spliced into ScriptWorld makes bodies 0 to 499, so
// both worlds hold 500 bodies, and changing one count means changing the other.
constexpr int BodyCount = 500;
// Steps per iteration on both sides; the script gets it as Run's frames argument.
constexpr int FrameCount = 1000;

// Bodies in a grid over a wide ground, so they fall, touch and pile up.
const char* const ScriptWorld = R"(
    local V = Zobrel.Vector2
    world = b2World(V(0, -10), true)
    local ground = world:CreateBody(b2BodyDef())
    local groundBox = b2PolygonShape()
    groundBox:SetAsBox(100, 1)
    ground:CreateFixture(groundBox, 0)
    bodies = {}
    local def = b2BodyDef()
    def.type = b2_dynamicBody
    local circle = b2CircleShape()
    circle.m_radius = 0.4
    for i = 0, )" "499" R"( do
        def.position = V((i % 50) * 1.0 - 25, 2 + math.floor(i / 50))
        local body = world:CreateBody(def)
        body:CreateFixture(circle, 1)
        bodies[#bodies + 1] = body
    end
    contacts = 0
    local listener = Lua__b2ContactListener()
    listener:tolua__set_instance({ BeginContact = function() contacts = contacts + 1 end })
    world:SetContactListener(listener)
    function Run(frames, read)
        local sum = 0
        for frame = 1, frames do
            world:Step(1 / 60, 8, 3)
            for i = 1, read and #bodies or 0 do
                local body = bodies[i]
                local p = body:GetPosition()
                sum = sum + p.x + p.y + body:GetAngle()
            end
        end
        return sum
    end
)";

// Each iteration builds a fresh state and world while timing is paused, so only the Run call is
// timed: the steps, plus the reads when read is true. Starting every iteration from the same grid
// keeps the falls and contacts the same as the native world's.
void SteppingFromScript(benchmark::State& state, bool read)
{
    state.SetLabel("vs Stepping_Native");
    for (auto _ : state) {
        state.PauseTiming();
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        Zobrel::OpenScriptBindings(L);
        // A load error leaves its message on top of the stack; it is reported and the benchmark
        // ends, with the state closed first.
        if (luaL_dostring(L, ScriptWorld) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_close(L);
            return;
        }
        lua_getglobal(L, "Run");
        lua_pushinteger(L, FrameCount);
        lua_pushboolean(L, read);
        // Timing resumes only after Run and its two arguments are pushed.
        state.ResumeTiming();
        if (lua_pcall(L, 2, 1, 0) != 0)
            state.SkipWithError(lua_tostring(L, -1));
        // Run returns the sum of every read; handing it to DoNotOptimize keeps the result in use.
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        // Closing the state, which frees the world, stays out of the timing.
        state.PauseTiming();
        lua_close(L);
        state.ResumeTiming();
    }
}

void Stepping_Script(benchmark::State& state) { SteppingFromScript(state, true); }
// Three iterations of 1,000 frames of 500 bodies each, reported in milliseconds.
BENCHMARK(Stepping_Script)->Unit(benchmark::kMillisecond)->Iterations(3);

void Stepping_ScriptWithoutReads(benchmark::State& state) { SteppingFromScript(state, false); }
BENCHMARK(Stepping_ScriptWithoutReads)->Unit(benchmark::kMillisecond)->Iterations(3);

// The C++ side of the script's listener table: it counts BeginContact calls.
class CountingListener : public b2ContactListener {
public:
    void BeginContact(b2Contact*) override { ++contacts; }
    int contacts = 0;
};

void Stepping_Native(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Gravity (0, -10), as in the script's V(0, -10).
        auto world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
        b2BodyDef groundDef;
        b2Body* ground = world->CreateBody(&groundDef);
        b2PolygonShape groundBox;
        groundBox.SetAsBox(100.0f, 1.0f);
        ground->CreateFixture(&groundBox, 0.0f);
        // The same grid as the script: 50 bodies per row from x = -25, rows from y = 2; for
        // example i = 51 sits at (-24, 3).
        b2Body* bodies[BodyCount];
        b2BodyDef def;
        def.type = b2_dynamicBody;
        b2CircleShape circle;
        circle.m_radius = 0.4f;
        for (int i = 0; i < BodyCount; ++i) {
            def.position.Set(static_cast<float>(i % 50) - 25.0f, 2.0f + static_cast<float>(i / 50));
            bodies[i] = world->CreateBody(&def);
            bodies[i]->CreateFixture(&circle, 1.0f);
        }
        CountingListener listener;
        world->SetContactListener(&listener);
        // Timing resumes once the world and its listener are set up.
        state.ResumeTiming();
        double sum = 0.0;
        for (int frame = 0; frame < FrameCount; ++frame) {
            world->Step(1.0f / 60.0f, 8, 3);
            // Every body's position and angle each frame, matching the script's reads.
            for (b2Body* body : bodies)
                sum += body->GetPosition().x + body->GetPosition().y + body->GetAngle();
        }
        // Both the sum and the contact count are kept in use, so neither the reads nor the
        // listener's work can be dropped.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(listener.contacts);
    }
}
BENCHMARK(Stepping_Native)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
