// Applying animators is the per-frame cost of every playing actor: one frame
// conversion, one bisection over the keys, one blend and one property write.

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Objects/ObjectClasses.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace Zobrel;

// Exposes three properties to animators by name; MakeSprites creates animators for exactly these
// names.
class Sprite : public AnimableClass<Sprite, AnimableObject> {
public:
    static void RegisterProperties()
    {
        // Each registration pairs a name with the getter and setter the animation code uses for
        // that property.
        RegisterAnimatableProperty<Sprite, float>("Rotation", &Sprite::GetRotation, &Sprite::SetRotation);
        RegisterAnimatableProperty<Sprite, Vector2>("Position", &Sprite::GetPosition, &Sprite::SetPosition);
        RegisterAnimatableProperty<Sprite, Color>("Color", &Sprite::GetColor, &Sprite::SetColor);
    }

    float GetRotation() const { return rotation; }
    void SetRotation(float value) { rotation = value; }
    Vector2 GetPosition() const { return position; }
    void SetPosition(Vector2 value) { position = value; }
    Color GetColor() const { return color; }
    void SetColor(Color value) { color = value; }

private:
    float rotation = 0.0f;
    Vector2 position;
    Color color;
};

constexpr int ANIMATOR_COUNT = 10000;
constexpr int KEYS_PER_ANIMATOR = 20;
constexpr int FRAME_COUNT = 1000;
// With 1000 frames and 20 keys, keys sit at 0, 50, 100, ... 950.
constexpr int KEY_SPACING = FRAME_COUNT / KEYS_PER_ANIMATOR;

// Three animators per sprite; every other sprite uses Catmull-Rom keys.
std::vector<std::unique_ptr<Sprite>> MakeSprites()
{
    RegisterObjectClasses();
    RegisterAnimationClasses();
    RegisterClasses<Sprite>();

    std::vector<std::unique_ptr<Sprite>> sprites;
    // Stops once three animators per sprite reach ANIMATOR_COUNT: 3334 sprites, so 10002
    // animators.
    for (int s = 0; s * 3 < ANIMATOR_COUNT; ++s) {
        auto sprite = std::make_unique<Sprite>();
        // Odd sprites get Catmull-Rom keys and even ones the default attribute 0, so both
        // interpolation paths are timed.
        const unsigned attributes = s % 2 ? ToAttributes(KeyInterpolation::CatmullRom) : 0;
        for (int k = 0; k < KEYS_PER_ANIMATOR; ++k) {
            // The modulo keeps rotations in 0..16 while varying them between sprites and keys.
            sprite->SetRotation(static_cast<float>(k * s % 17));
            sprite->SetPosition({ static_cast<float>(k * 3), static_cast<float>(s % 50) });
            // OR-ing in 0xFF000000 sets the top byte of every colour; the rest varies with key and
            // sprite.
            sprite->SetColor(Color(0xFF000000u | static_cast<unsigned>(k * 0x0A0B0C + s)));
            // All three values are set first, so each property's key at k * KEY_SPACING captures
            // this key's value.
            for (const char* property : { "Rotation", "Position", "Color" })
                sprite->GetAnimators().Create(property)->Capture(sprite.get(), k * KEY_SPACING, attributes);
        }
        sprites.push_back(std::move(sprite));
    }
    return sprites;
}

void ApplyAnimators(benchmark::State& state)
{
    // Building and capturing happen before the timed loop, so only application is measured.
    const std::vector<std::unique_ptr<Sprite>> sprites = MakeSprites();
    int64_t applications = 0;
    for (auto _ : state) {
        // Each iteration sweeps every frame, so the bisection lands in every key interval.
        for (int frame = 0; frame < FRAME_COUNT; ++frame) {
            const int time = frame * 1000 / AnimationFrameRate + 17; // between whole frames
            for (const auto& sprite : sprites)
                sprite->ApplyAnimators(time);
        }
        // 3334 sprites times 3 animators times 1000 frames is 10,002,000 applications per
        // iteration.
        applications += static_cast<int64_t>(sprites.size()) * 3 * FRAME_COUNT;
        // Reading one result keeps the writes from being optimized away.
        benchmark::DoNotOptimize(sprites.front()->GetRotation());
    }
    // Seconds per application, printed with an SI prefix ("25n" is 25 ns).
    state.counters["per_apply"] = benchmark::Counter(
        static_cast<double>(applications), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("vs InterpolatePlainKeys");
}

// The same number of applications as plain code: a bisection over an array
// of float keys, a linear blend and a store, for comparison.
void InterpolatePlainKeys(benchmark::State& state)
{
    struct Track {
        std::vector<float> times;
        std::vector<float> values;
        float out = 0.0f;
    };
    // Exactly ANIMATOR_COUNT tracks, against 10002 animators in ApplyAnimators.
    std::vector<Track> tracks(ANIMATOR_COUNT);
    for (int t = 0; t < ANIMATOR_COUNT; ++t)
        for (int k = 0; k < KEYS_PER_ANIMATOR; ++k) {
            tracks[t].times.push_back(static_cast<float>(k * KEY_SPACING));
            // Uses the same value pattern as the sprite rotations.
            tracks[t].values.push_back(static_cast<float>(k * t % 17));
        }
    for (auto _ : state) {
        for (int frame = 0; frame < FRAME_COUNT; ++frame) {
            const float time = static_cast<float>(frame) + 0.5f;
            for (Track& track : tracks) {
                // For time 10.5 the first key after it is index 1 (time 50), giving previous 0,
                // span 50 and weight 10.5 / 50 = 0.21.
                const auto after = std::upper_bound(track.times.begin(), track.times.end(), time);
                // Clamping keeps next inside the array when time lies past the last key.
                const size_t next = std::min(static_cast<size_t>(after - track.times.begin()), track.times.size() - 1);
                const size_t previous = next > 0 ? next - 1 : 0;
                const float span = track.times[next] - track.times[previous];
                // The span check avoids dividing by zero when next and previous are the same key.
                const float weight = span > 0.0f ? (time - track.times[previous]) / span : 0.0f;
                track.out = track.values[previous] + (track.values[next] - track.values[previous]) * weight;
            }
        }
        benchmark::DoNotOptimize(tracks.front().out);
    }
}

} // namespace

// Each benchmark runs at least two seconds of iterations.
BENCHMARK(ApplyAnimators)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(InterpolatePlainKeys)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
