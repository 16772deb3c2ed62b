#pragma once

#include <array>

namespace Zobrel {

class IArchive;
class OArchive;

// Up to four bone influences on a point: {bone index, weight} pairs, where
// bone index 0 marks an empty pair.
struct SkinningWeights {
    struct Pair {
        int boneIndex = 0;
        float weight = 0.0f;
    };
    static constexpr int PAIR_COUNT = 4;

    std::array<Pair, PAIR_COUNT> pairs {};

    // Bit for bit, weights included, so that -0 and NaN weights survive a
    // comparison with the default as they are.
    bool operator==(const SkinningWeights& other) const;

    // Sets or adds the bone's weight; a weight of 0 empties its pair. With
    // all four pairs in use the lightest one gives way.
    void SetWeight(int boneIndex, float weight);
    bool FindBone(int boneIndex) const;

    // One single-line collection of eight items: index, weight, index, ...
    void Read(IArchive& archive);
    void Write(OArchive& archive) const;
};

// The property forms of the value (found by the property descriptors).
inline void ReadValue(IArchive& archive, SkinningWeights& value) { value.Read(archive); }
inline void WriteValue(OArchive& archive, const SkinningWeights& value) { value.Write(archive); }

} // namespace Zobrel
