// One frame of a scene tree as the application runs it: the safe update of
// the root, the deletion of killed actors and the render walk. The tree holds
// about 10,000 graphics in four levels below the root; every parent plays its
// timeline, which drives one position animator on each of its children.
//
// The reference does the same work as a flat loop over arrays, in the same
// run: one key evaluation, one local transform, one Matrix32 composition and
// one colour modulation per graphic. The animated frame aims at 2.5 times the
// reference or less; the cached frame, the same tree with every timeline
// stopped (so transforms come from the cache and no animator runs), at half
// the animated frame or less.

#include "Common/Animation/AnimationClasses.h"
#include "Common/Animation/AnimationTime.h"
#include "Common/Animation/TypedAnimator.h"
#include "Common/Core/MathFunctions.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Scene/Graphic.h"
#include "Common/Scene/SceneClasses.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Zobrel;

constexpr int FAN_OUT[] = { 10, 10, 10, 9 }; // 10 + 100 + 1000 + 9000 graphics
constexpr int KEY_COUNT = 20;
constexpr int KEY_SPACING = 10; // frames
constexpr int FRAME_STEP = 16; // ms

// Counts its draws instead of drawing.
class CountingGraphic : public RTTIClass<CountingGraphic, Graphic> {
public:
    void RenderInContext(const RenderContext& context) override
    {
        ++draws;
        benchmark::DoNotOptimize(context.color.value);
        Graphic::RenderInContext(context);
    }
    static inline int64_t draws = 0;
};

// The keys of child number i: a zigzag, so that the values keep changing.
TypedKeySequence<Vector2> KeysFor(int i)
{
    TypedKeySequence<Vector2> keys;
    for (int k = 0; k < KEY_COUNT; ++k)
        keys.SetKey(k * KEY_SPACING, Vector2(static_cast<float>((k * 7 + i) % 13), static_cast<float>(k % 3)), 0);
    return keys;
}

CountingGraphic* MakeChild(int index, int level)
{
    auto* child = new CountingGraphic();
    child->SetCompound(level + 1 < static_cast<int>(std::size(FAN_OUT)));
    child->SetSize(Vector2(10, 10));
    child->SetRotation(static_cast<float>(index % 90));
    child->SetColor(Color(0xFFFFFFFFu - static_cast<unsigned>(index % 64)));
    auto* animator = static_cast<TypedAnimator<Vector2>*>(child->GetAnimators().Create("Position"));
    animator->GetKeySequence() = KeysFor(index);
    return child;
}

std::unique_ptr<Graphic> MakeTree(bool playing)
{
    RegisterObjectClasses();
    RegisterAnimationClasses();
    RegisterSceneClasses();
    RegisterClasses<CountingGraphic>();
    auto root = std::make_unique<CountingGraphic>();
    root->SetCompound(true);
    // Level by level, as the reference lays out its arrays.
    std::vector<Actor*> parents { root.get() };
    int made = 0;
    for (int level = 0; level < static_cast<int>(std::size(FAN_OUT)); ++level) {
        std::vector<Actor*> next;
        for (Actor* parent : parents) {
            for (int c = 0; c < FAN_OUT[level]; ++c)
                next.push_back(parent->GetActors().Add(MakeChild(made++, level)));
        }
        parents = next;
    }
    // Every parent plays; a stopped tree keeps its first pose.
    std::vector<Actor*> pending { root.get() };
    while (!pending.empty()) {
        Actor* actor = pending.back();
        pending.pop_back();
        if (actor->GetActors().IsEmpty())
            continue;
        actor->PlayAnimation(0);
        if (!playing)
            actor->StopAnimation();
        actor->GetActors().ForEachPresent([&](Actor* child) { pending.push_back(child); });
    }
    root->SafeUpdate(0);
    return root;
}

// The flat loop: the graphics in parent-before-child order, each with its
// parent's index, and the arrays it fills.
struct FlatGraphic {
    int parent;
    float rotation;
    Color color;
    TypedKeySequence<Vector2> keys;
};

class FlatLoop {
public:
    FlatLoop()
    {
        // Level by level, each graphic after its parent.
        std::vector<int> parents { -1 };
        for (int fanOut : FAN_OUT) {
            std::vector<int> next;
            for (int parent : parents) {
                for (int c = 0; c < fanOut; ++c) {
                    const int index = static_cast<int>(graphics.size());
                    graphics.push_back({ parent, static_cast<float>(index % 90),
                        Color(0xFFFFFFFFu - static_cast<unsigned>(index % 64)), KeysFor(index) });
                    next.push_back(index);
                }
            }
            parents = next;
        }
        world.resize(graphics.size());
        colors.resize(graphics.size());
    }

    // Not inlined, so that a profile can be limited to one frame.
    [[gnu::noinline]] void Frame()
    {
        time += FRAME_STEP;
        const float frame = GetFractionalFrame(time);
        for (size_t i = 0; i < graphics.size(); ++i) {
            const FlatGraphic& g = graphics[i];
            Vector2 position;
            g.keys.Evaluate(frame, position);
            Matrix32 local;
            local.SetTransform(Vector2(0, 0), Vector2(1, 1), DegreesToRadians(g.rotation), position);
            world[i] = g.parent < 0 ? local : local.Multiply(world[g.parent]);
            colors[i] = g.parent < 0 ? g.color : Color::Modulate(colors[g.parent], g.color);
        }
        benchmark::DoNotOptimize(world.data());
        benchmark::DoNotOptimize(colors.data());
    }

    size_t GetCount() const { return graphics.size(); }

private:
    std::vector<FlatGraphic> graphics;
    std::vector<Matrix32> world;
    std::vector<Color> colors;
    int time = 0;
};

[[gnu::noinline]] void SceneFrame(Actor& root)
{
    root.SafeUpdate(FRAME_STEP);
    Actor::DeleteKilledActors();
    root.Render();
}

void SceneFrame_Reference(benchmark::State& state)
{
    FlatLoop reference;
    for (auto _ : state)
        reference.Frame();
    // The same counter as the scene runs: a report writer such as the CSV one
    // wants every run to carry the same set.
    state.counters["graphics_per_frame"] = static_cast<double>(reference.GetCount());
}

void RunSceneFrames(benchmark::State& state, bool playing)
{
    const std::unique_ptr<Graphic> root = MakeTree(playing);
    CountingGraphic::draws = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        SceneFrame(*root);
        ++frames;
    }
    state.counters["graphics_per_frame"]
        = static_cast<double>(CountingGraphic::draws) / static_cast<double>(frames);
}

void SceneFrame_Animated(benchmark::State& state)
{
    RunSceneFrames(state, true);
    state.SetLabel("vs SceneFrame_Reference");
}

// What caching the unchanged scene saves, against the animated frame.
void SceneFrame_Cached(benchmark::State& state)
{
    RunSceneFrames(state, false);
    state.SetLabel("vs SceneFrame_Animated");
}

} // namespace

// Repetitions, so that a busy machine shows in the spread rather than in one
// figure; compare the medians.
BENCHMARK(SceneFrame_Reference)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5);
BENCHMARK(SceneFrame_Animated)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5);
BENCHMARK(SceneFrame_Cached)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5);

BENCHMARK_MAIN();
