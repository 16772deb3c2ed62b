/*
 * Tests DistortionMesh, which keeps a grid of MeshPoint children named "row;col" and draws one
 * textured four-corner fan per cell. Changing the row or column count leaves the children
 * untouched until RestoreConsistency rebuilds them, and IsConsistent compares the children against
 * the counts. The fixture puts a 200 x 100 mesh over a 4 x 4 white picture under the root.
 * DrawFrame loads resources, renders one frame on the recording device, unloads the resources and
 * returns one vertex list per drawn cell.
 */
#include "tests/Common/Actors/ActorFixtures.h"

#include "Common/Actors/DistortionMesh.h"
#include "Common/Actors/MeshPoint.h"

#include <climits>
#include <cmath>

using namespace Zobrel;
using namespace ActorsTest;

namespace {

// Children run row by row, with index = row x (cols + 1) + col, so index 5 of a 2 x 2 mesh is
// "1;2".
MeshPoint* PointAt(DistortionMesh* mesh, int index) { return DynamicCast<MeshPoint>(mesh->GetActors().Get(index)); }

TEST(DistortionMeshGrid, ANewMeshHasNinePointsAnchoredRowByRow)
{
    DistortionMesh mesh;
    EXPECT_EQ(mesh.GetNumRows(), 2);
    EXPECT_EQ(mesh.GetNumCols(), 2);
    // Two rows and two columns of cells need 3 x 3 = 9 points.
    ASSERT_EQ(mesh.GetActors().GetCount(), 9);
    const char* names[] = { "0;0", "0;1", "0;2", "1;0", "1;1", "1;2", "2;0", "2;1", "2;2" };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(mesh.GetActors().Get(i)->GetName(), names[i]);
    const MeshPoint* point = PointAt(&mesh, 5);
    // Anchor and UV are (col / cols, row / rows), which for "1;2" is (2/2, 1/2).
    EXPECT_EQ(point->GetAnchor(), Vector2(1.0f, 0.5f));
    EXPECT_EQ(point->GetUV(), Vector2(1.0f, 0.5f));
    EXPECT_EQ(point->GetPosition(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(point->GetColor(), Color(0xFFFFFFFF));
    EXPECT_TRUE(mesh.IsConsistent());
}

TEST(DistortionMeshGrid, RebuildsOnlyWhenAsked)
{
    // The point count is (rows + 1) x (cols + 1), so 2 x 4 gives 3 x 5 = 15 with "2;4" last. A
    // zero count gives a single line of points, and a negative count gives no points at all.
    struct Case {
        int rows, cols;
        int points;
        const char* last;
        Vector2 lastAnchor;
    } cases[] = {
        { 2, 4, 15, "2;4", { 1.0f, 1.0f } },
        { 0, 2, 3, "0;2", { 1.0f, 0.0f } }, // no rows of cells: one line of points at 0, not 0 / 0
        { 3, 0, 4, "3;0", { 0.0f, 1.0f } },
        { 0, 0, 1, "0;0", { 0.0f, 0.0f } },
        { -1, 2, 0, nullptr, {} },
        { 2, -3, 0, nullptr, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols);
        DistortionMesh mesh;
        mesh.SetNumRows(c.rows);
        mesh.SetNumCols(c.cols);
        // Setting the counts alone keeps the nine old children.
        EXPECT_EQ(mesh.GetActors().GetCount(), 9);
        EXPECT_FALSE(mesh.IsConsistent());
        mesh.RestoreConsistency();
        ASSERT_EQ(mesh.GetActors().GetCount(), c.points);
        if (c.points == 0)
            continue;
        EXPECT_TRUE(mesh.IsConsistent());
        const MeshPoint* last = PointAt(&mesh, c.points - 1);
        EXPECT_EQ(last->GetName(), c.last);
        EXPECT_EQ(last->GetAnchor(), c.lastAnchor);
        EXPECT_EQ(last->GetUV(), c.lastAnchor);
    }
}

TEST(DistortionMeshGrid, ConsistencyCountsInSixtyFourBits)
{
    DistortionMesh mesh;
    // (2^31) x (2^31) would wrap to 0 in 32 bits and match an empty list.
    mesh.SetNumRows(INT_MAX);
    mesh.SetNumCols(INT_MAX);
    // The list is now empty, while the true count is 2^31 x 2^31 = 2^62 points.
    mesh.GetActors().Clear();
    EXPECT_FALSE(mesh.IsConsistent());
}

// A script or a scene may give any size: a grid of 100,000 x 100,000 cells
// made points until the memory ran out.
TEST(DistortionMeshGridDeathTest, AGridOfMoreThanAMillionPointsIsFatal)
{
    DistortionMesh mesh;
    mesh.SetNumRows(100'000);
    mesh.SetNumCols(100'000);
    // (100,000 + 1)^2 is about 10^10 points.
    EXPECT_EXIT(mesh.RestoreConsistency(), testing::ExitedWithCode(1),
        "A distortion mesh of 100000 x 100000 cells has more than the 1048576 points a mesh may have");
}

// A 200 x 100 mesh over a 4 x 4 picture, drawn on the recording device.
class DistortionMeshTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        WritePng("picture", 4, 4, std::vector<std::uint32_t>(16, 0xFFFFFFFF));
        mesh = new DistortionMesh();
        mesh->SetTexturePath("picture.png");
        mesh->SetSize(Vector2(200.0f, 100.0f));
        Root()->GetActors().Add(mesh);
        // The mesh is updated here, but its resources are loaded only inside DrawFrame.
        Root()->Update(0);
    }
    std::vector<std::vector<RecordedVertex>> DrawFrame()
    {
        Root()->LoadResources();
        BeginFrame();
        Root()->Render();
        EndFrame();
        Root()->UnloadResources();
        return Draws();
    }
    static std::vector<Vector2> Corners(const std::vector<RecordedVertex>& draw)
    {
        std::vector<Vector2> corners;
        for (const RecordedVertex& v : draw)
            corners.emplace_back(v.x, v.y);
        return corners;
    }

    DistortionMesh* mesh = nullptr;
};

TEST_F(DistortionMeshTest, DrawsOneFourCornerFanPerCellRowsFirst)
{
    const auto draws = DrawFrame();
    ASSERT_EQ(draws.size(), 4u);
    using Quad = std::vector<Vector2>;
    // Each cell is 100 x 50. Corners go top-left, top-right, bottom-right, bottom-left, and cells
    // go left to right, then down, so draws[3] is the bottom-right cell.
    EXPECT_EQ(Corners(draws[0]), (Quad { { 0, 0 }, { 100, 0 }, { 100, 50 }, { 0, 50 } }));
    EXPECT_EQ(Corners(draws[1]), (Quad { { 100, 0 }, { 200, 0 }, { 200, 50 }, { 100, 50 } }));
    EXPECT_EQ(Corners(draws[3]), (Quad { { 100, 50 }, { 200, 50 }, { 200, 100 }, { 100, 100 } }));
    for (const RecordedVertex& v : draws[3]) {
        // Texture coordinates are position divided by size, so (200, 100) maps to (1, 1).
        EXPECT_NEAR(v.texture[0][0], v.x / 200.0f, 1e-5f);
        EXPECT_NEAR(v.texture[0][1], v.y / 100.0f, 1e-5f);
    }
}

TEST_F(DistortionMeshTest, AMovedPointMovesInEveryCellThatSharesIt)
{
    // Point "1;1" sits at (100, 50); a position of (10, 0) moves it to (110, 50).
    DynamicCast<MeshPoint>(mesh->GetActors().FindByName("1;1"))->SetPosition(Vector2(10.0f, 0.0f));
    const auto draws = DrawFrame();
    ASSERT_EQ(draws.size(), 4u);
    // The shared vertex is corner 2, 3, 1 and 0 of the four cells.
    const int corner[] = { 2, 3, 1, 0 };
    for (int cell = 0; cell < 4; ++cell) {
        const RecordedVertex& v = draws[size_t(cell)][size_t(corner[cell])];
        EXPECT_EQ(Vector2(v.x, v.y), Vector2(110.0f, 50.0f)) << cell;
        EXPECT_NEAR(v.texture[0][0], 0.5f, 1e-5f) << cell; // the picture stays pinned to the vertex
    }
}

TEST_F(DistortionMeshTest, VertexColoursTakeTheContextColour)
{
    Root()->SetColor(Color(0x80FFFFFF));
    PointAt(mesh, 0)->SetColor(Color(0x00FF0000));
    // Index 4 is "1;1", which is corner 2 of the first cell.
    PointAt(mesh, 4)->SetColor(Color(0xFF00FF00));
    const auto draws = DrawFrame();
    ASSERT_EQ(draws.size(), 4u);
    // Each channel is scaled by the context colour. Alpha 0x00 stays 0x00, a white point becomes
    // 0x80FFFFFF, and point 4's alpha of 0xFF becomes 0x80.
    EXPECT_EQ(draws[0][0].diffuse, 0x00FF0000u);
    EXPECT_EQ(draws[0][1].diffuse, 0x80FFFFFFu);
    EXPECT_EQ(draws[0][2].diffuse, 0x8000FF00u);
}

TEST_F(DistortionMeshTest, CellsTouchingAMissingOrForeignChildAreSkipped)
{
    // Removing the last point costs only the bottom-right cell, leaving 3. Replacing the centre
    // point, which all four cells share, leaves 0. With INT_MAX rows the first two rows still find
    // their points, so 4 cells are drawn. With INT_MAX columns even row 0's lower corners lie far
    // past the list, so none is drawn.
    struct Case {
        const char* what;
        int rows, cols;
        void (*damage)(DistortionMesh*);
        size_t cells;
    } cases[] = {
        { "the last point removed", 2, 2, [](DistortionMesh* m) { m->GetActors().Remove(8); }, 3 },
        { "the middle point replaced", 2, 2,
            [](DistortionMesh* m) {
                m->GetActors().Remove(4);
                m->GetActors().Insert(4, new Actor());
            },
            0 },
        { "rows far past the child list", INT_MAX, 2, [](DistortionMesh*) {}, 4 },
        { "columns far past the child list", 2, INT_MAX, [](DistortionMesh*) {}, 0 },
        { "no cells", 0, 2, [](DistortionMesh*) {}, 0 },
        { "negative counts", -2, -2, [](DistortionMesh*) {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mesh->SetNumRows(2);
        mesh->SetNumCols(2);
        // Restoring a 2 x 2 grid undoes the previous case's damage before this case's damage is
        // applied.
        mesh->RestoreConsistency();
        c.damage(mesh);
        mesh->SetNumRows(c.rows);
        mesh->SetNumCols(c.cols);
        EXPECT_EQ(DrawFrame().size(), c.cells);
    }
}

TEST_F(DistortionMeshTest, DrawsNothingWithoutALoadedTexture)
{
    // Without LoadResources the texture is not loaded, so nothing is drawn.
    BeginFrame();
    Root()->Render();
    EndFrame();
    EXPECT_TRUE(Draws().empty());
    // The file exists, so the resource is not missing, and the default size matches the picture's
    // 4 x 4.
    EXPECT_FALSE(mesh->IsResourceMissing());
    EXPECT_EQ(mesh->GetDefaultSize(), Vector2(4.0f, 4.0f));
    mesh->SetTexturePath("absent.png");
    EXPECT_TRUE(mesh->IsResourceMissing());
}

} // namespace
