/*
 * Draws the texture, or a coordinate window of it, over the image's size, and answers hit tests
 * and colour queries from the texel under a point. TexturePath loads, resolves and maps the
 * texture. HitTestInContext and GetPixel both invert the context transform into local space, turn
 * a mirrored size upright together with the point, and sample through SampleTexel, which maps the
 * window the same way the drawing does.
 */
#include "Common/Actors/Image.h"

#include "Common/Actors/UprightSpan.h"
#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Render/RenderContextPush.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Scene/ClassMetadata.h"

#include <cmath>

namespace Zobrel {

// Default 1: any texel whose alpha is not zero counts as a hit.
int Image::hitTestAlphaThreshold = 1;

namespace {

    // Sizes this close to zero have no area to hit or sample.
    constexpr float kMinExtent = 0.001f;

    // Turns a mirrored rectangle and the point upright; false for a
    // rectangle without area.
    bool Unmirror(Vector2& local, Vector2& size)
    {
        // fabs makes negative, mirrored sizes count too; SampleTexel later divides by both
        // extents, so these must not be near zero.
        if (std::fabs(size.x) < kMinExtent || std::fabs(size.y) < kMinExtent)
            return false;
        float left = 0.0f;
        float top = 0.0f;
        MakeSpanUpright(left, size.x, local.x);
        MakeSpanUpright(top, size.y, local.y);
        return true;
    }

} // namespace

void Image::RegisterProperties()
{
    RegisterAnimatableProperty<Image, std::string>("TexturePath", &Image::GetTexturePath, &Image::SetTexturePath);
    RegisterAnimatableProperty<Image, Vector2>("TexCoordForMins", &Image::GetTexCoordForMins,
        &Image::SetTexCoordForMins);
    RegisterAnimatableProperty<Image, Vector2>("TexCoordForMaxs", &Image::GetTexCoordForMaxs,
        &Image::SetTexCoordForMaxs);
    SetClassMetadata<Image>(MakeClassMetadata({
        "'Metadata::PathProperty' { Name 'TexturePath' Wildcard 'Image files (*.png, *.dds)|*.*;*.png,*.dds' }",
        "'Metadata::Vector2Property' { Name 'TexCoordForMins' Step [ 0.001 0.001 ] }",
        "'Metadata::Vector2Property' { Name 'TexCoordForMaxs' Step [ 0.001 0.001 ] }",
    }));
}

// Contents hit testing is the default, so clicks on transparent texels miss.
Image::Image() { SetHitTestMethod(HIT_TEST_CONTENTS); }

Image::~Image() = default;

void Image::LoadResources() { texture.Load(); }

void Image::UnloadResources() { texture.Unload(); }

void Image::OnBasePathChanged() { texture.Resolve(*this); }

Vector2 Image::GetDefaultSize()
{
    if (const std::optional<Vector2> size = texture.GetTextureSize())
        return *size;
    return Graphic::GetDefaultSize();
}

Vector2& Image::MapTexCoord(Vector2& out, const Vector2& in)
{
    out = texture.MapTexCoord(in);
    return out;
}

void Image::RenderInContext(const RenderContext& context)
{
    ManagedTexture* drawn = texture.GetLoaded();
    // Nothing is drawn without a loaded texture, or while an effect draws this image in its place.
    if (!drawn || IsDrawnByEffect())
        return;
    const RenderContextPush pushed(context);
    // The context colour already holds this image's own colour; the engine
    // applies it once more here, and scenes are authored with that.
    const Color colour = Color::Modulate(GetColor(), context.color);
    RenderSystem::GetInstance()->DrawTexturedRect2d(drawn, Vector2(0.0f, 0.0f), GetSize(),
        texture.MapTexCoord(texCoordForMins), texture.MapTexCoord(texCoordForMaxs), 0.0f, Vector2(1.0f, 1.0f),
        colour, RenderSystem::GetTextureCombineMode(BlendMode(context.blendMode)));
}

bool Image::HitTestInContext(const RenderContext& context, const Vector2& point)
{
    if (!IsPresented() || IsDrawnByEffect())
        return false;
    // Any other hit-test method is left to Graphic.
    if (GetHitTestMethod() != HIT_TEST_CONTENTS)
        return Graphic::HitTestInContext(context, point);
    Vector2 local = context.transform.CalcInversed().TransformVector(point);
    Vector2 size = GetSize();
    if (!Unmirror(local, size))
        return false;
    // Half-open bounds: a point exactly on the right or bottom edge misses, so local divided by
    // size stays below 1 when sampled.
    if (local.x < 0.0f || local.x >= size.x || local.y < 0.0f || local.y >= size.y)
        return false;
    const ManagedTexturePtr sampled = texture.Peek();
    NoteContentsHitTest(*sampled.Get());
    // The context colour tints the texel before the threshold test, so the alpha compared is the
    // one the drawing would use.
    const Color texel = Color::Modulate(SampleTexel(*sampled.Get(), local, size.x, size.y), context.color);
    return texel.GetA() >= hitTestAlphaThreshold;
}

Color Image::GetPixel(const Vector2& point)
{
    if (!IsPresentedInHierarchy())
        return Color(0xFF000000);
    // The full context is built because the point comes in root-scene coordinates, not in a
    // parent's context.
    const RenderContext context = CalcFullRenderContext();
    Vector2 local = context.transform.CalcInversed().TransformVector(point);
    Vector2 size = GetSize();
    if (!Unmirror(local, size))
        return Color(0);
    const ManagedTexturePtr sampled = texture.Peek();
    return Color::Modulate(SampleTexel(*sampled.Get(), local, size.x, size.y), context.color);
}

Color Image::SampleTexel(const Texture& sampled, const Vector2& local, float w, float h) const
{
    const Vector2 uvMin = texture.MapTexCoord(texCoordForMins);
    const Vector2 uvMax = texture.MapTexCoord(texCoordForMaxs);
    // Example: window 0..1, local.x 25 of width 100 on a 256-texel-wide texture gives (1 * 0.25 +
    // 0) * 256 = 64; the int cast truncates toward zero.
    const int tx = int(((uvMax.x - uvMin.x) * (local.x / w) + uvMin.x) * float(sampled.GetWidth()));
    const int ty = int(((uvMax.y - uvMin.y) * (local.y / h) + uvMin.y) * float(sampled.GetHeight()));
    return sampled.GetPixel(tx, ty);
}

} // namespace Zobrel
