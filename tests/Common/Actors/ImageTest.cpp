/*
 * Tests an image actor that draws a PNG the fixture writes. It covers hit testing by texel alpha
 * against a static threshold, mirroring by negative size, pixel reads and the single quad it
 * draws. It also covers how texture paths, atlas entries and render-target names reach the texture
 * it holds. SetUp writes the PNGs before each test, and MakeImage adds an image under the root and
 * updates it once. Tests that draw bracket Render between BeginFrame and EndFrame and unload
 * afterwards. The alpha threshold is shared by every image, so each test that changes it sets it
 * back to 1.
 */
#include "tests/Common/Actors/ActorFixtures.h"

#include "Common/Actors/Image.h"
#include "Common/Render/TextureManager.h"
#include "Common/Storage/Bundle.h"
#include "Common/Storage/BundleSystem.h"

using namespace Zobrel;
using namespace ActorsTest;

namespace {

// A 4 x 2 picture whose columns have the alphas 255, 0, 1 and 255; the
// bottom-right texel is opaque red.
const std::vector<std::uint32_t> kColumns = {
    0xFF000000, 0x00000000, 0x01000000, 0xFF000000,
    0xFF000000, 0x00000000, 0x01000000, 0xFFFF0000,
};

class ImageTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // Both PNGs must exist before any image resolves its path. The 8 x 8 size of 'other' comes
        // back later as the default size once 'columns.png' is mapped into it through the atlas.
        WritePng("columns", 4, 2, kColumns);
        WritePng("other", 8, 8, std::vector<std::uint32_t>(64, 0xFFFFFFFF));
    }
    // A presented 100 x 50 image of the columns under the root.
    Image* MakeImage(Vector2 size = Vector2(100.0f, 50.0f))
    {
        Image* image = new Image();
        image->SetTexturePath("columns.png");
        image->SetSize(size);
        Root()->GetActors().Add(image);
        // No resources are loaded here, so tests that draw or inspect the held texture call
        // LoadResources themselves.
        Root()->Update(0);
        return image;
    }
    static std::string LoadedName(Image* image)
    {
        auto* texture = static_cast<ManagedTexture*>(image->GetTexture());
        // An image holding no texture compares as an empty name instead of dereferencing null.
        return texture ? texture->GetName() : "";
    }
};

TEST_F(ImageTest, HitsByTexelAlphaInsideTheHalfOpenRectangle)
{
    Image* image = MakeImage();
    // Four texel columns across 100 units make 25 units a column, so x = 30 reads column 1 (alpha
    // 0) and x = 60 reads column 2 (alpha 1). A point hits when its texel alpha reaches the
    // threshold, so threshold 0 accepts any point of the rectangle and 256 rejects even alpha 255.
    struct Case {
        Vector2 point;
        int threshold;
        bool hits;
    } cases[] = {
        { { 0.0f, 0.0f }, 1, true },     // left and top edges belong to the image
        { { 99.9f, 49.9f }, 1, true },
        { { 100.0f, 10.0f }, 1, false }, // the right edge does not
        { { 10.0f, 50.0f }, 1, false },
        { { 30.0f, 10.0f }, 1, false },  // alpha 0
        { { 60.0f, 10.0f }, 1, true },   // alpha 1
        { { 60.0f, 10.0f }, 2, false },
        { { 30.0f, 10.0f }, 0, true },   // threshold 0: the whole rectangle
        { { 110.0f, 10.0f }, 0, false },
        { { 90.0f, 10.0f }, 256, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " threshold " << c.threshold);
        // The threshold is static and read by every image, hence the reset to 1 after the loop.
        Image::hitTestAlphaThreshold = c.threshold;
        EXPECT_EQ(image->HitTest(c.point), c.hits);
    }
    Image::hitTestAlphaThreshold = 1;
}

TEST_F(ImageTest, NegativeSizeMirrorsHitsAndDegenerateSizesNeverHit)
{
    // With width -100 the image spans x from -100 to 0 and is mirrored, so x = -30 reads the same
    // column as x = 30 of the upright image, and positive x lies outside.
    Image* image = MakeImage(Vector2(-100.0f, 50.0f));
    EXPECT_FALSE(image->HitTest(Vector2(-30.0f, 10.0f))); // texel column of x = 30: alpha 0
    EXPECT_TRUE(image->HitTest(Vector2(-10.0f, 10.0f)));
    EXPECT_FALSE(image->HitTest(Vector2(10.0f, 10.0f)));

    Image::hitTestAlphaThreshold = 0;
    // A width of 0.0005 counts as no area: even threshold 0, which otherwise accepts the whole
    // rectangle, misses.
    image->SetSize(Vector2(0.0005f, 50.0f));
    EXPECT_FALSE(image->HitTest(Vector2(0.0f, 10.0f)));
    Image::hitTestAlphaThreshold = 1;
}

TEST_F(ImageTest, BoundingRectMethodIgnoresAlphaAndEffectDrawnImagesNeitherHitNorDraw)
{
    Image* image = MakeImage();
    // The bounding-rect method hits at x = 30 although that column's alpha is 0.
    image->SetHitTestMethod(HIT_TEST_BOUNDING_RECT);
    EXPECT_TRUE(image->HitTest(Vector2(30.0f, 10.0f)));
    image->SetHitTestMethod(HIT_TEST_CONTENTS);

    image->LoadResources();
    // Once an effect draws the image, it answers no hit test and issues no draw of its own, even
    // with its resources loaded.
    image->SetDrawnByEffect(true);
    EXPECT_FALSE(image->HitTest(Vector2(0.0f, 0.0f)));
    BeginFrame();
    Root()->Render();
    EXPECT_TRUE(Draws().empty());
    EndFrame();
    image->UnloadResources();
}

TEST_F(ImageTest, GetPixelModulatesTheTexelOrAnswersHiddenAndDegenerateImages)
{
    Image* image = MakeImage();
    // The returned value is the texel modulated by the image's colour. Here it equals the
    // bottom-right texel as written.
    EXPECT_EQ(uint32_t(image->GetPixel(Vector2(99.0f, 49.0f))), 0xFFFF0000u);

    image->SetSize(Vector2(100.0f, 0.0005f));
    // A height of no real size reads as 0 instead of any texel.
    EXPECT_EQ(uint32_t(image->GetPixel(Vector2(0.0f, 0.0f))), 0u);

    Root()->SetVisible(false);
    // Hiding the root hides the image, which then answers a fixed value different from the
    // degenerate case's 0.
    EXPECT_EQ(uint32_t(image->GetPixel(Vector2(0.0f, 0.0f))), 0xFF000000u);
    Root()->SetVisible(true);
}

TEST_F(ImageTest, DrawsItsWindowWithItsColourTwiceAndTheContextCombineMode)
{
    Root()->SetColor(Color(0xFFFFFFFF));
    Image* image = MakeImage();
    // The image's alpha 0x80 is applied twice: 128 x 128 / 255 = 64 = 0x40. The white root colour
    // leaves it unchanged.
    image->SetColor(Color(0x80FFFFFF));
    // Putting u = 1 at the mins and u = 0 at the maxs mirrors the texture horizontally, while the
    // quad itself still spans 0..100 by 0..50.
    image->SetTexCoordForMins(Vector2(1.0f, 0.0f));
    image->SetTexCoordForMaxs(Vector2(0.0f, 1.0f));
    Root()->LoadResources();
    BeginFrame();
    Root()->Render();
    const auto draws = Draws();
    // A single draw of four vertices: the image is one quad.
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].size(), 4u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const RecordedVertex& v : draws[0]) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
        EXPECT_EQ(v.diffuse >> 24, 0x40u); // 128 x 128 / 255
        // Mirrored left to right: u falls as x grows.
        EXPECT_NEAR(v.texture[0][0], v.x < 50.0f ? 1.0f : 0.0f, 1e-4f);
    }
    EXPECT_FLOAT_EQ(minX, 0.0f);
    EXPECT_FLOAT_EQ(maxX, 100.0f);
    EXPECT_FLOAT_EQ(minY, 0.0f);
    EXPECT_FLOAT_EQ(maxY, 50.0f);
    EndFrame();
    Root()->UnloadResources();
}

TEST_F(ImageTest, ANewPathReachesDrawingOnlyAfterUnloadAndLoad)
{
    Image* image = MakeImage();
    image->LoadResources();
    ManagedTexture* columns = static_cast<ManagedTexture*>(image->GetTexture());
    // Setting a path only resolves the atlas entry. The held texture stays 'columns' until
    // resources are loaded again.
    image->SetTexturePath("other.png");
    EXPECT_EQ(LoadedName(image), "columns");
    EXPECT_EQ(image->GetAtlasEntry().textureFile, "other");
    // Loading again without unloading lets go of the texture it held.
    image->LoadResources();
    EXPECT_EQ(LoadedName(image), "other");
    // The old texture's count falling to 0 shows the second load released it.
    EXPECT_EQ(columns->GetReferenceCount(), 0);
    image->UnloadResources();
    EXPECT_EQ(image->GetTexture(), nullptr);
    // With the image unloaded, the count of 1 is the one this lookup holds, which the Release
    // below gives back.
    ManagedTexture* other = TextureManager::GetInstance().GetTexture("other");
    EXPECT_EQ(other->GetReferenceCount(), 1);
    other->Release();
}

TEST_F(ImageTest, AtlasPlacementMapsCoordinatesAndAnEqualPathIsNotResolvedAgain)
{
    Image* image = MakeImage();
    // Without an atlas the entry covers the whole texture, so u1 is 1.
    EXPECT_EQ(image->GetAtlasEntry().u1, 1.0f);
    MountAtlas([](Stream&, Bundle::AtlasTable& table) {
        table["columns.png"] = TextureAtlasEntry("other", 0.5f, 0.25f, 1.0f, 0.75f);
    });

    // Setting the path the image already has does not resolve it again, so the newly mounted atlas
    // stays unseen until the path changes and comes back.
    image->SetTexturePath("columns.png");
    EXPECT_EQ(image->GetAtlasEntry().textureFile, "columns");
    image->SetTexturePath("");
    image->SetTexturePath("columns.png");
    EXPECT_EQ(image->GetAtlasEntry().textureFile, "other");
    Vector2 mapped;
    // The atlas rectangle is (0.5, 0.25)-(1, 0.75). So u 0.5 maps to 0.5 + 0.5 x 0.5 = 0.75, and v
    // 1 maps to 0.25 + 1 x 0.5 = 0.75.
    image->MapTexCoord(mapped, Vector2(0.5f, 1.0f));
    EXPECT_FLOAT_EQ(mapped.x, 0.75f);
    EXPECT_FLOAT_EQ(mapped.y, 0.75f);
    // The whole atlas texture's size, not the rectangle's.
    EXPECT_FLOAT_EQ(image->GetDefaultSize().x, 8.0f);
    EXPECT_FALSE(image->IsResourceMissing());
    image->SetTexturePath("nothing.png");
    // A path found neither on disk nor in the atlas is reported missing.
    EXPECT_TRUE(image->IsResourceMissing());
}

TEST_F(ImageTest, RenderTargetNameDrawsTheTargetTexture)
{
    Image* image = MakeImage();
    // A name starting with '#' is loaded as a render target rather than a file, and the test
    // expects it not to be the manager's stub texture.
    image->SetTexturePath("#a");
    image->LoadResources();
    EXPECT_EQ(LoadedName(image), "#a");
    EXPECT_NE(image->GetTexture(), TextureManager::GetInstance().GetStubTexture());
    BeginFrame();
    Root()->Render();
    EXPECT_EQ(Draws().size(), 1u);
    EndFrame();
    image->UnloadResources();
}

} // namespace
