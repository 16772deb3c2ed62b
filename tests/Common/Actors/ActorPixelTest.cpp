// What image, nine-grid, text and sticker actors put on the screen of an
// OpenGL device.
#include "tests/Common/Actors/ActorPixelFixture.h"

#include "tests/Common/Render/FontTestSupport.h"

#include "Common/Actors/DistortionMesh.h"
#include "Common/Actors/MeshPoint.h"
#include "Common/Actors/Image.h"
#include "Common/Actors/NineGrid.h"
#include "Common/Actors/Sticker.h"
#include "Common/Actors/Text.h"

namespace Zobrel::Testing {
namespace {

// Opaque colours in the form MakePng and ExpectPixel take.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
// The same value as the fixture's BACKGROUND, so expecting it means no actor covered the pixel.
constexpr uint32_t kBlack = 0xFF000000;

using ActorPixelTest = ActorPixelFixture;

TEST_F(ActorPixelTest, ImageAndItsMirror)
{
    // A 2x1 texture stretched to 64x32: each texel spans a 32-pixel half, so samples at x 8 and x
    // 56 lie well inside each half.
    dir.WriteFile("halves.png", RenderTest::MakePng(2, 1, { kRed, kBlue }));
    Image* image = Add(new Image());
    image->SetTexturePath("halves.png");
    image->SetSize(Vector2(64.0f, 32.0f));
    Image* mirror = Add(new Image());
    mirror->SetTexturePath("halves.png");
    mirror->SetPosition(Vector2(0.0f, 32.0f));
    mirror->SetSize(Vector2(64.0f, 32.0f));
    // Swapping the u coordinates flips the picture horizontally, so the lower row shows blue, then
    // red.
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
    // The 50x25 grid has 4-pixel borders: (1,1) and (48,22) fall in the border, (6,6), (44,18) and
    // (25,12) in the centre, and (52,12) lies right of the 50-pixel width.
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
    // Rows 0 to 15 must hold some glyph pixels and rows 20 to 63 none, so the single line stays at
    // the top of the 64x64 box.
    EXPECT_GT(LitPixels(0, 16), 0);
    EXPECT_EQ(LitPixels(20, 64), 0);
}

TEST_F(ActorPixelTest, StickerFillIgnoresItsParentsFading)
{
    // The parent's alpha is 0x20, yet the pixel expected at (6,6) is 0xFFFFFFC0, not a faint mix
    // over black.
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
    // Split at texel 8 of 16, so with the mesh filling the window the colour border runs down its
    // middle; (40,30) lies right of it and is blue.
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
    // The moved middle point pulls the border right at mid-height, so (40,30) turns red. Near the
    // top the border stays at the middle, leaving (40,2) blue and (24,2) red, and (56,32) stays
    // past it and blue.
    ExpectPixel(40, 30, kRed, 8);
    ExpectPixel(40, 2, kBlue, 8);
    ExpectPixel(24, 2, kRed, 8);
    ExpectPixel(56, 32, kBlue, 8);
}

} // namespace
} // namespace Zobrel::Testing
