#pragma once

#include "Common/Core/Color.h"
#include "Common/Scene/Actor.h"
#include "Common/Scene/SceneEnumerations.h"
#include "Common/Scene/SkinningWeights.h"

#include <string>

namespace Zobrel {

class Texture;

// The visible actor: it places the rectangle (0,0)-size in its parent's
// coordinates by position, pivot, scale and rotation, tints its subtree with
// its colour, lays itself out against its parent's size by its anchors,
// answers hit tests and names its cursor to the cursor search. It draws
// nothing itself; the drawing actors derive from it.
//
// A graphic is not presented (drawn, hit or searched) from its construction
// or reparenting until its next update.
class Graphic : public AnimableClass<Graphic, Actor> {
public:
    static constexpr int DEVICE_SLOT_COUNT = 4;

    Graphic();
    ~Graphic() override;

    static void RegisterProperties();

    void Assign(const Actor* source) override;
    void SetParent(Actor* newParent) override;
    void OnParentChanged() override;
    void Update(int timeDelta) override;
    void LoadResources() override;
    void UnloadResources() override;
    bool HitTestInContext(const RenderContext& context, const Vector2& point) override;
    int FindCursorAt(const RenderContext& context, int deviceSlot, const Vector2& point) override;
    RenderContext& TransformRenderContext(RenderContext& out, const RenderContext& parentContext) override;
    Matrix32& CalcTransformMatrix(Matrix32& out) override;
    bool IsPresented() const override;
    void ApplySource(Actor* loaded) override;

    // Operations Graphic adds, in the order of the engine's virtual table.
    // The size of the source scene's root, or 100 x 100.
    virtual Vector2 GetDefaultSize();
    virtual void SetVisible(bool value);
    virtual void SetCursor(int deviceSlot, Graphic* cursor);
    virtual Texture* GetTexture() { return nullptr; }
    virtual Vector2& MapTexCoord(Vector2& out, const Vector2& in);

    // The skin scene's child of that name as the cursor.
    void SetCursorFromSkin(int deviceSlot, const std::string& name);
    int GetCursorKey(int deviceSlot) const { return IsDeviceSlot(deviceSlot) ? cursorKeys[deviceSlot] : 0; }
    static bool IsDeviceSlot(int deviceSlot) { return deviceSlot >= 0 && deviceSlot < DEVICE_SLOT_COUNT; }

    bool GetVisible() const { return visible; }
    float GetRotation() const { return rotation; }
    void SetRotation(float value);
    Vector2 GetPosition() const { return position; }
    void SetPosition(Vector2 value);
    Vector2 GetScale() const { return scale; }
    void SetScale(Vector2 value);
    Vector2 GetPivot() const { return pivot; }
    void SetPivot(Vector2 value);
    Vector2 GetSize() const { return size; }
    void SetSize(Vector2 value);
    Color GetColor() const { return color; }
    void SetColor(Color value) { color = value; }
    BlendMode GetBlendMode() const { return blendMode; }
    void SetBlendMode(BlendMode value) { blendMode = value; }
    unsigned GetAnchors() const { return anchors; }
    void SetAnchors(unsigned value) { anchors = value; }
    HitTestMethod GetHitTestMethod() const { return hitTestMethod; }
    void SetHitTestMethod(HitTestMethod value) { hitTestMethod = value; }
    SkinningWeights GetSkinningWeights() const { return skinningWeights; }
    void SetSkinningWeights(SkinningWeights value)
    {
        skinningWeights = value;
        skinned = value.pairs[0].boneIndex != 0;
    }
    // An effect that draws this graphic itself sets this after its update;
    // every update clears it.
    bool IsDrawnByEffect() const { return drawnByEffect; }
    void SetDrawnByEffect(bool value) { drawnByEffect = value; }

    // The local transform is rebuilt on its next use.
    void InvalidateTransform() { cachedTransform._11 = STALE_MARK; }

private:
    // A first matrix element or parent width of this value marks a stale
    // cache.
    static constexpr float STALE_MARK = 3.4e38f;

    template <class T>
    void StoreAndInvalidate(T& field, T value)
    {
        field = value;
        InvalidateTransform();
    }
    int GetLayer() const { return 0; }
    void SetLayer(int) {}
    void ApplyAnchors();
    // The cached transform from its axes and origin, about the pivot.
    void StoreTransform(Vector2 xAxis, Vector2 yAxis, Vector2 origin);
    // The same, with axes and origin carried by the parent's bones: apart,
    // so that the transform of an unskinned graphic, which every animated
    // frame rebuilds, does not pay for the bones' registers.
    [[gnu::noinline]] void StoreSkinnedTransform(Vector2 xAxis, Vector2 yAxis);
    bool HitsBoundingRect(const RenderContext& context, const Vector2& point) const;
    bool HitsContents(const RenderContext& context, const Vector2& point);

    // Continues the per-frame block of Actor: first what the parent's
    // animators and the update write and read (the position and the
    // transform cache it invalidates, the flags, the anchors), so that the
    // update finds in the cache what the animators just touched; then what
    // only the render reads; then what no frame reads.
    Vector2 position { 0.0f, 0.0f };
    bool awaitingFirstUpdate = true;
    bool drawnByEffect = false;
    bool visible = true;
    // Whether skinningWeights names a bone: the render asks every frame.
    bool skinned = false;
    unsigned anchors = 0;
    Matrix32 cachedTransform;
    Color color { 0xFFFFFFFF };
    BlendMode blendMode = BLEND_DEFAULT;
    float rotation = 0.0f;
    Vector2 scale { 1.0f, 1.0f };
    Vector2 pivot { 0.0f, 0.0f };
    Vector2 size { 100.0f, 100.0f };
    HitTestMethod hitTestMethod = HIT_TEST_BOUNDING_RECT;
    Vector2 cachedParentSize { STALE_MARK, STALE_MARK };
    // The per-frame block ends here.
    SkinningWeights skinningWeights;
    int cursorKeys[DEVICE_SLOT_COUNT] = {};
};

template <>
inline constexpr const char* RegisteredClassName<Graphic> = "Zobrel::Graphic";

} // namespace Zobrel
