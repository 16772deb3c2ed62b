#pragma once

#include "Common/Core/Matrix32.h"
#include "Common/Core/Vector2.h"
#include "Common/Scene/SkinningWeights.h"

#include <vector>

namespace Zobrel {

// One bone's pose as its bone actor writes it, and the skinning matrix that
// carries a point from its rest place to its place under the bone.
struct BoneEntry {
    float rotation = 0.0f;
    float length = 0.0f;
    Vector2 position;
    Vector2 tip;
    Matrix32 matrix;
};

// The bone table of an actor, indexed by bone number. Number 0 names no bone.
// The table grows on demand and never shrinks.
class Skinning {
public:
    // Grows the table up to the index. Index 0 is fatal, and so are a
    // negative index and one whose table cannot be allocated.
    BoneEntry& GetBone(int index);
    // Every entry back to its defaults.
    void Reset();
    int GetBoneCount() const { return static_cast<int>(bones.size()); }

    // The point blended from the matrices of the weights' bones; bones the
    // table does not have are passed by, and missing weight keeps the point
    // where it is.
    Vector2 TransformPoint(const Vector2& point, const SkinningWeights& weights) const;

private:
    std::vector<BoneEntry> bones;
};

} // namespace Zobrel
