/*
 * Approximates sine and cosine. The angle is wrapped into (-pi, pi] and shifted a quarter turn for
 * the cosine. Each value then goes through a parabola and, optionally, one refinement.
 * FastInverseSqrt truncates the exact reciprocal root and applies one Newton step.
 */
#include "Common/Core/MathFunctions.h"

#include <bit>
#include <cstdint>

namespace Zobrel {

namespace {

    // Exact at the key points: v = HALF_PI gives about 2.0 − 1.0 = 1.0, and v = 0 or PI gives 0.
    float Parabola(float v) { return 1.2732395f * v - 0.40528473f * v * std::fabs(v); }

    float Refine(float y) { return 0.225f * (y * std::fabs(y) - y) + y; }

    // Brings the angle into (-pi, pi].
    float WrapAngle(float angle)
    {
        if (angle > TWO_PI)
            angle -= std::trunc(angle * 0.15915494f) * TWO_PI;
        if (angle < 0.0f)
            angle = TWO_PI - std::trunc(angle * 0.15915494f) * TWO_PI + angle;
        if (angle > PI)
            angle -= TWO_PI;
        return angle;
    }

} // namespace

float FastSinCos(float angle, float* cosOut, bool precise)
{
    // Zero returns exactly sine 0 and cosine 1, skipping the approximation.
    if (angle == 0.0f) {
        *cosOut = 1.0f;
        return 0.0f;
    }
    const float sinArgument = WrapAngle(angle);
    float cosArgument = sinArgument + HALF_PI;
    // A shifted angle past PI is wrapped once more: 3.0 becomes about 4.57 − TWO_PI = −1.71.
    if (cosArgument > PI)
        cosArgument -= TWO_PI;
    float sine = Parabola(sinArgument);
    float cosine = Parabola(cosArgument);
    if (precise) {
        sine = Refine(sine);
        cosine = Refine(cosine);
    }
    *cosOut = cosine;
    return sine;
}

void SinCos(float angle, float* sinOut, float* cosOut, bool precise)
{
    *sinOut = FastSinCos(angle, cosOut, precise);
}

float FastInverseSqrt(float x)
{
    // Keep 12 significant bits of the exact value as the estimate.
    const float exact = 1.0f / std::sqrt(x);
    const float estimate = std::bit_cast<float>(std::bit_cast<std::uint32_t>(exact) & ~std::uint32_t { 0x7FF });
    return (3.0f - estimate * estimate * x) * estimate * 0.5f;
}

} // namespace Zobrel
