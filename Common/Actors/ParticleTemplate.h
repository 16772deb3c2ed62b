#pragma once

#include "Common/Actors/ParticleTemplateSnapshot.h"
#include "Common/Core/Vector2.h"
#include "Common/Scene/Actor.h"
#include "Common/Storage/TextureAtlasEntry.h"

#include <string>
#include <vector>

namespace Zobrel {

class ManagedTexture;

// The look of a particle effect's particles and how it changes over their
// life: animation frames from a texture path (one path, several separated by
// ";", or a numbered sequence such as "Spark01", "Spark02", ...), their frame
// rate, a colour and multipliers of the emitter's motion values. Keys of its
// animators are read on each particle's life line: the span from time 0 to
// the last key is stretched over the particle's life.
class ParticleTemplate : public AnimableClass<ParticleTemplate, Actor> {
public:
    // A frame as it is drawn: its texture, held from LoadResources to
    // UnloadResources, and its rectangle in that texture.
    struct LoadedFrame {
        ManagedTexture* texture = nullptr;
        Vector2 texMin { 0.0f, 0.0f };
        Vector2 texMax { 1.0f, 1.0f };
    };

    ParticleTemplate();
    ~ParticleTemplate() override;

    static void RegisterProperties();

    void SetParent(Actor* newParent) override;
    void LoadResources() override;
    void UnloadResources() override;
    void OnBasePathChanged() override;
    bool IsResourceMissing() const override;
    // Keys the colour to fade in over the first half of a life and out over
    // the second.
    void InitializeDefaults() override;

    // The per-life values at a fraction of the life (0 at birth, 1 at death).
    ParticleTemplateSnapshot Evaluate(float lifeFraction);
    // Builds the per-life table and the frame list from the animators' keys
    // and the texture path.
    void RebuildSnapshots();
    bool AreSnapshotsValid() const { return snapshotsValid; }

    int GetLoadedFrameCount() const { return static_cast<int>(loadedFrames.size()); }
    const LoadedFrame& GetLoadedFrame(int index) const { return loadedFrames[index]; }
    bool IsLoaded() const { return !loadedFrames.empty(); }
    // Resolved frame entries; frame number k uses entry k - 1.
    const std::vector<TextureAtlasEntry>& GetFrames() const { return frames; }

    std::string GetTexturePath() const { return texturePath; }
    void SetTexturePath(std::string path);
    int GetFirstFrame() const { return current.FirstFrame; }
    void SetFirstFrame(int value) { Store(current.FirstFrame, value); }
    int GetLastFrame() const { return current.LastFrame; }
    void SetLastFrame(int value) { Store(current.LastFrame, value); }
    bool GetLoopedAnimation() const { return current.LoopedAnimation; }
    // The frame list is kept: a loop change alone rebuilds nothing.
    void SetLoopedAnimation(bool value) { current.LoopedAnimation = value; }
    float GetAnimationFPS() const { return current.AnimationFPS; }
    void SetAnimationFPS(float value) { Store(current.AnimationFPS, value); }
    float GetScale() const { return current.Scale; }
    void SetScale(float value) { Store(current.Scale, value); }
    float GetAspectRatio() const { return current.AspectRatio; }
    void SetAspectRatio(float value) { Store(current.AspectRatio, value); }
    float GetVelocity() const { return current.Velocity; }
    void SetVelocity(float value) { Store(current.Velocity, value); }
    float GetWindAmount() const { return current.WindAmount; }
    void SetWindAmount(float value) { Store(current.WindAmount, value); }
    float GetGravityAmount() const { return current.GravityAmount; }
    void SetGravityAmount(float value) { Store(current.GravityAmount, value); }
    float GetMagnetAmount() const { return current.MagnetAmount; }
    void SetMagnetAmount(float value) { Store(current.MagnetAmount, value); }
    float GetSpin() const { return current.Spin; }
    void SetSpin(float value) { Store(current.Spin, value); }
    float GetAngularVelocity() const { return current.AngularVelocity; }
    void SetAngularVelocity(float value) { Store(current.AngularVelocity, value); }
    Color GetColor() const { return current.color; }
    void SetColor(Color value) { Store(current.color, value); }
    // Retired properties: old archives still hold animators of them.
    float GetRetired() const { return 0.0f; }
    void SetRetired(float) {}

private:
    template <class T>
    void Store(T& field, T value)
    {
        field = value;
        snapshotsValid = false;
    }
    void ForgetParticles(Actor* formerParent);
    std::vector<int> CollectKeyTimes() const;
    void ResolveFrames();
    void AppendNumberedFrames();

    std::vector<ParticleTemplateSnapshot> snapshots;
    bool snapshotsValid = false;
    ParticleTemplateSnapshot current;
    std::vector<LoadedFrame> loadedFrames;
    std::vector<TextureAtlasEntry> frames;
    std::string texturePath;
};

template <>
inline constexpr const char* RegisteredClassName<ParticleTemplate> = "Zobrel::ParticleTemplate";

} // namespace Zobrel
