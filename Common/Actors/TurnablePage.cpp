/*
 * Bends an image into a page being turned. A square grid of (quality + 1)² points over the unit
 * square is scaled to the actor's size and wrapped around a cone whose apex lies at (0,
 * ConeHeight) before any mirroring. The grid is then turned about the y axis by ConeRotation and
 * mirrored for the chosen corner. The cone setters, Quality and resource loading bend the points
 * again at once, and Quality first rebuilds the grid and its two triangle strips, so rendering
 * only hands stored arrays to the renderer. A second TexturePath holds the back texture next to
 * the Image's own.
 */
#include "Common/Actors/TurnablePage.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Render/RenderContextPush.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Scene/ClassMetadata.h"

#include <algorithm>
#include <cmath>

namespace Zobrel {

namespace {

    // sin θ this close to zero (a cone angle of 0 or 180 degrees, which
    // float radians never hit exactly) leaves the bend undefined.
    constexpr float MIN_CONE_SINE = 1e-6f;

} // namespace

// Quality and ConeOrientation cannot be keyed; the cone's rotation, angle and height, the back
// texture and the shadow can.
void TurnablePage::RegisterProperties()
{
    RegisterAnimatableProperty<TurnablePage, std::string>("BackTexturePath", &TurnablePage::GetBackTexturePath,
        &TurnablePage::SetBackTexturePath);
    RegisterProperty<TurnablePage, int>("Quality", &TurnablePage::GetQuality, &TurnablePage::SetQuality);
    RegisterProperty<TurnablePage, ConeOrientation>("ConeOrientation", &TurnablePage::GetConeOrientation,
        &TurnablePage::SetConeOrientation);
    RegisterAnimatableProperty<TurnablePage, float>("ConeRotation", &TurnablePage::GetConeRotation,
        &TurnablePage::SetConeRotation);
    RegisterAnimatableProperty<TurnablePage, float>("ConeAngle", &TurnablePage::GetConeAngle,
        &TurnablePage::SetConeAngle);
    RegisterAnimatableProperty<TurnablePage, float>("ConeHeight", &TurnablePage::GetConeHeight,
        &TurnablePage::SetConeHeight);
    RegisterAnimatableProperty<TurnablePage, Vector2>("ShadowOffset", &TurnablePage::GetShadowOffset,
        &TurnablePage::SetShadowOffset);
    RegisterAnimatableProperty<TurnablePage, float>("ShadowDepth", &TurnablePage::GetShadowDepth,
        &TurnablePage::SetShadowDepth);
    RegisterAnimatableProperty<TurnablePage, Color>("ShadowColor", &TurnablePage::GetShadowColor,
        &TurnablePage::SetShadowColor);
    SetClassMetadata<TurnablePage>(MakeClassMetadata({
        "'Metadata::PathProperty' { Name 'BackTexturePath' Wildcard 'Image files (*.png, *.dds)|*.*;*.png;*.dds' }",
        "'Metadata::IntProperty' { Name 'Quality' }",
        "'Metadata::EnumProperty' { Name 'ConeOrientation' Group 10 Values "
        "'Top-Left,Top-Right,Bottom-Right,Bottom-Left' }",
        "'Metadata::FloatProperty' { Name 'ConeRotation' Step 1 }",
        "'Metadata::FloatProperty' { Name 'ConeAngle' Step 1 }",
        "'Metadata::FloatProperty' { Name 'ConeHeight' Step 1 }",
        "'Metadata::Vector2Property' { Name 'ShadowOffset' Step [ 1 1 ] }",
        "'Metadata::FloatProperty' { Name 'ShadowDepth' Step 0.01 }",
        "'Metadata::ColorProperty' { Name 'ShadowColor' }",
    }));
}

TurnablePage::TurnablePage()
{
    // The grid must exist first, because DeformPage writes one bent position for each grid point.
    BuildGrid();
    DeformPage();
}

TurnablePage::~TurnablePage() = default;

void TurnablePage::SetQuality(int value)
{
    // Fewer than one cell would divide by zero and hand the renderer a
    // negative length.
    quality = std::clamp(value, MIN_QUALITY, MAX_QUALITY);
    // A new quality changes the point count, so the grid and the strips are rebuilt before the
    // points are bent again.
    BuildGrid();
    DeformPage();
}

void TurnablePage::SetConeOrientation(ConeOrientation value)
{
    coneOrientation = value;
    DeformPage();
}

// Angles are kept in radians and shown in degrees: setting 90 stores about 1.5708 and reads back
// 90.
float TurnablePage::GetConeRotation() const { return RadiansToDegrees(coneRotation); }

void TurnablePage::SetConeRotation(float degrees)
{
    coneRotation = DegreesToRadians(degrees);
    DeformPage();
}

float TurnablePage::GetConeAngle() const { return RadiansToDegrees(coneAngle); }

void TurnablePage::SetConeAngle(float degrees)
{
    coneAngle = DegreesToRadians(degrees);
    DeformPage();
}

void TurnablePage::SetConeHeight(float value)
{
    coneHeight = value;
    DeformPage();
}

void TurnablePage::LoadResources()
{
    backTexture.Load();
    Image::LoadResources();
    DeformPage();
}

void TurnablePage::UnloadResources()
{
    backTexture.Unload();
    Image::UnloadResources();
    DeformPage();
}

void TurnablePage::OnBasePathChanged()
{
    backTexture.Resolve(*this);
    Image::OnBasePathChanged();
}

bool TurnablePage::IsResourceMissing() const { return backTexture.IsMissing() || Image::IsResourceMissing(); }

void TurnablePage::BuildGrid()
{
    // Example: quality 2 gives a side of 3 and 9 points at 0, 0.5 and 1 on each axis, stored row
    // by row.
    const int side = quality + 1;
    const float cells = float(quality);
    vertexCount = side * side;
    gridPoints.clear();
    gridPoints.reserve(size_t(vertexCount));
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            gridPoints.emplace_back(float(column) / cells, float(row) / cells);
    deformedPositions.assign(size_t(vertexCount), Vector3());
    BuildStripIndices();
}

void TurnablePage::BuildStripIndices()
{
    const int q = quality;
    const int side = q + 1;
    // Each of the q rows sends 2(q + 1) indices, and each row except the last adds one turning
    // index. Quality 2 gives 2·2·3 + 1 = 13.
    indexCount = 2 * q * side + q - 1;
    frontIndices.clear();
    backIndices.clear();
    // The back strip is the front one with its columns mirrored, so that
    // both faces wind the same way seen from their own side.
    auto append = [&](int rowStart, int column) {
        // Indices are cast to 16 bits, so they stay exact only while (quality + 1)² is at most
        // 65536.
        frontIndices.push_back(static_cast<unsigned short>(rowStart + column));
        backIndices.push_back(static_cast<unsigned short>(rowStart + q - column));
    };
    for (int row = 0; row < q; ++row) {
        const int top = row * side;
        const int bottom = top + side;
        // Rows alternate direction, so each row begins at the column where the previous row ended.
        const bool leftToRight = row % 2 == 0;
        for (int k = 0; k <= q; ++k) {
            // With quality 2, row 0 sends 3, 0, 4, 1, 5, 2 and then the turning 5; row 1 runs back
            // with 8, 5, 7, 4, 6, 3.
            const int column = leftToRight ? k : q - k;
            append(bottom, column);
            append(top, column);
        }
        // A repeated vertex turns the strip into the next row.
        if (row + 1 < q)
            append(bottom, leftToRight ? q : 0);
    }
}

bool TurnablePage::IsRightOrientation() const
{
    return coneOrientation == CONE_ORIENTATION_TOP_RIGHT || coneOrientation == CONE_ORIENTATION_BOTTOM_RIGHT;
}

bool TurnablePage::IsBottomOrientation() const
{
    return coneOrientation == CONE_ORIENTATION_BOTTOM_RIGHT || coneOrientation == CONE_ORIENTATION_BOTTOM_LEFT;
}

void TurnablePage::DeformPage()
{
    const Vector2 size = GetSize();
    // The size is read now, so the bent points follow a later size change only at the next call.
    for (size_t i = 0; i < gridPoints.size(); ++i)
        deformedPositions[i] = DeformVertex(gridPoints[i], size.x, size.y);
}

Vector3 TurnablePage::DeformVertex(const Vector2& gridPoint, float width, float height) const
{
    const bool bottom = IsBottomOrientation();
    const float x = gridPoint.x * width;
    // Bottom orientations measure y up from the bottom edge, and this flip is undone after
    // bending.
    const float y = bottom ? height - gridPoint.y * height : gridPoint.y * height;
    const float apex = coneHeight;
    // R is the point's distance from the apex on the flat page.
    const float radius = std::sqrt(x * x + (y - apex) * (y - apex));
    const float coneSine = std::sin(coneAngle);
    // Flat unless the bend is defined: on the apex itself, or around a cone
    // folded shut, it is not.
    float bentX = x;
    float bentY = y;
    float depth = 0.0f;
    if (radius > 0.0f && std::fabs(coneSine) >= MIN_CONE_SINE) {
        // Unrolling the cone maps the flat angle asin(x / R), measured from the axis, to a turn of
        // that angle / sin θ on a circle of radius R·sin θ.
        const float circle = radius * coneSine;
        // Rounding can put |x| a hair above R.
        const float turn = std::asin(std::clamp(x / radius, -1.0f, 1.0f)) / coneSine;
        // At ConeAngle 90 the page stays flat: depth is 0, bentX is x and bentY is y wherever y ≥
        // ConeHeight.
        const float lift = circle * (1.0f - std::cos(turn));
        bentX = circle * std::sin(turn);
        bentY = radius + apex - lift * coneSine;
        depth = lift * std::cos(coneAngle);
    }
    if (bottom)
        bentY = height - bentY;
    const float c = std::cos(coneRotation);
    const float s = std::sin(coneRotation);
    float turnedX = bentX * c - depth * s;
    const float turnedZ = bentX * s + depth * c;
    // The mirror comes after turning, so a right corner folds from the page's right edge.
    if (IsRightOrientation())
        turnedX = width - turnedX;
    return Vector3(turnedX, bentY, turnedZ);
}

void TurnablePage::RenderInContext(const RenderContext& context)
{
    Texture* front = GetTexture();
    // Nothing is drawn without a front texture, nor when IsDrawnByEffect holds.
    if (!front || IsDrawnByEffect())
        return;
    Texture* back = GetBackTexture();
    // Right orientations mirror the vertices, so the renderer's mirrored back
    // pass is the one that shows the front unmirrored.
    if (IsRightOrientation())
        std::swap(front, back);
    const RenderContextPush pushed(context);
    // Both strips hold indexCount entries, because each append adds one index to each.
    RenderSystem::GetInstance()->DrawTurnablePageMesh(front, back, deformedPositions.data(), gridPoints.data(),
        frontIndices.data(), backIndices.data(), indexCount, GetSize().y, shadowOffset, shadowDepth, shadowColor,
        quality + 1);
}

} // namespace Zobrel
