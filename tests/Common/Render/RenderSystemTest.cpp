/*
 * Tests the parts of RenderSystem that are shared by every implementation: the blend-mode mapping
 * to blend factors and combine modes, the short drawing forms that fill in default arguments, and
 * string drawing and text layout inside a rectangle. RecordingRenderSystem overrides every pure
 * method, stores the arguments of the few calls the tests inspect and ignores the rest. The text
 * tests use a font with three glyphs and one kerning pair, built in the fixture's SetUp, and check
 * the rectangles each call records.
 */
#include "FontTestSupport.h"

#include "Common/Render/RenderSystem.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Zobrel;
using namespace RenderTest;

namespace {

// One recorded DrawTexturedRect2d call, holding its arguments unchanged.
struct RectDraw {
    Texture* texture;
    Vector2 min, max, texMin, texMax;
    float rotation;
    Vector2 scale;
    Color color;
    int combineMode;
};

// Keeps what the shared operations of the interface ask of an implementation.
class RecordingRenderSystem : public RenderSystem {
public:
    // Calls are appended in order, so each test indexes these vectors by call number.
    std::vector<RectDraw> rects;
    std::vector<std::pair<BlendFactor, BlendFactor>> blendFuncs;
    Vector2 projectionMin, projectionMax;

    // Declaring this override hides the base class's other DrawTexturedRect2d overloads; the using
    // declaration after it brings them back so the tests can call the short forms, which end up
    // here. SetProjection2d below is handled the same way.
    void DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max, const Vector2& texMin,
                            const Vector2& texMax, float rotation, const Vector2& scale, Color color,
                            int combineMode) override
    {
        rects.push_back({texture, min, max, texMin, texMax, rotation, scale, color, combineMode});
    }
    using RenderSystem::DrawTexturedRect2d;
    void SetBlendFunc(BlendFactor source, BlendFactor destination) override
    {
        blendFuncs.emplace_back(source, destination);
    }
    // Stores only the last projection, split into its top-left and bottom-right corners.
    void SetProjection2d(float left, float top, float right, float bottom) override
    {
        projectionMin = {left, top};
        projectionMax = {right, bottom};
    }
    using RenderSystem::SetProjection2d;

    // The remaining overrides do nothing; they exist only so the class can be instantiated.
    void ResetRenderStates() override {}
    void CleanupTextures() override {}
    void DrawAabb2d(const Vector2&, const Vector2&, Color, bool) override {}
    void DrawTurnablePageMesh(Texture*, Texture*, const Vector3*, const Vector2*, const unsigned short*,
                              const unsigned short*, int, float, const Vector2&, float, Color, int) override
    {
    }
    void DrawTexturedQuad2D(Texture*, const Vector2*, const Vector2*, const Color*, int) override {}
    void DrawTexturedQuad3D(Texture*, const Vector3*, const Vector2*, const Color*, int) override {}
    void DrawMaskedTriangleFans2d(Texture*, Texture*, const Vector2*, const Vector2*, const Vector2*, int,
                                  Color) override
    {
    }
    void BeginFrame() override {}
    void EndFrame() override {}
    void GetViewport(IntVector2&, IntVector2&) override {}
    void SetViewport(const IntVector2&, const IntVector2&) override {}
    void SetClipRect(const IntVector2&, const IntVector2&) override {}
    void ClearScreen(Color) override {}
    void SetPerspectiveCamera(const Vector3&, const Vector3&, const Vector3&, float, float, float, float,
                              const Matrix32*) override
    {
    }
    void MultiplyWorldTransform(const Matrix32&) override {}
    void PushTransform(bool) override {}
    void PopTransform(bool) override {}
    void SetCurrentTexture(Texture*, int) override {}
    void DrawVector2d(const Vector2&, const Vector2&, Color, Color, float) override {}
    void DrawCircle2d(const Vector2&, float, Color, int) override {}
    void DrawGradientCircle2d(const Vector2&, float, Color, Color, int) override {}
    void EnableDepthTest(bool) override {}
    void EnableDepthWrite(bool) override {}
    void EnableBlending(bool) override {}
    void EnableLighting(bool) override {}
    void SetAmbientColor(Color) override {}
    void SetTextureCombineMode(int) override {}
    void SetDepthRange(float, float) override {}
    void PushRenderTargetTexture(Texture*) override {}
    void PopRenderTargetTexture() override {}
    void SetWorldTransform(const Matrix44&) override {}
};

TEST(RenderSystemTest, BlendModesMapToBlendFactorsAndCombineModes)
{
    struct Case {
        BlendMode mode;
        BlendFactor source, destination;
        int combineMode;
    };
    const Case cases[] = {
        {BLEND_DEFAULT, BlendFactor_SrcAlpha, BlendFactor_InvSrcAlpha, 0},
        {BLEND_ALPHA, BlendFactor_SrcAlpha, BlendFactor_InvSrcAlpha, 0},
        {BLEND_ADD, BlendFactor_SrcAlpha, BlendFactor_One, 0},
        {BLEND_BURN, BlendFactor_DstColor, BlendFactor_InvSrcAlpha, 0},
        {BLEND_OVERLAY, BlendFactor_DstColor, BlendFactor_One, 0},
        {BLEND_MODULATE, BlendFactor_DstColor, BlendFactor_Zero, 0},
        {BLEND_MODULATE2X, BlendFactor_DstColor, BlendFactor_SrcColor, 0},
        {BLEND_SILHOUETTE, BlendFactor_SrcAlpha, BlendFactor_InvSrcAlpha, 2},
        {BLEND_OPAQUE, BlendFactor_SrcAlpha, BlendFactor_InvSrcAlpha, 5},
    };
    // A new recorder per case, so blendFuncs holds only the calls made by this one SetBlendMode.
    for (const Case& c : cases) {
        RecordingRenderSystem render;
        render.SetBlendMode(c.mode);
        // SetBlendMode must set the blend function exactly once.
        ASSERT_EQ(render.blendFuncs.size(), 1u);
        EXPECT_EQ(render.blendFuncs[0].first, c.source) << "mode " << c.mode;
        EXPECT_EQ(render.blendFuncs[0].second, c.destination) << "mode " << c.mode;
        // GetTextureCombineMode is static and depends only on the mode: silhouette gives 2, opaque
        // gives 5, and every other mode gives 0.
        EXPECT_EQ(RenderSystem::GetTextureCombineMode(c.mode), c.combineMode) << "mode " << c.mode;
    }
}

TEST(RenderSystemTest, ShortFormsFillInTheWholeTexture)
{
    RecordingRenderSystem render;
    // The short form without texture coordinates must pass 0..1, the whole texture, and pass the
    // other arguments through unchanged.
    render.DrawTexturedRect2d(nullptr, {1, 2}, {3, 4}, 30.0f, {2, 2}, Color(0x80FF0000), 5);
    // The centred form takes a centre and a size: centre (10, 10) with size (4, 2) gives min (8,
    // 9) and max (12, 11).
    render.DrawTexturedRectCentered(nullptr, {10, 10}, {4, 2}, 0.0f, {1, 1}, Color(0xFFFFFFFF), 0);
    render.DrawTexturedRectCentered(nullptr, {10, 10}, {4, 2}, {0.25f, 0.5f}, {0.75f, 1}, 0.0f, {1, 1},
                                    Color(0xFFFFFFFF), 0);
    // The two-vector form must reach the four-float override as left, top, right, bottom.
    render.SetProjection2d(Vector2(1, 2), Vector2(640, 480));

    ASSERT_EQ(render.rects.size(), 3u);
    EXPECT_EQ(render.rects[0].texMin, Vector2(0, 0));
    EXPECT_EQ(render.rects[0].texMax, Vector2(1, 1));
    EXPECT_EQ(render.rects[0].rotation, 30.0f);
    EXPECT_EQ(render.rects[0].scale, Vector2(2, 2));
    EXPECT_EQ(render.rects[0].color.value, 0x80FF0000u);
    EXPECT_EQ(render.rects[0].combineMode, 5);
    EXPECT_EQ(render.rects[1].min, Vector2(8, 9));
    EXPECT_EQ(render.rects[1].max, Vector2(12, 11));
    EXPECT_EQ(render.rects[1].texMax, Vector2(1, 1));
    EXPECT_EQ(render.rects[2].texMin, Vector2(0.25f, 0.5f));
    EXPECT_EQ(render.projectionMin, Vector2(1, 2));
    EXPECT_EQ(render.projectionMax, Vector2(640, 480));
}

class TextDrawingTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Font classes are registered before MakeFont reads the archive. In glyph-height units for
        // a glyph 20 high, 'a' is 2 before, 10 wide and 4 after: 0.1, 0.5 and 0.2; the pair's -4
        // is -0.2.
        RegisterFontClasses();
        // 'a' and 'b' advance 0.8 glyph heights (0.1 before, 0.5 wide, 0.2
        // after), the space 0.5; "ab" closes up by 0.2.
        font = MakeFont(FontArchive(Glyph('a', 0, 0, 10, 20, 2, 4) + Glyph('b', 16, 0, 10, 20, 2, 4) +
                                        Glyph(' ', 32, 0, 10, 20, 0, 0),
                                    Pair('a', 'b', -4)));
    }

    // Declared before font, so it is destroyed after the font.
    ScopedMemoryPages pages;
    std::unique_ptr<Font> font;
    RecordingRenderSystem render;
};

TEST_F(TextDrawingTest, StringPlacesEachGlyphAlongTheLine)
{
    // At size 10, 'a' starts at 100 + 1 and is 5 wide (101..106) and advances 8. The pair pulls
    // 'b' back by 2, so it starts at 106 + 1 = 107, and the pen reaches 114. 'z' is an empty cell
    // at 114; the space is 114..119 and advances 5; the last 'a' is 120..125.
    render.DrawString({100, 50}, u"abz a", font.get(), Color(0xFF00FF00), 10.0f, 0.0f);

    // 'z' has no glyph: its cell is empty and takes no room.
    ASSERT_EQ(render.rects.size(), 5u);
    const float left[] = {101, 107, 114, 114, 120};
    const float right[] = {106, 112, 114, 119, 125};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(render.rects[i].min.x, left[i]) << "glyph " << i;
        EXPECT_FLOAT_EQ(render.rects[i].max.x, right[i]) << "glyph " << i;
        EXPECT_FLOAT_EQ(render.rects[i].min.y, 50.0f);
        EXPECT_EQ(render.rects[i].texture, font->GetPage(0));
        EXPECT_EQ(render.rects[i].color.value, 0xFF00FF00u);
        EXPECT_EQ(render.rects[i].combineMode, 0);
        EXPECT_EQ(render.rects[i].scale, Vector2(1, 1));
    }
    // Glyph boxes are as tall as the size, 10, but the empty cell of 'z' has no height.
    EXPECT_FLOAT_EQ(render.rects[0].max.y, 60.0f);
    EXPECT_FLOAT_EQ(render.rects[2].max.y, 50.0f);
    // 'b' lies at x 16 with width 10 on the page, so texture x runs 16/64 to 26/64 = 0.40625; the
    // height of 20 gives 20/32 = 0.625.
    EXPECT_EQ(render.rects[1].texMin, Vector2(0.25f, 0.0f));
    EXPECT_EQ(render.rects[1].texMax, Vector2(0.40625f, 0.625f));
}

TEST_F(TextDrawingTest, TurnedStringRunsAlongItsDirection)
{
    // At 90 degrees the pen moves along y: the second 'a' starts at 8 + 1 = 9 down and keeps x at
    // 0.
    render.DrawString({0, 0}, u"aa", font.get(), Color(0xFFFFFFFF), 10.0f, 90.0f);
    ASSERT_EQ(render.rects.size(), 2u);
    EXPECT_NEAR(render.rects[1].min.x, 0.0f, 0.01f);
    EXPECT_NEAR(render.rects[1].min.y, 9.0f, 0.01f);
    EXPECT_EQ(render.rects[1].rotation, 90.0f);
}

TEST_F(TextDrawingTest, EmptyTextDrawsNothing)
{
    // Empty text must record no rectangles even with centring requested.
    render.DrawTextInRect(Aabb2({0, 0}, {100, 100}), u"", Color(0xFFFFFFFF), 10.0f, font.get(), 1, 1, 0.0f);
    EXPECT_TRUE(render.rects.empty());
}

TEST_F(TextDrawingTest, TextWrapsAndAlignsInsideTheRectangle)
{
    struct Case {
        int horizontal, vertical;
        float firstLeft, firstTop;
    };
    // "aa aa" wraps after the space into two lines of 16 units in a box 35
    // wide; two lines of 10 with spacing 2 are 22 tall.
    const Case cases[] = {
        {0, 0, 10, 20}, {2, 0, 29, 20}, {1, 0, 19.5f, 20}, {0, 2, 10, 98}, {0, 1, 10, 59},
        {-1, -1, 10, 20},
    };
    // The box is 35 wide and 100 tall and each line of "aa" is 16 wide. Right alignment (2) starts
    // lines at 45 - 16 = 29 and centring (1) at 10 + (35 - 16) / 2 = 19.5. Vertically, bottom (2)
    // starts at 120 - 22 = 98 and middle (1) at 20 + (100 - 22) / 2 = 59. The values -1 act like
    // 0; the +1 is the glyph's space before.
    for (const Case& c : cases) {
        render.rects.clear();
        render.DrawTextInRect(Aabb2({10, 20}, {45, 120}), u"aa aa", Color(0xFFFFFFFF), 10.0f, font.get(),
                              c.horizontal, c.vertical, 2.0f);
        ASSERT_EQ(render.rects.size(), 4u);
        EXPECT_FLOAT_EQ(render.rects[0].min.x, c.firstLeft + 1) << c.horizontal << "," << c.vertical;
        EXPECT_FLOAT_EQ(render.rects[0].min.y, c.firstTop) << c.horizontal << "," << c.vertical;
        // The third rectangle is the first glyph of the second line, one line height plus the
        // spacing (10 + 2) lower.
        EXPECT_FLOAT_EQ(render.rects[2].min.y, c.firstTop + 12) << c.horizontal << "," << c.vertical;
    }
}

TEST_F(TextDrawingTest, TextTallerThanABottomAlignedBoxStartsAboveIt)
{
    // Three lines of 10 are 30 tall, so aligning their bottom with a box 15 tall starts them at 15
    // - 30 = -15, above the box.
    render.DrawTextInRect(Aabb2({0, 0}, {10, 15}), u"a\na\na", Color(0xFFFFFFFF), 10.0f, font.get(), 0, 2,
                          0.0f);
    ASSERT_EQ(render.rects.size(), 3u);
    EXPECT_FLOAT_EQ(render.rects[0].min.y, -15.0f);
}

TEST_F(TextDrawingTest, BoxWithoutWidthStillEnds)
{
    // With no width each glyph goes on its own line, so the third starts at y 20 and the layout
    // still ends instead of looping on a line that never fits.
    render.DrawTextInRect(Aabb2({0, 0}, {0, 100}), u"aaa", Color(0xFFFFFFFF), 10.0f, font.get(), 0, 0, 0.0f);
    ASSERT_EQ(render.rects.size(), 3u);
    EXPECT_FLOAT_EQ(render.rects[2].min.y, 20.0f);
}

} // namespace
