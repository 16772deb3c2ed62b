/*
 * Tests how NineGrid splits its size into cells, hit-tests and draws. MakeGrid writes a 64 x 64
 * PNG whose left 16 columns are opaque and sets all four offsets to 0.25, which is 16 of the 64
 * texels. It then sizes the grid, adds it to the root and updates it. The tests check cell
 * rectangles and texture coordinates from BuildCells, hits against texel alpha (also with a
 * negative, mirrored width), and that drawing needs LoadResources.
 */
#include "tests/Common/Actors/ActorFixtures.h"

#include "Common/Actors/NineGrid.h"

using namespace Zobrel;
using namespace ActorsTest;

namespace {

// 64 x 64: only the left border (columns 0 to 15) is opaque.
std::vector<std::uint32_t> LeftBorderOpaque()
{
    std::vector<std::uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels[size_t(y * 64 + x)] = x < 16 ? 0xFFFFFFFF : 0x00FFFFFF;
    return pixels;
}

class NineGridTest : public ActorTest {
protected:
    NineGrid* MakeGrid(Vector2 size)
    {
        WritePng("frame", 64, 64, LeftBorderOpaque());
        NineGrid* grid = new NineGrid();
        grid->SetTexturePath("frame.png");
        // Each pointer to a member setter is called with 0.25, giving borders of 0.25 x 64 = 16
        // pixels.
        for (auto setter : { &NineGrid::SetLeftOffset, &NineGrid::SetTopOffset, &NineGrid::SetRightOffset,
                 &NineGrid::SetBottomOffset })
            (grid->*setter)(0.25f);
        grid->SetSize(size);
        Root()->GetActors().Add(grid);
        Root()->Update(0);
        return grid;
    }
};

// Both arrays are in the order x0, y0, x1, y1, u0, v0, u1, v1.
void ExpectCell(const NineGrid::Cell& cell, std::array<float, 8> expected)
{
    const float actual[] = { cell.x0, cell.y0, cell.x1, cell.y1, cell.u0, cell.v0, cell.u1, cell.v1 };
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(actual[i], expected[size_t(i)]) << "value " << i;
}

TEST_F(NineGridTest, BordersKeepTheirPixelSizeAndNarrowGridsStretchTheirColumns)
{
    NineGrid* grid = MakeGrid(Vector2(200.0f, 100.0f));
    NineGrid::Cells cells = grid->BuildCells();
    // At 200 x 100 the corners stay 16 pixels: cell 3 spans 200 - 16 = 184 to 200 and 100 - 16 =
    // 84 to 100. The centre cell, 4, takes the rest.
    ExpectCell(cells[0], { 0, 0, 16, 16, 0, 0, 0.25f, 0.25f });
    ExpectCell(cells[3], { 184, 84, 200, 100, 0.75f, 0.75f, 1, 1 });
    ExpectCell(cells[4], { 16, 16, 184, 84, 0.25f, 0.25f, 0.75f, 0.75f });

    grid->SetSize(Vector2(50.0f, 100.0f));
    cells = grid->BuildCells();
    // At width 50 the centre and top cells span the whole width, with u from 0 to 1.
    ExpectCell(cells[4], { 0, 16, 50, 84, 0, 0.25f, 1, 0.75f });
    ExpectCell(cells[5], { 0, 0, 50, 16, 0, 0, 1, 0.25f });

    grid->SetSize(Vector2(-200.0f, 100.0f));
    cells = grid->BuildCells();
    // A negative width mirrors the x values only; u and v keep their order.
    ExpectCell(cells[0], { 0, 0, -16, 16, 0, 0, 0.25f, 0.25f });
    ExpectCell(cells[4], { -16, 16, -184, 84, 0.25f, 0.25f, 0.75f, 0.75f });
}

TEST_F(NineGridTest, HitsFollowTheTexelsOfEachCellAlsoWhenMirrored)
{
    NineGrid* grid = MakeGrid(Vector2(200.0f, 100.0f));
    // x = 5 falls in the left border cell, whose texels are opaque. x = 100 maps into u 0.25 to
    // 0.75 and x = 195 into the right border; both are transparent.
    EXPECT_TRUE(grid->HitTest(Vector2(5.0f, 50.0f)));   // left edge: opaque border texels
    EXPECT_FALSE(grid->HitTest(Vector2(100.0f, 50.0f))); // centre: transparent
    EXPECT_FALSE(grid->HitTest(Vector2(195.0f, 50.0f)));
    EXPECT_FALSE(grid->HitTest(Vector2(200.0f, 50.0f)));

    grid->SetSize(Vector2(-200.0f, 100.0f));
    EXPECT_TRUE(grid->HitTest(Vector2(-5.0f, 50.0f)));
    EXPECT_FALSE(grid->HitTest(Vector2(5.0f, 50.0f)));
    EXPECT_FALSE(grid->HitTest(Vector2(-100.0f, 50.0f)));
}

TEST_F(NineGridTest, DrawsNineCellsInTheContextColourOnlyWhileLoaded)
{
    // Both the root and the grid are at half alpha. Before LoadResources the render draws nothing.
    Root()->SetColor(Color(0x80FFFFFF));
    NineGrid* grid = MakeGrid(Vector2(200.0f, 100.0f));
    grid->SetColor(Color(0x80FFFFFF));
    BeginFrame();
    Root()->Render();
    EXPECT_TRUE(Draws().empty());
    EndFrame();

    Root()->LoadResources();
    BeginFrame();
    Root()->Render();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 9u);
    // The centre cell, fifth, spans (16, 16)-(184, 84).
    float minX = 1e9f, maxX = -1e9f;
    for (const RecordedVertex& v : draws[4]) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
    }
    EXPECT_FLOAT_EQ(minX, 16.0f);
    EXPECT_FLOAT_EQ(maxX, 184.0f);
    for (const auto& draw : draws)
        EXPECT_EQ(draw[0].diffuse >> 24, 0x40u); // both colours once: 128 x 128 / 255
    EndFrame();
    Root()->UnloadResources();
    EXPECT_FALSE(grid->IsResourceMissing());
    // Unloading leaves the texture counted as present, and the default size stays at its 64-pixel
    // width.
    EXPECT_FLOAT_EQ(grid->GetDefaultSize().x, 64.0f);
}

} // namespace
