/*
 * Tests how PointObject::CalcPositionInContainer derives a point's place from its own position, an
 * anchor scaled by the owning Graphic's size, and skinning weights over the bones of the owner's
 * parent. Every fixture builds the same chain of container, then owner Graphic, then point, and
 * PlaceOwner moves and scales the owner when a test needs it. The last test checks that
 * TransformRenderContext hands children a context moved to the anchored point, and that the point
 * itself is never hit.
 */
#include "Common/Actors/PointObject.h"
#include "Common/Scene/Graphic.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zobrel;

namespace {

// Compares each axis within 1e-4, which absorbs float error in the matrix products.
void ExpectNear(Vector2 actual, Vector2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

// Weights whose first two pairs are given.
SkinningWeights Weights(SkinningWeights::Pair first, SkinningWeights::Pair second = {})
{
    SkinningWeights weights;
    weights.pairs[0] = first;
    weights.pairs[1] = second;
    return weights;
}

// A container whose bones 1 and 3 move points by (40, 0) and (0, 40), and
// inside it a 200 x 100 graphic, placed at (50, 0) and scaled by 2, that
// owns the point under test.
class PointObjectTest : public testing::Test {
protected:
    // Bones 1 and 3 of the container are the only ones given translations, and both are set before
    // the owner and point are added. The owner and point are created with new and handed to the
    // actor lists here.
    void SetUp() override
    {
        container->SetCompound(true);
        container->GetBones().GetBone(1).matrix.SetTranslation(Vector2(40.0f, 0.0f));
        container->GetBones().GetBone(3).matrix.SetTranslation(Vector2(0.0f, 40.0f));
        owner->SetCompound(true);
        owner->SetSize(Vector2(200.0f, 100.0f));
        container->GetActors().Add(owner);
        owner->GetActors().Add(point);
    }
    void PlaceOwner()
    {
        owner->SetPosition(Vector2(50.0f, 0.0f));
        owner->SetScale(Vector2(2.0f, 2.0f));
    }

    std::unique_ptr<Graphic> container = std::make_unique<Graphic>();
    Graphic* owner = new Graphic();
    PointObject* point = new PointObject();
};

// The anchor is multiplied by the owner's size and added to the position, so (10,0) + (0.5 * 200,
// 0.5 * 100) gives (110,50). Anchors of 0.0005 and 0.0009 are treated as no anchor at all. A
// negative width mirrors the anchor: 10 + 0.5 * -200 = -90.
TEST_F(PointObjectTest, AnchorScalesByTheOwnerSizeAndTinyAnchorsCountAsZero)
{
    struct Case {
        Vector2 anchor;
        Vector2 ownerSize;
        Vector2 expected;
    } cases[] = {
        { { 0.5f, 0.5f }, { 200.0f, 100.0f }, { 110.0f, 50.0f } },
        { { 0.0005f, 0.0f }, { 200.0f, 100.0f }, { 10.0f, 0.0f } },
        { { 0.0f, 0.0009f }, { 200.0f, 100.0f }, { 10.0f, 0.0f } },
        { { 0.0f, 1.0f }, { 200.0f, 100.0f }, { 10.0f, 100.0f } }, // one axis anchored is enough
        { { 0.5f, 0.5f }, { -200.0f, 100.0f }, { -90.0f, 50.0f } }, // mirrored owners flip the anchor
    };
    point->SetPosition(Vector2(10.0f, 0.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor.x << "," << c.anchor.y);
        owner->SetSize(c.ownerSize);
        point->SetAnchor(c.anchor);
        ExpectNear(point->CalcPositionInContainer(), c.expected);
    }
}

// Whether the point has no parent or a plain Actor parent, it has no Graphic size to scale by, so
// the anchor is ignored both times.
TEST_F(PointObjectTest, AnchorWithoutAGraphicParentKeepsThePosition)
{
    Actor plain;
    plain.SetCompound(true);
    auto* orphan = new PointObject();
    orphan->SetPosition(Vector2(3.0f, 4.0f));
    orphan->SetAnchor(Vector2(0.5f, 0.5f));
    ExpectNear(orphan->CalcPositionInContainer(), Vector2(3.0f, 4.0f));
    plain.GetActors().Add(orphan);
    ExpectNear(orphan->CalcPositionInContainer(), Vector2(3.0f, 4.0f));
}

// After PlaceOwner, with the owner at (50,0) and scale 2, the point's (10,0) lies at (70,0) in the
// container. Bone 1 moves that to (110,0), which maps back to owner space as (110 - 50) / 2 = 30.
// A quarter weight gives 70 + 10 = 80, which maps to 15. Two unit weights are halved, giving
// (90,20) in the container and (20,10) in owner space.
TEST_F(PointObjectTest, SkinningBlendsTheContainersBonesInItsSpace)
{
    PlaceOwner();
    // The point (10, 0) lies at (70, 0) in the container.
    struct Case {
        const char* what;
        SkinningWeights weights;
        Vector2 expected;
    } cases[] = {
        { "one full bone", Weights({ 1, 1.0f }), { 30.0f, 0.0f } },
        { "a quarter of a bone", Weights({ 1, 0.25f }), { 15.0f, 0.0f } },
        { "weights summing 2 are normalised", Weights({ 1, 1.0f }, { 3, 1.0f }), { 20.0f, 10.0f } },
        { "first pair empty: no skinning", Weights({ 0, 1.0f }, { 3, 1.0f }), { 10.0f, 0.0f } },
        { "a bone the table lacks", Weights({ 7, 1.0f }), { 10.0f, 0.0f } },
    };
    point->SetPosition(Vector2(10.0f, 0.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        point->SetSkinningWeights(c.weights);
        ExpectNear(point->CalcPositionInContainer(), c.expected);
    }
}

TEST_F(PointObjectTest, SkinningNeedsAnOwnerInsideAContainer)
{
    point->SetPosition(Vector2(10.0f, 0.0f));
    point->SetSkinningWeights(Weights({ 1, 1.0f }));
    // Here the owner is left unplaced, so container and owner spaces coincide, and bone 1 simply
    // adds 40: 10 + 40 = 50.
    ExpectNear(point->CalcPositionInContainer(), Vector2(50.0f, 0.0f));

    // The owner's own bones are not the table: it has no parent.
    auto* lone = new Graphic();
    lone->GetBones().GetBone(1).matrix.SetTranslation(Vector2(40.0f, 0.0f));
    // Extract takes the point out of the owner's list so that it can be added to lone, which is
    // deleted at the end of the test.
    owner->GetActors().Extract(point);
    lone->SetCompound(true);
    lone->GetActors().Add(point);
    ExpectNear(point->CalcPositionInContainer(), Vector2(10.0f, 0.0f));
    delete lone;
}

// The anchor (0, 0.5) on the 200 x 100 owner puts the point at (10,50). Children are translated
// there and then scaled by the parent's 2, so (1,1) maps to (22,102). Colour and blend mode pass
// through unchanged, and even a hit test at the point's own drawn spot misses.
TEST_F(PointObjectTest, ChildrenSeeAContextTranslatedToThePointAndNothingIsDrawnOrHit)
{
    point->SetPosition(Vector2(10.0f, 0.0f));
    point->SetAnchor(Vector2(0.0f, 0.5f));
    RenderContext parent;
    parent.transform.MakeScaling(2.0f);
    parent.color = Color(0x80FF0000);
    parent.blendMode = BLEND_ADD;
    RenderContext derived;
    point->TransformRenderContext(derived, parent);
    ExpectNear(derived.transform.TransformVector(Vector2(1.0f, 1.0f)), Vector2(22.0f, 102.0f));
    EXPECT_EQ(derived.color, parent.color);
    EXPECT_EQ(derived.blendMode, BLEND_ADD);
    EXPECT_FALSE(point->HitTestInContext(derived, Vector2(20.0f, 100.0f)));
}

} // namespace
