// What image, nine-grid, text, sticker, mesh, rich-text and movie actors put
// on the screen of an OpenGL device.
#include "tests/Common/Actors/ActorPixelFixture.h"

#include "tests/Common/Render/FontTestSupport.h"
#include "tests/Common/Video/TestMovie.h"

#include "Common/Actors/DistortionMesh.h"
#include "Common/Actors/MeshPoint.h"
#include "Common/Actors/Image.h"
#include "Common/Actors/Movie.h"
#include "Common/Actors/NineGrid.h"
#include "Common/Actors/RichText.h"
#include "Common/Actors/ParticleEmitter.h"
#include "Common/Actors/ParticleTemplate.h"
#include "Common/Actors/Sticker.h"
#include "Common/Actors/Text.h"
#include "Common/Actors/TextStyle.h"

#include <algorithm>

namespace Zobrel::Testing {
namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;

using ActorPixelTest = ActorPixelFixture;

TEST_F(ActorPixelTest, ImageAndItsMirror)
{
    dir.WriteFile("halves.png", RenderTest::MakePng(2, 1, { kRed, kBlue }));
    Image* image = Add(new Image());
    image->SetTexturePath("halves.png");
    image->SetSize(Vector2(64.0f, 32.0f));
    Image* mirror = Add(new Image());
    mirror->SetTexturePath("halves.png");
    mirror->SetPosition(Vector2(0.0f, 32.0f));
    mirror->SetSize(Vector2(64.0f, 32.0f));
    mirror->SetTexCoordForMins(Vector2(1.0f, 0.0f));
    mirror->SetTexCoordForMaxs(Vector2(0.0f, 1.0f));
    DrawFrame();
    ExpectPixel(8, 16, kRed, 8);
    ExpectPixel(56, 16, kBlue, 8);
    ExpectPixel(8, 48, kBlue, 8);
    ExpectPixel(56, 48, kRed, 8);
}

TEST_F(ActorPixelTest, NineGridKeepsItsBordersAtTextureSize)
{
    // 64 x 64: a red border 16 texels wide around a green centre.
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels[size_t(y * 64 + x)] = (x < 16 || x >= 48 || y < 16 || y >= 48) ? kRed : kGreen;
    dir.WriteFile("frame.png", RenderTest::MakePng(64, 64, pixels));
    NineGrid* grid = Add(new NineGrid());
    grid->SetTexturePath("frame.png");
    for (auto setter : { &NineGrid::SetLeftOffset, &NineGrid::SetTopOffset, &NineGrid::SetRightOffset,
             &NineGrid::SetBottomOffset })
        (grid->*setter)(0.25f);
    grid->SetSize(Vector2(200.0f, 100.0f));
    // A quarter of the size on screen: 50 x 25 pixels, 4-pixel borders.
    grid->SetScale(Vector2(0.25f, 0.25f));
    DrawFrame();
    ExpectPixel(1, 1, kRed, 8);
    ExpectPixel(48, 22, kRed, 8);
    ExpectPixel(6, 6, kGreen, 8);
    ExpectPixel(44, 18, kGreen, 8);
    ExpectPixel(25, 12, kGreen, 8);
    ExpectPixel(52, 12, kBlack, 8);
}

TEST_F(ActorPixelTest, TextLineLightsOnlyItsLine)
{
    Text* text = Add(new Text());
    text->SetSize(Vector2(64.0f, 64.0f));
    text->SetTextColor(Color(0xFFFFFFFF));
    text->SetText("HHHH");
    DrawFrame();
    EXPECT_GT(LitPixels(0, 16), 0);
    EXPECT_EQ(LitPixels(20, 64), 0);
}

TEST_F(ActorPixelTest, StickerFillIgnoresItsParentsFading)
{
    root->SetColor(Color(0x20FFFFFF));
    Sticker* sticker = Add(new Sticker());
    sticker->SetSize(Vector2(64.0f, 64.0f));
    sticker->SetText(".");
    DrawFrame();
    ExpectPixel(6, 6, 0xFFFFFFC0, 8);
}

TEST_F(ActorPixelTest, MeshWithOneMovedPointBendsThePicture)
{
    // Red on the left half, blue on the right.
    std::vector<uint32_t> pixels(16);
    for (int x = 0; x < 16; ++x)
        pixels[size_t(x)] = x < 8 ? kRed : kBlue;
    dir.WriteFile("halves.png", RenderTest::MakePng(16, 1, pixels));
    DistortionMesh* mesh = Add(new DistortionMesh());
    mesh->SetTexturePath("halves.png");
    mesh->SetSize(Vector2(float(SIZE), float(SIZE)));
    DrawFrame();
    ExpectPixel(40, 30, kBlue, 8);
    // The middle vertex 16 pixels right: the colour border follows it at
    // the middle and stays put at the edges.
    DynamicCast<MeshPoint>(mesh->GetActors().FindByName("1;1"))->SetPosition(Vector2(16.0f, 0.0f));
    DrawFrame();
    ExpectPixel(40, 30, kRed, 8);
    ExpectPixel(40, 2, kBlue, 8);
    ExpectPixel(24, 2, kRed, 8);
    ExpectPixel(56, 32, kBlue, 8);
}

TEST_F(ActorPixelTest, RichTextStrokesBoldTwiceShadowsAndPlacesBulletImages)
{
    dir.WriteFile("dot.png", RenderTest::MakePng(2, 2, { kGreen, kGreen, kGreen, kGreen }));
    RichText* rich = Add(new RichText());
    rich->SetSize(Vector2(64.0f, 64.0f));
    rich->SetText("HHHH\n<Bold>HHHH</Bold>\n<Shadow>HHHH</Shadow>\n<Dot/>");
    auto style = [&](const char* name) {
        TextStyle* added = new TextStyle();
        added->SetName(name);
        added->SetSize(16.0f);
        rich->GetActors().Add(added);
        return added;
    };
    style("Plain");
    style("Bold")->SetBold(true);
    TextStyle* shadow = style("Shadow");
    shadow->SetDropShadow(true);
    shadow->SetShadowColor(Color(kRed));
    shadow->SetShadowOffset(Vector2(2.0f, 2.0f));
    TextStyle* dot = style("Dot");
    dot->SetImagePath("dot.png");
    dot->SetImageSize(Vector2(8.0f, 8.0f));
    DrawFrame();
    // Lines 16 pixels apart: plain, bold, shadowed, bullet. Bold strokes
    // twice at one place and the glyphs cover their shadow.
    const uint32_t kWhite = 0xFFFFFFFF;
    int glyphPixels = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            if (ReadPixel(x, y) != kWhite)
                continue;
            ++glyphPixels;
            ASSERT_EQ(ReadPixel(x, y + 16), kWhite) << x << "," << y;
            ASSERT_EQ(ReadPixel(x, y + 32), kWhite) << x << "," << y;
        }
    }
    EXPECT_GT(glyphPixels, 0);
    EXPECT_EQ(LitPixels(16, 32), LitPixels(0, 16));
    int shadowPixels = 0;
    for (int y = 32; y < 50; ++y)
        for (int x = 0; x < SIZE; ++x)
            shadowPixels += ReadPixel(x, y) == kRed ? 1 : 0;
    EXPECT_GT(shadowPixels, 0);
    ExpectPixel(4, 56, kGreen);
    ExpectPixel(4, 50, kBlack);
}

// A 48 x 16 movie (on a 64-wide texture) drawn 64 x 32: its colour comes out
// as the conversion formulas say, its companion's alpha blends it over the
// black, and the texture's padding never shows at the right edge.
TEST_F(ActorPixelTest, MovieFrameWithItsAlpha)
{
    TestMovieOptions options;
    options.width = 48;
    const TestFrame colour = MakeFlatFrame(options, 150, 100, 160);
    TestFrame alpha = MakeFlatFrame(options, 250, 128, 128);
    for (int y = 0; y < options.height; ++y)
        for (int x = options.width / 2; x < options.width; ++x)
            alpha.planes[0][size_t(y * options.width + x)] = 128;
    dir.WriteFile("clip.ogv", EncodeTestMovie(options, { colour }));
    dir.WriteFile("clip_alpha.ogv", EncodeTestMovie(options, { alpha }));
    Movie* movie = Add(new Movie());
    movie->SetFile("clip.ogv");
    movie->SetSize(Vector2(64.0f, 32.0f));
    movie->ApplyAction();
    programRenderStates = true; // the alpha only shows with blending on
    DrawFrame();
    // Y' 150, Cb 100, Cr 160 in studio range.
    const float luma = (150 - 16) * 1.164f;
    const auto channel = [](float value, float alpha) { return uint32_t(std::clamp(value, 0.0f, 255.0f) * alpha); };
    const auto blended = [&](float alpha) {
        return kBlack | channel(luma + 32 * 1.596f, alpha) << 16 | channel(luma + 28 * 0.391f - 32 * 0.813f, alpha) << 8
            | channel(luma - 28 * 2.018f, alpha);
    };
    ExpectPixel(4, 8, blended(1.0f), 4); // alpha 250 counts as opaque
    ExpectPixel(40, 24, blended(128.0f / 255.0f), 4);
    ExpectPixel(62, 16, blended(128.0f / 255.0f), 4);
    ExpectPixel(32, 40, kBlack, 0);
}

TEST_F(ActorPixelTest, ParticleDrawsItsFrameTurnedAndZoomedAtItsPlace)
{
    dir.WriteFile("red.png", RenderTest::MakePng(4, 4, std::vector<uint32_t>(16, kRed)));
    ParticleEmitter* emitter = Add(new ParticleEmitter());
    emitter->SetSize(Vector2(64.0f, 64.0f));
    emitter->SetVelocity({ 0.0f, 0.0f });
    emitter->SetOrientation({ 45.0f, 0.0f });
    emitter->SetZoom({ 4.0f, 0.0f });
    emitter->SetLife({ 10.0f, 0.0f });
    emitter->SetNumber(1.0f);
    auto* templ = new ParticleTemplate();
    templ->SetTexturePath("red.png");
    emitter->GetActors().Add(templ);
    emitter->Step(1000);
    DrawFrame();
    // A 16 x 16 square turned by 45 degrees about (32, 32): its corners lie
    // on the axes, 11.3 pixels out.
    ExpectPixel(32, 32, kRed, 8);
    ExpectPixel(41, 32, kRed, 8);
    ExpectPixel(32, 23, kRed, 8);
    ExpectPixel(38, 38, kBlack, 8);
    ExpectPixel(25, 25, kBlack, 8);
    ExpectPixel(45, 32, kBlack, 8);
}

} // namespace
} // namespace Zobrel::Testing
