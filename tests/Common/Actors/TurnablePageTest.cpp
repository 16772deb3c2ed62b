/*
 * Checks a page mesh bent around a cone: a square grid of Quality cells per side, triangle strips
 * that snake through its rows for the front and mirror its columns for the back, the bent vertex
 * positions for each cone setting, and the drawing of both faces and a shadow with textures held
 * by reference. SetUp writes a one-colour 4 × 4 PNG for each face so their textures differ, and
 * MakePage builds a 200 × 100 page of quality 2 under the root and updates it once.
 */
#include "tests/Common/Actors/ActorFixtures.h"

#include "Common/Actors/TurnablePage.h"
#include "Common/Render/TextureManager.h"

#include <cmath>

using namespace Zobrel;
using namespace ActorsTest;

namespace {

using Indices = std::vector<unsigned short>;

class TurnablePageTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        WritePng("front", 4, 4, std::vector<std::uint32_t>(16, 0xFFFF0000));
        WritePng("back", 4, 4, std::vector<std::uint32_t>(16, 0xFF0000FF));
    }
    // A presented 200 x 100 page under the root, Quality 2.
    TurnablePage* MakePage()
    {
        TurnablePage* page = new TurnablePage();
        page->SetTexturePath("front.png");
        page->SetBackTexturePath("back.png");
        page->SetSize(Vector2(200.0f, 100.0f));
        page->SetQuality(2);
        Root()->GetActors().Add(page);
        Root()->Update(0);
        return page;
    }
    // Where vertex i of the unbent grid lies for the page's size.
    static Vector3 FlatVertex(const TurnablePage& page, int i)
    {
        const int side = page.GetQuality() + 1;
        const float q = float(page.GetQuality());
        return Vector3(float(i % side) / q * page.GetSize().x, float(i / side) / q * page.GetSize().y, 0.0f);
    }
    // An ASSERT failure here ends only this helper, not the calling test.
    static void ExpectFinite(const TurnablePage& page)
    {
        for (const Vector3& p : page.GetDeformedPositions())
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
};

TEST_F(TurnablePageTest, QualityGivesTheGridAndStripLengthsWithinOneToFifteenCells)
{
    // Quality is clamped to 1..15 and the grid has (Q + 1)² vertices; each row of cells takes 2(Q
    // + 1) indices and rows are joined by one repeated index, 2Q(Q + 1) + Q − 1 in all: 4 for Q =
    // 1, 229 for Q = 10, 494 for Q = 15.
    struct Case {
        int written, stored, vertices, indices;
    } cases[] = {
        { 10, 10, 121, 229 },
        { 20, 15, 256, 494 },
        { 1000, 15, 256, 494 },
        { 1, 1, 4, 4 },
        { 0, 1, 4, 4 }, // no cell would divide by zero
        { -3, 1, 4, 4 },
    };
    // One page serves every case, so each SetQuality must rebuild every buffer to the new size.
    TurnablePage page;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        page.SetQuality(c.written);
        EXPECT_EQ(page.GetQuality(), c.stored);
        EXPECT_EQ(page.GetVertexCount(), c.vertices);
        EXPECT_EQ(int(page.GetDeformedPositions().size()), c.vertices);
        EXPECT_EQ(page.GetIndexCount(), c.indices);
        ASSERT_EQ(int(page.GetFrontIndices().size()), c.indices);
        ASSERT_EQ(int(page.GetBackIndices().size()), c.indices);
        for (int k = 0; k < c.indices; ++k) {
            EXPECT_LT(page.GetFrontIndices()[size_t(k)], c.vertices);
            EXPECT_LT(page.GetBackIndices()[size_t(k)], c.vertices);
        }
        ExpectFinite(page);
    }
}

TEST_F(TurnablePageTest, StripsSnakeThroughTheRowsAndTheBackMirrorsTheColumns)
{
    TurnablePage page;
    page.SetQuality(1);
    // For quality 2 the front strip pairs each row-1 vertex with the row-0 vertex above it left to
    // right, repeats 5 to turn, then runs right to left pairing row 2 with row 1; the back maps
    // column c to 2 − c, so 3, 0 becomes 5, 2.
    EXPECT_EQ(page.GetFrontIndices(), (Indices { 2, 0, 3, 1 }));
    EXPECT_EQ(page.GetBackIndices(), (Indices { 3, 1, 2, 0 }));
    page.SetQuality(2);
    EXPECT_EQ(page.GetFrontIndices(), (Indices { 3, 0, 4, 1, 5, 2, 5, 8, 5, 7, 4, 6, 3 }));
    EXPECT_EQ(page.GetBackIndices(), (Indices { 5, 2, 4, 1, 3, 0, 3, 6, 3, 7, 4, 8, 5 }));
}

TEST_F(TurnablePageTest, AFlatConeCoversThePageInEveryOrientation)
{
    TurnablePage* page = MakePage();
    for (ConeOrientation orientation : { CONE_ORIENTATION_TOP_LEFT, CONE_ORIENTATION_TOP_RIGHT,
             CONE_ORIENTATION_BOTTOM_RIGHT, CONE_ORIENTATION_BOTTOM_LEFT }) {
        SCOPED_TRACE(orientation);
        page->SetConeOrientation(orientation);
        // Right-hand orientations mirror the flat page across x = 100, so x becomes 200 − x; every
        // orientation keeps z at 0.
        const bool right = orientation == CONE_ORIENTATION_TOP_RIGHT || orientation == CONE_ORIENTATION_BOTTOM_RIGHT;
        for (int i = 0; i < page->GetVertexCount(); ++i) {
            Vector3 expected = FlatVertex(*page, i);
            if (right)
                expected.x = 200.0f - expected.x;
            const Vector3& actual = page->GetDeformedPositions()[size_t(i)];
            EXPECT_NEAR(actual.x, expected.x, 1e-3f) << i;
            EXPECT_NEAR(actual.y, expected.y, 1e-3f) << i;
            EXPECT_NEAR(actual.z, 0.0f, 1e-3f) << i;
        }
    }
}

TEST_F(TurnablePageTest, AnApexInsideThePageFoldsTheEdgeBackOverIt)
{
    TurnablePage* page = MakePage();
    // The fold reflects rows below the apex height across y = 30: row 0 goes to 60 and row 25 to
    // 35, while rows 50 and beyond and every x stay put.
    page->SetQuality(4); // rows at y = 0, 25, 50, 75, 100
    page->SetConeHeight(30.0f);
    for (int i = 0; i < page->GetVertexCount(); ++i) {
        const Vector3 flat = FlatVertex(*page, i);
        const float folded = flat.y < 30.0f ? 60.0f - flat.y : flat.y;
        EXPECT_NEAR(page->GetDeformedPositions()[size_t(i)].y, folded, 1e-3f) << i;
        EXPECT_NEAR(page->GetDeformedPositions()[size_t(i)].x, flat.x, 1e-3f) << i;
    }
}

TEST_F(TurnablePageTest, ACurlKeepsEveryPointsDistanceFromTheApex)
{
    // Paper does not stretch: bending around the cone moves each point on a
    // circle about the apex, and the cone's rotation about the vertical axis
    // keeps its distance from that axis.
    TurnablePage* page = MakePage();
    page->SetQuality(6);
    page->SetConeHeight(-20.0f);
    page->SetConeAngle(40.0f);
    page->SetConeRotation(25.0f);
    bool curled = false;
    for (int i = 0; i < page->GetVertexCount(); ++i) {
        const Vector3 flat = FlatVertex(*page, i);
        const Vector3& bent = page->GetDeformedPositions()[size_t(i)];
        // The apex sits at (0, -20, 0), so this is the flat distance from it; the bent distance
        // adds z, with a tolerance relative to the distance.
        const float flatDistance = std::hypot(flat.x, flat.y + 20.0f);
        EXPECT_NEAR(std::sqrt(bent.x * bent.x + (bent.y + 20.0f) * (bent.y + 20.0f) + bent.z * bent.z), flatDistance,
            flatDistance * 1e-4f)
            << i;
        // Guards against a run where nothing bends: some vertex must leave the plane by more than
        // 1.
        curled = curled || std::fabs(bent.z) > 1.0f;
    }
    EXPECT_TRUE(curled);
}

TEST_F(TurnablePageTest, UndefinedBendsLeaveTheirVerticesFlat)
{
    TurnablePage* page = MakePage();
    page->SetQuality(15);
    // A size that divides unevenly and 16 × 16 vertices keep the cases off round numbers.
    page->SetSize(Vector2(333.3f, 77.7f));
    struct Case {
        float height, angle;
        bool wholePageFlat;
    } cases[] = {
        { 0.0f, 90.0f, true }, // the corner vertex is the apex
        { 0.0f, 60.0f, false },
        { -5.0f, 0.0f, true }, // a cone folded shut
        { -5.0f, 180.0f, true },
        { 30.0f, 180.0f, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " angle " << c.angle);
        page->SetConeHeight(c.height);
        page->SetConeAngle(c.angle);
        ExpectFinite(*page);
        if (c.wholePageFlat) {
            for (int i = 0; i < page->GetVertexCount(); ++i) {
                const Vector3 flat = FlatVertex(*page, i);
                EXPECT_NEAR(page->GetDeformedPositions()[size_t(i)].x, flat.x, 1e-2f) << i;
                EXPECT_NEAR(page->GetDeformedPositions()[size_t(i)].y, flat.y, 1e-2f) << i;
            }
        }
        // Flat or not, vertex 0 stays at x = 0 in every case.
        EXPECT_NEAR(page->GetDeformedPositions()[0].x, 0.0f, 1e-6f);
    }
}

TEST_F(TurnablePageTest, DrawsBothFacesAndTheShadowWithRightOrientationsPassingTheBackFirst)
{
    TurnablePage* page = MakePage();
    page->SetShadowColor(Color(0x40000000));
    Root()->LoadResources();
    const std::string front = NameOf(page->GetTexture());
    const std::string back = NameOf(page->GetBackTexture());
    ASSERT_NE(front, back);
    // Left orientations draw the front texture first and right ones the back first; the third
    // draw, untextured, is the shadow.
    struct Case {
        ConeOrientation orientation;
        std::vector<std::string> textures;
    } cases[] = {
        { CONE_ORIENTATION_TOP_LEFT, { front, back, "null" } },
        { CONE_ORIENTATION_BOTTOM_LEFT, { front, back, "null" } },
        { CONE_ORIENTATION_TOP_RIGHT, { back, front, "null" } },
        { CONE_ORIENTATION_BOTTOM_RIGHT, { back, front, "null" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        page->SetConeOrientation(c.orientation);
        BeginFrame();
        Root()->Render();
        EXPECT_EQ(TexturesAtDraws(0), c.textures);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 3u);
        // The front strip reaches the device in the page's own order.
        ASSERT_EQ(int(draws[0].size()), page->GetIndexCount());
        // In every orientation the first draw follows the front indices, one vertex per index.
        for (int k = 0; k < page->GetIndexCount(); ++k) {
            const Vector3& p = page->GetDeformedPositions()[page->GetFrontIndices()[size_t(k)]];
            EXPECT_NEAR(draws[0][size_t(k)].x, p.x, 1e-3f);
            EXPECT_NEAR(draws[0][size_t(k)].y, p.y, 1e-3f);
        }
        EndFrame();
    }
    Root()->UnloadResources();
    // Unloading clears the back texture pointer too.
    EXPECT_EQ(page->GetBackTexture(), nullptr);

    // Without a front texture the page draws nothing.
    BeginFrame();
    Root()->Render();
    EXPECT_TRUE(Draws().empty());
    EndFrame();
}

TEST_F(TurnablePageTest, TheBackTextureIsHeldLikeTheFrontAndMayBeMissing)
{
    TurnablePage* page = MakePage();
    // Both files exist, so nothing counts as missing before loading.
    EXPECT_FALSE(page->IsResourceMissing());
    page->LoadResources();
    ManagedTexture* back = static_cast<ManagedTexture*>(page->GetBackTexture());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), "back");
    // Loading takes one reference; unloading gives exactly that one back.
    const int held = back->GetReferenceCount();
    page->UnloadResources();
    EXPECT_EQ(back->GetReferenceCount(), held - 1);

    // A back path naming no file marks the page as missing a resource even though the front is
    // present.
    page->SetBackTexturePath("nothing.png");
    EXPECT_TRUE(page->IsResourceMissing());
    page->SetBackTexturePath("");
    page->LoadResources();
    // No back path: the back is drawn with the stand-by texture.
    EXPECT_EQ(page->GetBackTexture(), TextureManager::GetInstance().GetStubTexture());
    page->UnloadResources();

    // A new base path resolves the back path again.
    page->SetBackTexturePath("back.png");
    WritePng("sub/back", 4, 4, std::vector<std::uint32_t>(16, 0xFF00FF00));
    page->SetBasePath("sub");
    // The texture file is the base path joined to the back path without its extension.
    EXPECT_EQ(page->GetBackAtlasEntry().textureFile, "sub/back");
}

} // namespace
