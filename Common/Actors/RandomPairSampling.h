#pragma once

#include "Common/Core/Random.h"
#include "Common/Core/RandomPair.h"

namespace Zobrel {

// The two ways particle effects draw a value from a {median, variation}
// pair, always from generator slot 0 so that a seeded effect repeats.

// The sum of 12 draws, accumulated in single precision: roughly normal
// around 6 with a standard deviation of 1.
inline float SumOfTwelveRandomFloats()
{
    float sum = 0.0f;
    for (int i = 0; i < 12; ++i)
        sum += RandomFloat(0);
    return sum;
}

inline float UniformSample(const RandomPair& pair)
{
    return (RandomFloat(0) - 0.5f) * pair.variation + pair.median;
}

inline float NormalSample(const RandomPair& pair)
{
    return (SumOfTwelveRandomFloats() - 6.0f) * pair.variation + pair.median;
}

} // namespace Zobrel
