/*
 * Checks a spline built from the control points among its children: its length summed over the
 * chords, the point at a distance along it, the distance of the curve point nearest a position,
 * tangent smoothing, and a gear that places a named sibling at a fraction of a named spline's
 * length. The fixture puts one spline named "Path" into a compound graphic, and AddPoint appends
 * points whose order fixes the segments.
 */
#include "Common/Actors/Gear.h"
#include "Common/Actors/Spline.h"
#include "Common/Actors/SplinePoint.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zobrel;

namespace {

void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

class SplineTest : public testing::Test {
protected:
    SplineTest()
    {
        scene->SetCompound(true);
        spline->SetName("Path");
        scene->GetActors().Add(spline);
    }
    SplinePoint* AddPoint(Vector2 position, float tangentAngle = 0.0f, bool straight = false)
    {
        auto* point = new SplinePoint();
        point->SetPosition(position);
        point->SetTangentAngle(tangentAngle);
        point->SetStraight(straight);
        spline->GetActors().Add(point);
        return point;
    }
    // (0, 0), (100, 0), (100, 100) with straight segments.
    void MakeCorner()
    {
        AddPoint(Vector2(0.0f, 0.0f), 0.0f, true);
        AddPoint(Vector2(100.0f, 0.0f), 0.0f, true);
        AddPoint(Vector2(100.0f, 100.0f), 0.0f, true);
    }

    std::unique_ptr<Graphic> scene = std::make_unique<Graphic>();
    Spline* spline = new Spline();
};

TEST_F(SplineTest, PointsAlongTheChordsClampToTheEnds)
{
    MakeCorner();
    // Children that are not control points are passed by.
    auto* stray = new Actor();
    spline->GetActors().Insert(1, stray);
    // The length sums the chords, 100 + 100, and the stray child adds nothing to it.
    EXPECT_FLOAT_EQ(spline->CalcLength(), 200.0f);
    // Offsets outside 0..200 clamp to the ends; 150 is 50 into the second chord, t = 0.5 between
    // (100, 0) and (100, 100).
    struct Case {
        float offset;
        Vector2 expected;
    } cases[] = {
        { -5.0f, { 0.0f, 0.0f } },
        { 0.0f, { 0.0f, 0.0f } },
        { 50.0f, { 50.0f, 0.0f } },
        { 100.0f, { 100.0f, 0.0f } }, // the second segment at t = 0
        { 150.0f, { 100.0f, 50.0f } },
        { 200.0f, { 100.0f, 100.0f } },
        { 250.0f, { 100.0f, 100.0f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        ExpectNear(spline->CalcPoint(c.offset), c.expected);
    }
}

TEST_F(SplineTest, AnEmptySplineHasNoLengthAndItsPointIsTheOrigin)
{
    // With no points every query gives zero; one point makes no segment, so any offset yields that
    // point and the nearest offset stays 0.
    EXPECT_EQ(spline->CalcLength(), 0.0f);
    ExpectNear(spline->CalcPoint(10.0f), Vector2(0.0f, 0.0f));
    EXPECT_EQ(spline->CalcOffset(Vector2(5.0f, 5.0f)), 0.0f);
    AddPoint(Vector2(7.0f, 8.0f));
    ExpectNear(spline->CalcPoint(10.0f), Vector2(7.0f, 8.0f));
    EXPECT_EQ(spline->CalcOffset(Vector2(5.0f, 5.0f)), 0.0f);
}

TEST_F(SplineTest, TangentsShapeTheSegmentUnlessItsStartIsStraight)
{
    SplinePoint* a = AddPoint(Vector2(0.0f, 0.0f));
    SplinePoint* b = AddPoint(Vector2(100.0f, 0.0f));
    // The expectations fit a cubic Hermite segment whose end tangents are the chord's length, 100,
    // times each weight: at t = 0.5 the arch rises 0.125 × 100 from each end, 25 in all, and at t
    // = 0.25 the S gives 0.15625 × 100 = 15.625 in x and 0.140625 × 100 − 0.046875 × 100 = 9.375
    // in y.
    struct Case {
        const char* what;
        float angleA, angleB;
        bool straightA, straightB;
        float t;
        Vector2 expected;
    } cases[] = {
        { "flat tangents: the line", 0.0f, 0.0f, false, false, 0.5f, { 50.0f, 0.0f } },
        { "an arch", 90.0f, -90.0f, false, false, 0.5f, { 50.0f, 25.0f } },
        { "an S through the middle", 90.0f, 90.0f, false, false, 0.5f, { 50.0f, 0.0f } },
        { "an S off the middle", 90.0f, 90.0f, false, false, 0.25f, { 15.625f, 9.375f } },
        { "straight start ignores tangents", 90.0f, -90.0f, true, false, 0.5f, { 50.0f, 0.0f } },
        { "a straight end changes nothing", 90.0f, -90.0f, false, true, 0.5f, { 50.0f, 25.0f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a->SetTangentAngle(c.angleA);
        b->SetTangentAngle(c.angleB);
        a->SetStraight(c.straightA);
        b->SetStraight(c.straightB);
        // The fast sine and cosine are close, not exact.
        ExpectNear(Spline::EvaluateSegment(*a, *b, c.t), c.expected, 0.05f);
    }
    // The last case left angles 90 and -90; weight 2 doubles only the start tangent, 0.125 × 200 +
    // 0.125 × 100 = 37.5, and offset 50 on the 100-long chord is t = 0.5.
    a->SetTangentWeight(2.0f);
    a->SetStraight(false);
    b->SetStraight(false);
    ExpectNear(spline->CalcPoint(50.0f), Vector2(50.0f, 37.5f), 0.05f);
}

TEST_F(SplineTest, OffsetOfTheNearestCurvePoint)
{
    MakeCorner();
    // (30, -20) projects onto the first chord at 30, (120, 50) onto the second 50 past its start
    // for 150, and (100, 300) clamps to the end at 200.
    struct Case {
        Vector2 point;
        float offset;
    } cases[] = {
        { { 30.0f, -20.0f }, 30.0f },
        { { 120.0f, 50.0f }, 150.0f },
        { { 150.0f, -50.0f }, 100.0f }, // equally near both segments: the first wins
        { { 100.0f, 300.0f }, 200.0f },
        { { 1.0e6f, 1.0e6f }, 0.0f }, // farther than every search reaches
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_NEAR(spline->CalcOffset(c.point), c.offset, 1e-2f);
    }
}

TEST_F(SplineTest, AdjustedTangentsFollowTheNeighbours)
{
    // With one point there is nothing to aim at, so 33 stays; with neighbours each end aims at its
    // one neighbour and the middle along (0, 0) to (100, 100), 45 degrees.
    SplinePoint* lone = AddPoint(Vector2(0.0f, 0.0f), 33.0f);
    spline->AdjustTangents();
    EXPECT_EQ(lone->GetTangentAngle(), 33.0f);
    SplinePoint* middle = AddPoint(Vector2(100.0f, 0.0f), 33.0f);
    SplinePoint* last = AddPoint(Vector2(100.0f, 100.0f), 33.0f);
    spline->AdjustTangents();
    EXPECT_NEAR(lone->GetTangentAngle(), 0.0f, 1e-4f);
    EXPECT_NEAR(middle->GetTangentAngle(), 45.0f, 1e-4f);
    EXPECT_NEAR(last->GetTangentAngle(), 90.0f, 1e-4f);
}

TEST_F(SplineTest, GearPlacesGraphicsAndPointsInTheSiblingsSpace)
{
    // The offset is a fraction of the length, shifted by the spline's position: 0.75 × 200 = 150
    // gives (100, 50) + (10, 20) = (110, 70), and 0.25 gives 50, so (50, 0) + (10, 20) = (60, 20).
    MakeCorner();
    spline->SetPosition(Vector2(10.0f, 20.0f));
    auto* gear = new Gear();
    gear->SetSplineName("Path");
    gear->SetSplineOffset(0.75f);
    scene->GetActors().Add(gear);
    auto* graphic = new Graphic();
    graphic->SetName("Graphic");
    auto* point = new PointObject();
    point->SetName("Point");
    auto* plain = new Actor();
    plain->SetName("Plain");
    for (Actor* widget : { static_cast<Actor*>(graphic), static_cast<Actor*>(point), plain })
        scene->GetActors().Add(widget);

    gear->SetWidgetName("Graphic");
    gear->Update(0);
    ExpectNear(graphic->GetPosition(), Vector2(110.0f, 70.0f));
    // The transform built from the new position carries the origin to the same place, so position
    // and matrix agree.
    Matrix32 moved;
    ExpectNear(graphic->CalcTransformMatrix(moved).TransformVector(Vector2(0.0f, 0.0f)), Vector2(110.0f, 70.0f));

    gear->SetWidgetName("Point");
    gear->SetSplineOffset(0.25f);
    gear->Update(0);
    ExpectNear(point->GetPosition(), Vector2(60.0f, 20.0f));

    gear->SetWidgetName("Plain");
    gear->Update(0); // a plain actor has no place to set

    gear->SetWidgetName("Graphic");
    gear->SetSplineName("Point"); // not a spline: nothing moves
    gear->Update(0);
    ExpectNear(graphic->GetPosition(), Vector2(110.0f, 70.0f));
}

} // namespace
