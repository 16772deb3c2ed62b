/*
 * Tests the float box Aabb2 and the integer box IntAabb2: emptiness, growing, intersecting,
 * clamping, inflating and scaling. Box sets the corners directly, so reversed or empty boxes can
 * be built, and ExpectBox compares with 1e-5 of tolerance and prints the box on failure. In the
 * float cases an axis that collapses ends with its max 0.1 below its min, while the integer box
 * counts both of its bounds inclusively.
 */
#include "Common/Core/Aabb2.h"
#include "Common/Core/IntAabb2.h"

#include <gtest/gtest.h>

using namespace Zobrel;

namespace {

Aabb2 Box(float minX, float minY, float maxX, float maxY)
{
    Aabb2 box;
    box.mins = { minX, minY };
    box.maxs = { maxX, maxY };
    return box;
}

void ExpectBox(const Aabb2& box, float minX, float minY, float maxX, float maxY)
{
    EXPECT_TRUE(box.EpsilonEqual(Box(minX, minY, maxX, maxY), 1e-5f))
        << box.mins.x << "," << box.mins.y << " - " << box.maxs.x << "," << box.maxs.y;
}

TEST(Aabb2Test, EmptyBoxes)
{
    Aabb2 box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_TRUE(box.GetSize().EpsilonEqual({ 0, 0 }));
    EXPECT_TRUE(box.GetCenter().EpsilonEqual({ 0.1f, 0.1f }));
    EXPECT_FALSE(box.Contains(box));

    // Including a point in an empty box makes the box exactly that point.
    box.IncludePoint(3, 4);
    EXPECT_FALSE(box.IsEmpty());
    ExpectBox(box, 3, 4, 3, 4);
    box.IncludePoint({ 1, 6 });
    ExpectBox(box, 1, 4, 3, 6);
}

TEST(Aabb2Test, SpanIncludeAndIntersect)
{
    // The two-corner constructor sorts each axis, so corners given in any order give 0..2.
    ExpectBox(Aabb2({ 2, 0 }, { 0, 2 }), 0, 0, 2, 2);

    Aabb2 box = Box(0, 0, 1, 1);
    // Including an empty box changes nothing.
    box.Include(Aabb2());
    ExpectBox(box, 0, 0, 1, 1);
    box.Include(Box(2, -1, 3, 0.5f));
    ExpectBox(box, 0, -1, 3, 1);

    ExpectBox(Box(0, 0, 2, 2).Intersect({ 3, 1 }, { 1, 3 }), 1, 1, 2, 2);
    EXPECT_TRUE(Box(0, 0, 1, 1).Intersect(Box(2, 2, 3, 3)).IsEmpty());
    // Boxes that share only an edge still count as intersecting.
    EXPECT_TRUE(Box(0, 0, 1, 1).Intersects(Box(1, 1, 2, 2))); // touching
    EXPECT_FALSE(Box(0, 0, 1, 1).Intersects(Box(0, 2, 1, 3)));
    // Overlap on x alone is enough here, though the boxes do not intersect.
    EXPECT_TRUE(Box(0, 0, 1, 1).OverlapsOnAnyAxis(Box(0, 2, 1, 3)));
    EXPECT_TRUE(Box(0, 0, 2, 2).Contains({ 0, 0 }, { 2, 1 }));
    EXPECT_FALSE(Box(0, 0, 2, 2).Contains({ 0, 0 }, { 2, 3 }));
}

TEST(Aabb2Test, ClampAndInterpolate)
{
    const Aabb2 box = Box(0, 0, 2, 4);
    EXPECT_TRUE(box.ClampPoint({ -1, 5 }).EpsilonEqual({ 0, 4 }));
    EXPECT_TRUE(box.ClampPoint({ 1, 1 }).EpsilonEqual({ 1, 1 }));
    EXPECT_TRUE(Box(0, 5, 2, 4).ClampPoint({ 1, 9 }).EpsilonEqual({ 1, 5 })); // empty y axis gives min
    // Fractions map to positions: 0.5 of 0..2 is 1 and 0.25 of 0..4 is 1.
    EXPECT_TRUE(box.Interpolate({ 0.5f, 0.25f }).EpsilonEqual({ 1, 1 }));
}

TEST(Aabb2Test, InflateAndScale)
{
    struct Case {
        float min, max, amount, expectedMin, expectedMax;
    } cases[] = {
        { 0, 1, -1, 0.5f, 0.4f }, // collapses to an empty axis at its centre
        { 0, 4, -1, 1, 3 },
        { 0, 4, 1, -1, 5 },
        { 2, 1, 1, 1, 3 }, // empty axis grows around its min
        { 2, 1, -1, 2, 1 },
        { 0, 4, 0, 0, 4 },
    };
    // Each case inflates only x, by amount on each side.
    for (const Case& c : cases) {
        Aabb2 box = Box(c.min, 0, c.max, 0);
        box.Inflate({ c.amount, 0 });
        ExpectBox(box, c.expectedMin, 0, c.expectedMax, 0);
    }

    ExpectBox(Box(0, 0, 4, 2).Scale({ 2, -1 }), -2, 0, 6, 2);
    // A zero scale collapses x to an empty axis with its max 0.1 below its min.
    ExpectBox(Box(0, 0, 4, 2).Scale({ 0, 1 }), 0, 0, -0.1f, 2);

    Aabb2 centred;
    // The extent is half the size, so centre 1 with extent 2 gives -1..3.
    centred.SetCenterExtent({ 1, 1 }, { 2, 0 });
    ExpectBox(centred, -1, 1, 3, 1);
}

TEST(IntAabb2Test, InclusiveBounds)
{
    IntAabb2 box({ 2, 0 }, { 4, 0 });
    // Both ends count: 2..4 is 3 wide, and 0..0 is 1 high.
    EXPECT_EQ(box.GetWidth(), 3);
    EXPECT_EQ(box.GetHeight(), 1);
    EXPECT_EQ(box.GetCenter(), IntVector2(3, 0));
    EXPECT_TRUE(IntAabb2().IsEmpty());

    IntAabb2 narrow({ 0, 0 }, { 1, 0 }); // 2 wide
    // Shrinking a 2-wide box by 1 per side leaves its max one below its min, an empty box.
    narrow.Inflate({ -1, 0 });
    EXPECT_EQ(narrow.mins.x, 0);
    EXPECT_EQ(narrow.maxs.x, -1);

    IntAabb2 wide({ 0, 0 }, { 4, 0 }); // 5 wide
    // A 5-wide box shrunk by 2 per side keeps its middle cell, 2..2.
    wide.Inflate({ -2, 0 });
    EXPECT_EQ(wide.mins.x, 2);
    EXPECT_EQ(wide.maxs.x, 2);
}

} // namespace
