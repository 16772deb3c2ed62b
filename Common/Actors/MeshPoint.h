#pragma once

#include "Common/Actors/PointObject.h"
#include "Common/Core/Color.h"

namespace Zobrel {

// A vertex of a distortion mesh: where it lies, which point of the picture
// it shows and how it tints it. It is drawn only as part of its mesh.
class MeshPoint : public AnimableClass<MeshPoint, PointObject> {
public:
    MeshPoint();
    ~MeshPoint() override;

    static void RegisterProperties();

    void RenderInContext(const RenderContext& context) override;

    Color GetColor() const { return color; }
    void SetColor(Color value) { color = value; }
    // Normalised, before the atlas places the picture in its texture.
    Vector2 GetUV() const { return uv; }
    void SetUV(Vector2 value) { uv = value; }

private:
    Color color { 0xFFFFFFFF };
    Vector2 uv { 0.0f, 0.0f };
};

template <>
inline constexpr const char* RegisteredClassName<MeshPoint> = "Zobrel::MeshPoint";

} // namespace Zobrel
