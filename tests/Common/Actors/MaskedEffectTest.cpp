/*
 * Tests the masked effect, which takes the two graphics directly after it among its siblings as
 * content and mask. It draws the content once as a fan clipped to the mask's rectangle and
 * textured by both. A free test checks the static polygon clipper on a 2 x 2 square. The fixture
 * adds effect, content and mask under the root in that order. Frame runs one update, load, render
 * and unload cycle and keeps the recorded draws, per-stage texture names and destination blend
 * state for the assertions. The remaining tests cover blend modes, clipping cases, siblings that
 * are missing or not graphics, content types that cannot be masked, disabling, and atlas-mapped
 * coordinates.
 */
#include "tests/Common/Actors/ActorFixtures.h"

#include "Common/Actors/Image.h"
#include "Common/Actors/MaskedEffect.h"
#include "Common/Actors/NineGrid.h"
#include "Common/Actors/TurnablePage.h"
#include "Common/Storage/Bundle.h"
#include "Common/Storage/BundleSystem.h"

#include <algorithm>

using namespace Zobrel;
using namespace ActorsTest;

namespace Zobrel {

// Lets gtest print Vector2 values when the point-list comparisons fail. It sits in the Zobrel
// namespace so argument-dependent lookup finds it.
void PrintTo(const Vector2& point, std::ostream* out) { *out << "(" << point.x << "," << point.y << ")"; }

} // namespace Zobrel

namespace {

using Points = std::vector<Vector2>;

TEST(MaskedEffectClip, KeepsTheInnerSideOfTheLineAndPointsOnIt)
{
    const Points square = { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } };
    // The kept side is the left of the directed line from a to b, with the square wound
    // counter-clockwise. For example, upward along x = 1 keeps x <= 1. (0,4) to (4,0) keeps x + y
    // >= 4, which only the corner (2,2) reaches, and a lone point gives no polygon.
    struct Case {
        const char* what;
        Vector2 a, b;
        Points expected;
    } cases[] = {
        { "wholly inside", { 3, 0 }, { 3, 2 }, square },
        { "halved", { 1, -1 }, { 1, 3 }, { { 0, 0 }, { 1, 0 }, { 1, 2 }, { 0, 2 } } },
        { "diagonal through two corners: kept, no crossing", { 0, 0 }, { 2, 2 }, { { 0, 0 }, { 2, 2 }, { 0, 2 } } },
        { "a hair off the line counts as on it", { 0, 0.000001f }, { 2, 2.000001f },
            { { 0, 0 }, { 2, 2 }, { 0, 2 } } },
        { "corner cut", { 1, 0 }, { 2, 1 }, { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 2, 2 }, { 0, 2 } } },
        { "wholly outside", { 2, -1 }, { 0, -1 }, {} },
        { "only a touching corner left", { 0, 4 }, { 4, 0 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer is sized by MAX_CLIP_VERTICES because clipping can add vertices: the corner
        // cut turns 4 into 5.
        Vector2 polygon[MaskedEffect::MAX_CLIP_VERTICES];
        std::copy(square.begin(), square.end(), polygon);
        // The clipper rewrites the array in place and returns the new vertex count, 0 when nothing
        // is left.
        const int count = MaskedEffect::ClipPolygonByLine(polygon, 4, c.a, c.b);
        EXPECT_EQ(Points(polygon, polygon + count), c.expected);
    }
}

class MaskedEffectTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        WritePng("content", 4, 4, std::vector<std::uint32_t>(16, 0xFFFF0000));
        WritePng("mask", 4, 4, std::vector<std::uint32_t>(16, 0x80FFFFFF));
        effect = new MaskedEffect();
        // Content and mask start as the same 100 x 100 rectangle at the origin.
        content = MakeImage("content.png", Vector2(0.0f, 0.0f));
        mask = MakeImage("mask.png", Vector2(0.0f, 0.0f));
        // The order matters: the effect comes first, followed by the two graphics it uses.
        Root()->GetActors().Add(effect);
        Root()->GetActors().Add(content);
        Root()->GetActors().Add(mask);
    }
    static Image* MakeImage(const char* path, Vector2 position)
    {
        Image* image = new Image();
        image->SetTexturePath(path);
        image->SetPosition(position);
        image->SetSize(Vector2(100.0f, 100.0f));
        return image;
    }
    // A frame: update, load, draw, unload. The draws are kept.
    void Frame()
    {
        Root()->Update(0);
        Root()->LoadResources();
        BeginFrame();
        Root()->Render();
        draws = Draws();
        // Stage 0 holds each draw's content texture and stage 1 its mask texture. A draw without a
        // second stage records "null" there.
        textures = TexturesAtDraws(0);
        maskTextures = TexturesAtDraws(1);
        // Tests that remove the content clear this pointer so the removed image is not read.
        contentName = content ? NameOf(content->GetTexture()) : "";
        maskName = NameOf(mask->GetTexture());
        // Read before EndFrame, while the state the effect left after drawing is still set.
        device->GetRenderState(D3DRS_DESTBLEND, &destinationBlend);
        EndFrame();
        Root()->UnloadResources();
    }
    // The masked fan's positions and one stage's coordinates.
    static Points Positions(const std::vector<RecordedVertex>& fan)
    {
        Points points;
        for (const RecordedVertex& v : fan)
            points.emplace_back(v.x, v.y);
        return points;
    }
    static Points TexCoords(const std::vector<RecordedVertex>& fan, int stage)
    {
        Points points;
        for (const RecordedVertex& v : fan)
            points.emplace_back(v.texture[stage][0], v.texture[stage][1]);
        return points;
    }

    MaskedEffect* effect = nullptr;
    Image* content = nullptr;
    Image* mask = nullptr;
    std::vector<std::vector<RecordedVertex>> draws;
    std::vector<std::string> textures;
    std::vector<std::string> maskTextures;
    std::string contentName;
    std::string maskName;
    DWORD destinationBlend = 0;
};

TEST_F(MaskedEffectTest, EqualRectanglesDrawOneFanTexturedByBoth)
{
    // Channel by channel the colours multiply. Alpha is 0x80 x 0xFF x 0xFF, red 0xFF x 0x00 x 0xFF
    // = 0, green 0xFF throughout, and blue 0xFF x 0xFF x 0x00 = 0, giving 0x8000FF00.
    Root()->SetColor(Color(0x80FFFFFF));
    content->SetColor(Color(0xFF00FFFF));
    mask->SetColor(Color(0xFFFFFF00));
    Frame();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(textures[0], contentName);
    EXPECT_EQ(maskTextures[0], maskName);
    const Points corners = { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } };
    EXPECT_EQ(Positions(draws[0]), corners);
    const Points unit = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    EXPECT_EQ(TexCoords(draws[0], 0), unit);
    EXPECT_EQ(TexCoords(draws[0], 1), unit);
    // Content x mask x the context colour (the root's).
    EXPECT_EQ(draws[0][0].diffuse, 0x8000FF00u);
}

TEST_F(MaskedEffectTest, ItsOwnBlendModeOrElseTheContextsStaysSetAfterDrawing)
{
    Root()->SetBlendMode(BLEND_MODULATE);
    // Under a modulating root, destination blend ZERO means the context's mode was used and ONE
    // means add. The effect's own mode wins unless it is BLEND_DEFAULT.
    struct Case {
        BlendMode own;
        DWORD destination;
    } cases[] = {
        { BLEND_DEFAULT, D3DBLEND_ZERO }, // the context's: modulate
        { BLEND_ADD, D3DBLEND_ONE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        effect->SetBlendMode(c.own);
        Frame();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(destinationBlend, c.destination);
    }
}

TEST_F(MaskedEffectTest, TheContentIsClippedToTheMasksRectangle)
{
    // The content spans x 0..100. A mask at 50..150 overlaps it on 50..100, where the content's u
    // runs 0.5 to 1 and the mask's runs 0 to 0.5. Width -100 at x 150 covers the same span
    // mirrored, so the mask's u runs 1 to 0.5 instead.
    struct Case {
        const char* what;
        Vector2 maskPosition, maskSize;
        Points positions, contentUVs, maskUVs;
    } cases[] = {
        { "overlapping on the right", { 50, 0 }, { 100, 100 }, { { 50, 0 }, { 50, 100 }, { 100, 0 }, { 100, 100 } },
            { { 0.5f, 0 }, { 0.5f, 1 }, { 1, 0 }, { 1, 1 } }, { { 0, 0 }, { 0, 1 }, { 0.5f, 0 }, { 0.5f, 1 } } },
        { "the same rectangle mirrored", { 150, 0 }, { -100, 100 },
            { { 50, 0 }, { 50, 100 }, { 100, 0 }, { 100, 100 } }, { { 0.5f, 0 }, { 0.5f, 1 }, { 1, 0 }, { 1, 1 } },
            { { 1, 0 }, { 1, 1 }, { 0.5f, 0 }, { 0.5f, 1 } } },
        { "apart", { 150, 0 }, { 100, 100 }, {}, {}, {} },
        { "without area", { 50, 50 }, { 0, 100 }, {}, {}, {} },
    };
    // A content without area is not drawn either.
    content->SetSize(Vector2(100.0f, 0.0f));
    Frame();
    EXPECT_TRUE(draws.empty());
    content->SetSize(Vector2(100.0f, 100.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mask->SetPosition(c.maskPosition);
        mask->SetSize(c.maskSize);
        Frame();
        // Clipped or not drawn at all: the content never draws itself.
        if (c.positions.empty()) {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        // Each vertex keeps its coordinates whatever the order: sort them
        // together.
        std::vector<std::pair<Vector2, std::pair<Vector2, Vector2>>> rows;
        for (const RecordedVertex& v : draws[0])
            rows.push_back({ Vector2(v.x, v.y),
                { Vector2(v.texture[0][0], v.texture[0][1]), Vector2(v.texture[1][0], v.texture[1][1]) } });
        // Sorting by x, then y, gives every case one fixed vertex order to compare against.
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return std::make_pair(a.first.x, a.first.y) < std::make_pair(b.first.x, b.first.y);
        });
        Points positions, contentUVs, maskUVs;
        for (const auto& row : rows) {
            positions.push_back(row.first);
            contentUVs.push_back(row.second.first);
            maskUVs.push_back(row.second.second);
        }
        EXPECT_EQ(positions, c.positions);
        EXPECT_EQ(contentUVs, c.contentUVs);
        EXPECT_EQ(maskUVs, c.maskUVs);
    }
}

TEST_F(MaskedEffectTest, WithoutTwoFollowingGraphicsTheEffectDoesNothing)
{
    struct Case {
        const char* what;
        int effectPlace;
    } cases[] = {
        { "last child", 2 },
        { "second to last", 1 },
    };
    // With the effect last or second to last, fewer than two siblings follow it, so both images
    // draw plain quads.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Root()->GetActors().Extract(effect);
        Root()->GetActors().Insert(c.effectPlace, effect);
        Frame();
        // The images draw themselves: two plain quads, no second stage.
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(maskTextures, (std::vector<std::string> { "null", "null" }));
    }
    Root()->GetActors().Extract(effect);
    Root()->GetActors().Insert(0, effect);
    Actor* plain = new Actor();
    // A plain actor between content and mask also stops masking, and the two images again draw for
    // themselves.
    Root()->GetActors().Insert(2, plain); // effect, content, plain actor, mask
    Frame();
    EXPECT_EQ(draws.size(), 2u);
}

TEST_F(MaskedEffectTest, ANineGridContentIsNotMaskedAndKeepsDrawingItself)
{
    WritePng("frame", 4, 4, std::vector<std::uint32_t>(16, 0xFF00FF00));
    NineGrid* grid = new NineGrid();
    grid->SetTexturePath("frame.png");
    Root()->GetActors().Remove(content);
    // Cleared so Frame does not read the removed image.
    content = nullptr;
    // The nine-grid takes the content slot directly after the effect.
    Root()->GetActors().Insert(1, grid);
    Frame();
    // The nine-grid's own cells; the mask, taken over, draws nothing.
    EXPECT_FALSE(draws.empty());
    EXPECT_TRUE(std::all_of(maskTextures.begin(), maskTextures.end(), [](const std::string& t) { return t == "null"; }));
    EXPECT_TRUE(mask->IsDrawnByEffect());
}

TEST_F(MaskedEffectTest, ATurnablePageContentIsDrawnOnlyThroughTheMask)
{
    TurnablePage* page = new TurnablePage();
    page->SetTexturePath("content.png");
    page->SetSize(Vector2(100.0f, 100.0f));
    Root()->GetActors().Remove(content);
    Root()->GetActors().Insert(1, page);
    // Pointing content at the page makes Frame record the page's texture name for the comparison.
    content = page;
    Frame();
    // The masked fan alone: the page's own mesh would be a second draw.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(textures[0], contentName);
    EXPECT_EQ(maskTextures[0], maskName);
}

TEST_F(MaskedEffectTest, DisablingHandsTheSiblingsBackTheirOwnDrawing)
{
    Frame();
    EXPECT_EQ(draws.size(), 1u);
    // While masked, the content answers no hit test. Disabling the effect restores both its own
    // draw and its hit testing.
    EXPECT_FALSE(content->HitTest(Vector2(10.0f, 10.0f)));
    effect->SetEnabled(false);
    Frame();
    EXPECT_EQ(draws.size(), 2u);
    EXPECT_TRUE(content->HitTest(Vector2(10.0f, 10.0f)));
}

TEST_F(MaskedEffectTest, CoordinatesGoThroughTheAtlasBeforeTheTexturePadding)
{
    // A 3 x 4 picture sits in a 4 x 4 texture: (1, 1) of the picture is
    // (0.75, 1) of the texture. Its atlas rectangle is the right half.
    WritePng("padded", 3, 4, std::vector<std::uint32_t>(12, 0xFFFF0000));
    // The reader is installed only while the atlas directory is mounted and then removed, so later
    // mounts do not see this table. It ignores the stream, so the file's bytes do not matter.
    BundleSystem::SetAtlasTableReader([](Stream&, Bundle::AtlasTable& table) {
        table["content.png"] = TextureAtlasEntry("padded", 0.5f, 0.0f, 1.0f, 1.0f);
    });
    dir.WriteFile("atlas/TextureAtlasInfo", "-");
    bundles->MountDirectory(dir / "atlas");
    BundleSystem::SetAtlasTableReader(nullptr);
    // Clearing the path first forces it to resolve again through the new atlas, since an equal
    // path is not resolved twice.
    content->SetTexturePath("");
    content->SetTexturePath("content.png");
    Frame();
    ASSERT_EQ(draws.size(), 1u);
    float minU = 1.0f, maxU = 0.0f;
    for (const RecordedVertex& v : draws[0]) {
        minU = std::min(minU, v.texture[0][0]);
        maxU = std::max(maxU, v.texture[0][0]);
    }
    // Atlas first, then padding: picture u 0.5 and 1 scale by 3 / 4 to 0.375 and 0.75 of the
    // texture.
    EXPECT_FLOAT_EQ(minU, 0.375f);
    EXPECT_FLOAT_EQ(maxU, 0.75f);
}

} // namespace
