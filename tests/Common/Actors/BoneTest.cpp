#include "tests/Common/Actors/ActorFixtures.h"

#include "Common/Actors/Bone.h"
#include "Common/Actors/Image.h"
#include "Common/Actors/PointObject.h"

#include <cmath>

using namespace Zobrel;
using namespace ActorsTest;

namespace {

class BoneTest : public ActorTest {
protected:
    Bone* AddBone(int index, Vector2 position, float rotation, float length, int baseIndex = 0)
    {
        Bone* bone = new Bone();
        bone->SetIndex(index);
        bone->SetBaseIndex(baseIndex);
        bone->SetPosition(position);
        bone->SetRotation(rotation);
        bone->SetLength(length);
        Root()->GetActors().Add(bone);
        return bone;
    }
    BoneEntry& Entry(int index) { return Root()->GetBones().GetBone(index); }
    static void ExpectNear(const Vector2& actual, const Vector2& expected, float tolerance = 0.05f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
    }
    static SkinningWeights OnlyBone(int index)
    {
        SkinningWeights weights;
        weights.pairs[0] = { index, 1.0f };
        return weights;
    }
};

TEST_F(BoneTest, WritesItsPoseIntoTheParentsTable)
{
    Bone* bone = AddBone(1, Vector2(10.0f, 20.0f), 90.0f, 50.0f);
    Root()->Update(0);
    const BoneEntry& entry = Entry(1);
    ExpectNear(entry.position, Vector2(10.0f, 20.0f), 1e-6f);
    ExpectNear(entry.tip, Vector2(10.0f, 70.0f));
    EXPECT_FLOAT_EQ(entry.rotation, 90.0f);
    EXPECT_FLOAT_EQ(entry.length, 50.0f);
    ExpectNear(bone->GetWorldStart(), entry.position, 1e-6f);
    ExpectNear(bone->GetWorldEnd(), entry.tip, 1e-6f);
    EXPECT_FLOAT_EQ(bone->GetWorldRotation(), 90.0f);
    // RefLength 0: no matrix written, the new entry keeps the identity.
    const Matrix32 identity;
    EXPECT_EQ(entry.matrix._11, identity._11);
    EXPECT_EQ(entry.matrix._31, identity._31);
}

TEST_F(BoneTest, ChainedBonesStartFromTheBaseBonesEnd)
{
    struct Case {
        Vector2 position;
        float rotation;
        Vector2 start;
        float worldRotation;
    } cases[] = {
        { { 0.0f, 0.0f }, 0.0f, { 10.0f, 70.0f }, 90.0f },   // at the base's end, its direction
        { { 1.0f, 0.0f }, 0.0f, { 10.0f, 120.0f }, 90.0f },  // one base length further along
        { { 0.0f, 10.0f }, 30.0f, { 0.0f, 70.0f }, 120.0f }, // ten units across, turned with it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y);
        // The dependent bone first: children update from the last, so the
        // base has written this frame's pose when it is read.
        Bone* chained = AddBone(2, c.position, c.rotation, 30.0f, 1);
        Bone* base = AddBone(1, Vector2(10.0f, 20.0f), 90.0f, 50.0f);
        Root()->Update(0);
        ExpectNear(Entry(2).position, c.start);
        EXPECT_FLOAT_EQ(Entry(2).rotation, c.worldRotation);
        ExpectNear(chained->GetWorldEnd() - chained->GetWorldStart(),
            Vector2(30.0f * std::cos(DegreesToRadians(c.worldRotation)),
                30.0f * std::sin(DegreesToRadians(c.worldRotation))));
        Root()->GetActors().Remove(chained);
        Root()->GetActors().Remove(base);
    }
}

TEST_F(BoneTest, SkinningMatrixCarriesTheReferencePoseOntoTheCurrentOne)
{
    Bone* bone = AddBone(1, Vector2(10.0f, 20.0f), 90.0f, 50.0f);
    bone->SetRefPosition(Vector2(10.0f, 20.0f));
    bone->SetRefRotation(90.0f);
    bone->SetRefLength(50.0f);
    Root()->Update(0);
    // The same pose: points stay where they are.
    ExpectNear(Root()->GetBones().TransformPoint(Vector2(30.0f, 45.0f), OnlyBone(1)), Vector2(30.0f, 45.0f), 0.01f);

    // Twice the length stretches along the bone (y here) from its start.
    bone->SetLength(100.0f);
    Root()->Update(0);
    ExpectNear(Root()->GetBones().TransformPoint(Vector2(13.0f, 45.0f), OnlyBone(1)), Vector2(13.0f, 70.0f), 0.01f);

    // RefLength 0 writes no matrix: the last one stays.
    bone->SetRefLength(0.0f);
    bone->SetLength(10.0f);
    Root()->Update(0);
    ExpectNear(Root()->GetBones().TransformPoint(Vector2(13.0f, 45.0f), OnlyBone(1)), Vector2(13.0f, 70.0f), 0.01f);
}

TEST_F(BoneTest, TurningABoneCarriesTheSkinnedPointsOfSiblingGraphics)
{
    // The point lies at (50, 0) of the container, half way along the bone.
    Bone* bone = AddBone(1, Vector2(0.0f, 0.0f), 0.0f, 100.0f);
    bone->SetRefLength(100.0f);
    Graphic* owner = new Graphic();
    owner->SetCompound(true);
    owner->SetPosition(Vector2(10.0f, 0.0f));
    Root()->GetActors().Add(owner);
    PointObject* point = new PointObject();
    point->SetPosition(Vector2(40.0f, 0.0f));
    owner->GetActors().Add(point);
    struct Case {
        float weight, rotation;
        Vector2 local;
    } cases[] = {
        { 1.0f, 0.0f, { 40.0f, 0.0f } },    // the reference pose
        { 1.0f, 90.0f, { -10.0f, 50.0f } }, // turned about the bone's start
        { 0.25f, 90.0f, { 27.5f, 12.5f } }, // a quarter of the way
        { 2.0f, 90.0f, { -10.0f, 50.0f } }, // weights above 1 are normalised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weight " << c.weight << " rotation " << c.rotation);
        SkinningWeights weights;
        weights.pairs[0] = { 1, c.weight };
        point->SetSkinningWeights(weights);
        bone->SetRotation(c.rotation);
        Root()->Update(0);
        ExpectNear(point->CalcPositionInContainer(), c.local);
    }
}

TEST_F(BoneTest, ZeroLengthsDivideAsATenThousandth)
{
    AddBone(2, Vector2(0.0f, 1.0f), 0.0f, 10.0f, 1);
    Bone* base = AddBone(1, Vector2(5.0f, 5.0f), 0.0f, 0.0f);
    base->SetRefLength(0.0f);
    Bone* stretched = AddBone(3, Vector2(0.0f, 0.0f), 0.0f, 1.0f);
    stretched->SetRefLength(1e-9f);
    Root()->Update(0);
    // Across a zero-length base: d is 0, so only the base's end remains.
    ExpectNear(Entry(2).position, Vector2(5.0f, 5.0f), 1e-4f);
    EXPECT_NEAR(Entry(3).matrix._11, 10000.0f, 1.0f);
}

TEST_F(BoneTest, BonesWithoutAnEntryOrParentWriteNothing)
{
    // Scenes and scripts can hold any number: zero and negative indexes
    // name no entry, negative base indexes no base.
    AddBone(0, Vector2(1.0f, 1.0f), 0.0f, 10.0f);
    AddBone(-1, Vector2(1.0f, 1.0f), 0.0f, 10.0f);
    AddBone(1, Vector2(7.0f, 8.0f), 0.0f, 10.0f, -5);
    Root()->Update(0);
    EXPECT_EQ(Root()->GetBones().GetBoneCount(), 2); // entries 0 and 1
    ExpectNear(Entry(1).position, Vector2(7.0f, 8.0f), 1e-6f);

    Bone orphan;
    orphan.SetIndex(1);
    orphan.Update(0);
    EXPECT_EQ(orphan.GetBones().GetBoneCount(), 0);
}

TEST_F(BoneTest, DrawsAndHitsNothingAndPlacesChildrenInItsFrame)
{
    Bone* bone = AddBone(1, Vector2(10.0f, 20.0f), 90.0f, 50.0f);
    WritePng("white", 2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFF));
    Image* child = new Image();
    child->SetTexturePath("white.png");
    bone->SetCompound(true); // as a script may make it
    bone->GetActors().Add(child);
    Root()->Update(0);
    EXPECT_FALSE(bone->HitTest(Vector2(10.0f, 20.0f)));
    RenderContext parent;
    parent.transform.SetTranslation(Vector2(100.0f, 0.0f));
    parent.color = Color(0x80FFFFFF);
    RenderContext context;
    bone->TransformRenderContext(context, parent);
    ExpectNear(context.transform.TransformVector(Vector2(5.0f, 0.0f)), Vector2(110.0f, 25.0f), 0.01f);
    EXPECT_EQ(uint32_t(context.color), 0x80FFFFFFu);

    Root()->LoadResources();
    BeginFrame();
    Root()->Render();
    EXPECT_TRUE(Draws().empty());
    EndFrame();
    Root()->UnloadResources();
}

} // namespace
