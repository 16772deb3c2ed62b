/*
 * Keeps an actor's bone table. GetBone grows the table and checks the index, and TransformPoint
 * blends a point through the matrices of the bones named in a weights set.
 */
#include "Common/Scene/Skinning.h"

#include "Common/Core/Fatal.h"

#include <new>

namespace Zobrel {

namespace {

    // Bone numbers come from archives; a table this long is damage, not a
    // skeleton.
    constexpr int MAX_BONE_COUNT = 1 << 20;

} // namespace

BoneEntry& Skinning::GetBone(int index)
{
    // Bone number 0 means no bone, so asking for it is fatal rather than growing the table.
    if (index == 0)
        PanicError(__FILE__, __LINE__, "Attempt to obtain bone with zero index");
    if (index < 0 || index >= MAX_BONE_COUNT)
        PanicError(__FILE__, __LINE__, "Index out of bounds");
    if (index >= GetBoneCount()) {
        try {
            // For example, index 5 on a table of 3 entries grows it to 6 entries, filled with
            // default entries.
            bones.resize(static_cast<size_t>(index) + 1);
        } catch (const std::bad_alloc&) {
            PanicError(__FILE__, __LINE__, "Index out of bounds");
        }
    }
    return bones[index];
}

void Skinning::Reset()
{
    for (BoneEntry& bone : bones)
        bone = BoneEntry();
}

Vector2 Skinning::TransformPoint(const Vector2& point, const SkinningWeights& weights) const
{
    Vector2 out(0.0f, 0.0f);
    float total = 0.0f;
    for (const SkinningWeights::Pair& pair : weights.pairs) {
        // Empty pairs (index 0), negative indices and bones past the table add nothing, and their
        // weight is not counted.
        if (pair.boneIndex <= 0 || pair.boneIndex >= GetBoneCount())
            continue;
        const Vector2 placed = bones[pair.boneIndex].matrix.TransformVector(point);
        out.x += placed.x * pair.weight;
        out.y += placed.y * pair.weight;
        total += pair.weight;
    }
    // A negative total weight leaves the point unmoved.
    if (total < 0.0f)
        return point;
    if (total < 1.0f) {
        // The missing weight stays on the untransformed point: a single 0.6 weight gives 0.6 of
        // the bone's result plus 0.4 of the point.
        out.x += point.x * (1.0f - total);
        out.y += point.y * (1.0f - total);
        return out;
    }
    // A total of 1 or more is normalised; two bones weighted 1 each give the average of their
    // results.
    const float normaliser = 1.0f / total;
    return Vector2(out.x * normaliser, out.y * normaliser);
}

} // namespace Zobrel
