#pragma once

#include "Common/Scene/Actor.h"

namespace Zobrel {

// One invisible segment of a 2-D skeleton. Each update writes the bone's
// pose, and the matrix that carries points from its reference (bind) pose to
// its current pose, into its parent's bone table, so that skinned points of
// sibling graphics follow it. A bone may hang off a base bone: it then starts
// from the base bone's end and turns with it.
class Bone : public AnimableClass<Bone, Actor> {
public:
    Bone();
    ~Bone() override;

    static void RegisterProperties();

    void Update(int timeDelta) override;
    bool HitTestInContext(const RenderContext&, const Vector2&) override { return false; }
    RenderContext& TransformRenderContext(RenderContext& out, const RenderContext& parentContext) override;
    // A bone shows nothing, and neither do its children.
    void RenderInContext(const RenderContext&) override {}

    // The frame of the current pose: its start and its rotation.
    virtual Matrix32 CalcBoneTransform() const;

    Vector2 GetPosition() const { return position; }
    void SetPosition(Vector2 value) { position = value; }
    float GetRotation() const { return rotation; }
    void SetRotation(float value) { rotation = value; }
    float GetLength() const { return length; }
    void SetLength(float value) { length = value; }
    bool GetIKStopper() const { return ikStopper; }
    void SetIKStopper(bool value) { ikStopper = value; }
    int GetIndex() const { return index; }
    void SetIndex(int value) { index = value; }
    int GetBaseIndex() const { return baseIndex; }
    void SetBaseIndex(int value) { baseIndex = value; }
    float GetEffectiveRadius() const { return effectiveRadius; }
    void SetEffectiveRadius(float value) { effectiveRadius = value; }
    float GetFadeoutZone() const { return fadeoutZone; }
    void SetFadeoutZone(float value) { fadeoutZone = value; }
    Vector2 GetRefPosition() const { return refPosition; }
    void SetRefPosition(Vector2 value) { refPosition = value; }
    float GetRefRotation() const { return refRotation; }
    void SetRefRotation(float value) { refRotation = value; }
    float GetRefLength() const { return refLength; }
    void SetRefLength(float value) { refLength = value; }

    Vector2 GetWorldStart() const { return worldStart; }
    Vector2 GetWorldEnd() const { return worldEnd; }
    float GetWorldRotation() const { return worldRotation; }

private:
    // Retired properties: old archives and animators still name them.
    float GetRetired() const { return 0.0f; }
    void SetRetired(float) {}

    void PlaceAfterBase(BoneEntry& entry, const BoneEntry& base) const;
    Matrix32 CalcSkinningMatrix(const BoneEntry& entry) const;

    int index = 0;
    int baseIndex = 0;
    bool ikStopper = true;
    float rotation = 0.0f;
    float length = 100.0f;
    float effectiveRadius = 100.0f;
    float fadeoutZone = 50.0f;
    float refRotation = 0.0f;
    float refLength = 0.0f;
    Vector2 refPosition { 0.0f, 0.0f };
    Vector2 position { 0.0f, 0.0f };
    Vector2 worldStart { 0.0f, 0.0f };
    Vector2 worldEnd { 0.0f, 0.0f };
    float worldRotation = 0.0f;
};

template <>
inline constexpr const char* RegisteredClassName<Bone> = "Zobrel::Bone";

} // namespace Zobrel
