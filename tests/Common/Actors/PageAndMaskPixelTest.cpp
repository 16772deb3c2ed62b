// What turnable pages and masked effects put on the screen of an OpenGL
// device.
#include "tests/Common/Actors/ActorPixelFixture.h"

#include "tests/Common/Render/FontTestSupport.h"

#include "Common/Actors/Image.h"
#include "Common/Actors/MaskedEffect.h"
#include "Common/Actors/TurnablePage.h"

#include <vector>

namespace Zobrel::Testing {
namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kClear = 0x00000000;

class PageAndMaskPixelTest : public ActorPixelFixture {
protected:
    std::vector<uint32_t> Screen()
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
                pixels.push_back(ReadPixel(x, y));
        return pixels;
    }
};

TEST_F(PageAndMaskPixelTest, AFlatPageLooksLikeTheSameImageInEveryOrientation)
{
    // Quadrants, so that a mirrored or turned picture shows.
    dir.WriteFile("quads.png", RenderTest::MakePng(2, 2, { kRed, kGreen, kBlue, kWhite }));
    dir.WriteFile("back.png", RenderTest::MakePng(1, 1, { 0xFF808080 }));
    Image* image = Add(new Image());
    image->SetTexturePath("quads.png");
    image->SetSize(Vector2(float(SIZE), float(SIZE)));
    DrawFrame();
    const std::vector<uint32_t> expected = Screen();
    root->GetActors().Remove(image);

    TurnablePage* page = Add(new TurnablePage());
    page->SetTexturePath("quads.png");
    page->SetBackTexturePath("back.png");
    page->SetSize(Vector2(float(SIZE), float(SIZE)));
    page->SetQuality(4);
    for (ConeOrientation orientation : { CONE_ORIENTATION_TOP_LEFT, CONE_ORIENTATION_TOP_RIGHT,
             CONE_ORIENTATION_BOTTOM_RIGHT, CONE_ORIENTATION_BOTTOM_LEFT }) {
        SCOPED_TRACE(orientation);
        page->SetConeOrientation(orientation);
        DrawFrame();
        const std::vector<uint32_t> drawn = Screen();
        int differing = 0;
        for (size_t i = 0; i < drawn.size(); ++i)
            differing += drawn[i] != expected[i] ? 1 : 0;
        // Texel centres may round to either neighbour on the quadrant seams.
        EXPECT_LE(differing, 2 * SIZE);
        ExpectPixel(8, 8, kRed, 8);
        ExpectPixel(56, 56, kWhite, 8);
    }
}

TEST_F(PageAndMaskPixelTest, AMaskedEffectShowsTheContentOnlyWhereTheMaskIsOpaque)
{
    // Content: red left, blue right, over the top half. Mask: placed from
    // x = 16 over the whole height, opaque up to x = 40, clear beyond.
    dir.WriteFile("halves.png", RenderTest::MakePng(2, 1, { kRed, kBlue }));
    dir.WriteFile("stencil.png", RenderTest::MakePng(2, 1, { kWhite, kClear }));
    Add(new MaskedEffect());
    Image* content = Add(new Image());
    content->SetTexturePath("halves.png");
    content->SetSize(Vector2(64.0f, 32.0f));
    Image* mask = Add(new Image());
    mask->SetTexturePath("stencil.png");
    mask->SetPosition(Vector2(16.0f, 0.0f));
    mask->SetSize(Vector2(48.0f, 64.0f));
    DrawFrame();
    ExpectPixel(8, 8, BACKGROUND, 8);   // content outside the mask
    ExpectPixel(20, 8, kRed, 8);        // under the opaque part
    ExpectPixel(36, 8, kBlue, 8);
    ExpectPixel(48, 8, BACKGROUND, 8);  // under the clear part
    ExpectPixel(24, 48, BACKGROUND, 8); // mask outside the content
    EXPECT_EQ(LitPixels(33, 64), 0);
}

} // namespace
} // namespace Zobrel::Testing
