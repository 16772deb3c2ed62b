/*
 * Tests the bone table and per-point weights: moving a point by its weighted bones, growing the
 * table on demand, fatal bone indices, how SetWeight fills and replaces pairs, and bitwise
 * equality of weights. `Weights` fills pairs in order from slot 0 and leaves the rest at their
 * defaults, and `TwoBones` gives bones 3 and 4 pure translations.
 */
#include "Common/Scene/Skinning.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zobrel;
using testing::ExitedWithCode;

namespace {

SkinningWeights Weights(std::initializer_list<SkinningWeights::Pair> pairs)
{
    SkinningWeights weights;
    int i = 0;
    for (const SkinningWeights::Pair& pair : pairs)
        weights.pairs[i++] = pair;
    return weights;
}

// Bones 3 and 4 move points by (10, 0) and (0, 10).
Skinning TwoBones()
{
    Skinning bones;
    // _31 and _32 hold the translation, so bone 3 adds 10 to x and bone 4 adds 10 to y; fetching
    // bone 4 grows the table to five entries.
    bones.GetBone(3).matrix._31 = 10;
    bones.GetBone(4).matrix._32 = 10;
    return bones;
}

TEST(Skinning, PointsBlendTheirBones)
{
    const Skinning bones = TwoBones();
    struct Case {
        SkinningWeights weights;
        Vector2 moved;
    };
    // (1, 2) with bone 3 at weight 1 gives (11, 2); weight 0.25 moves it by a quarter, to 3.5; two
    // full weights average (11, 2) and (1, 12) to (6, 7), so totals above 1 are normalised.
    const Case cases[] = {
        { Weights({ { 3, 1.0f } }), { 11, 2 } },
        { Weights({ { 3, 0.25f } }), { 3.5f, 2 } },
        { Weights({ { 3, 1.0f }, { 4, 1.0f } }), { 6, 7 } },
        { Weights({ { 7, 1.0f } }), { 1, 2 } }, // beyond the table
        { Weights({ { -2, 1.0f } }), { 1, 2 } }, // a negative index names no bone
        { Weights({ { 3, -1.0f } }), { 1, 2 } }, // negative total: not skinned
        { Weights({}), { 1, 2 } },
    };
    for (const Case& c : cases) {
        const Vector2 p = bones.TransformPoint(Vector2(1, 2), c.weights);
        EXPECT_FLOAT_EQ(p.x, c.moved.x) << c.weights.pairs[0].boneIndex << " " << c.weights.pairs[0].weight;
        EXPECT_FLOAT_EQ(p.y, c.moved.y) << c.weights.pairs[0].boneIndex << " " << c.weights.pairs[0].weight;
    }
    // Five entries, indices 0 to 4: skinning with bone 7 did not grow the table.
    EXPECT_EQ(bones.GetBoneCount(), 5);
}

TEST(Skinning, TableGrowsOnDemandWithDefaultEntries)
{
    Skinning bones;
    bones.GetBone(1).rotation = 5;
    // Fetching index 1 on an empty table gives two entries, because slot 0 counts too.
    EXPECT_EQ(bones.GetBoneCount(), 2);
    bones.GetBone(9);
    EXPECT_EQ(bones.GetBoneCount(), 10);
    EXPECT_EQ(bones.GetBone(1).rotation, 5.0f);
    // A new entry starts with an identity matrix.
    EXPECT_EQ(bones.GetBone(9).matrix._11, 1.0f);
    bones.Reset();
    EXPECT_EQ(bones.GetBone(1).rotation, 0.0f);
    // Reset restores the entries' defaults but keeps all ten of them.
    EXPECT_EQ(bones.GetBoneCount(), 10);
}

TEST(SkinningDeathTest, BadBoneIndicesAreFatal)
{
    // Index 0 is fatal even though the table counts it.
    EXPECT_EXIT(Skinning().GetBone(0), ExitedWithCode(1), "Attempt to obtain bone with zero index");
    // A damaged archive's index must neither write before the table nor run
    // out of memory.
    EXPECT_EXIT(Skinning().GetBone(-3), ExitedWithCode(1), "Index out of bounds");
    // A huge index fails at once instead of growing the table.
    EXPECT_EXIT(Skinning().GetBone(0x7FFFFFFF), ExitedWithCode(1), "Index out of bounds");
}

TEST(SkinningWeights, SetWeightFillsReplacesAndEmpties)
{
    SkinningWeights weights;
    // A zero weight for a bone not yet present changes nothing; a zero weight for a present bone
    // removes it, and the weights again equal the default.
    weights.SetWeight(5, 0);
    EXPECT_EQ(weights, SkinningWeights());
    weights.SetWeight(5, 0.5f);
    EXPECT_TRUE(weights.FindBone(5));
    weights.SetWeight(5, 0);
    EXPECT_FALSE(weights.FindBone(5));
    EXPECT_EQ(weights, SkinningWeights());

    SkinningWeights full = Weights({ { 1, 0.9f }, { 2, 0.2f }, { 3, 0.2f }, { 4, 0.5f } });
    // With all four slots taken, the new bone replaces the first of the lightest pairs: bone 2 in
    // slot 1 (0.2) rather than bone 3 in slot 2 (also 0.2).
    full.SetWeight(5, 0.3f);
    EXPECT_EQ(full.pairs[1].boneIndex, 5);
    EXPECT_EQ(full.pairs[2].boneIndex, 3);
    SkinningWeights heavy = Weights({ { 1, 200000 }, { 2, 200000 }, { 3, 200000 }, { 4, 200000 } });
    // With every pair heavier than the new weight, slot 0 is still replaced, which fits the
    // lightest-first rule when all weights tie.
    heavy.SetWeight(5, 1);
    EXPECT_EQ(heavy.pairs[0].boneIndex, 5);
}

TEST(SkinningWeights, EqualityIsBitForBit)
{
    // The comparison is bitwise: negative zero differs from the default, and a NaN weight equals
    // itself, unlike float ==.
    EXPECT_FALSE(Weights({ { 0, -0.0f } }) == SkinningWeights());
    const SkinningWeights nan = Weights({ { 1, std::nanf("") } });
    EXPECT_TRUE(nan == nan);
}

} // namespace
