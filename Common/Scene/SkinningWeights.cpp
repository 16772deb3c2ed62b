/*
 * Edits, compares and archives a point's four bone-weight pairs. SetWeight keeps each bone in at
 * most one pair and frees a pair when its weight is zero. The archive form writes each pair as two
 * items, index then weight.
 */
#include "Common/Scene/SkinningWeights.h"

#include "Common/Objects/IArchive.h"
#include "Common/Objects/OArchive.h"

#include <cstring>

namespace Zobrel {

bool SkinningWeights::operator==(const SkinningWeights& other) const
{
    for (int i = 0; i < PAIR_COUNT; ++i) {
        // The weights are compared as raw bytes, so -0 differs from 0 and NaN matches an identical
        // NaN.
        if (pairs[i].boneIndex != other.pairs[i].boneIndex
            || std::memcmp(&pairs[i].weight, &other.pairs[i].weight, sizeof(float)) != 0)
            return false;
    }
    return true;
}

void SkinningWeights::SetWeight(int boneIndex, float weight)
{
    for (Pair& pair : pairs) {
        if (pair.boneIndex == boneIndex) {
            pair.weight = weight;
            // A zero weight empties the pair; a zero weight for a bone not present changes
            // nothing.
            if (weight == 0.0f)
                pair.boneIndex = 0;
            return;
        }
    }
    if (weight == 0.0f)
        return;
    // A free pair is used before any pair in use is replaced.
    for (Pair& pair : pairs) {
        if (pair.boneIndex == 0) {
            pair = { boneIndex, weight };
            return;
        }
    }
    Pair* lightest = &pairs[0];
    float smallest = 100000.0f;
    // The strict comparison keeps the first pair on a tie. Weights 0.5, 0.2, 0.2, 0.1 replace the
    // fourth pair. If every weight is at least 100000, the first pair is replaced.
    for (Pair& pair : pairs) {
        if (pair.weight < smallest) {
            smallest = pair.weight;
            lightest = &pair;
        }
    }
    *lightest = { boneIndex, weight };
}

bool SkinningWeights::FindBone(int boneIndex) const
{
    // FindBone(0) is true whenever any pair is empty.
    for (const Pair& pair : pairs) {
        if (pair.boneIndex == boneIndex)
            return true;
    }
    return false;
}

void SkinningWeights::Read(IArchive& archive)
{
    archive.BeginCollection();
    // All four pairs are overwritten, in array order, matching Write.
    for (Pair& pair : pairs) {
        archive.BeginItem();
        pair.boneIndex = archive.ReadInt();
        archive.EndItem();
        archive.BeginItem();
        pair.weight = archive.ReadFloat();
        archive.EndItem();
    }
    archive.EndCollection();
}

void SkinningWeights::Write(OArchive& archive) const
{
    archive.BeginCollection(false);
    for (const Pair& pair : pairs) {
        archive.BeginItem();
        archive.WriteInt(pair.boneIndex);
        archive.EndItem();
        archive.BeginItem();
        archive.WriteFloat(pair.weight);
        archive.EndItem();
    }
    archive.EndCollection();
}

} // namespace Zobrel
