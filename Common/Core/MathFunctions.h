#pragma once

#include <cmath>

namespace Zobrel {

constexpr float PI = 3.1415927f;
constexpr float TWO_PI = 6.2831855f;
constexpr float HALF_PI = 1.5707964f;

inline float Floor(float x) { return std::floor(x); }
inline float Ceil(float x) { return std::ceil(x); }
inline float Sqrt(float x) { return std::sqrt(x); }
inline float FMod(float a, float b) { return std::fmod(a, b); }
inline float Pow(float base, float exponent) { return std::pow(base, exponent); }
inline float ATan(float y) { return std::atan2(y, 1.0f); }
inline float ATan2(float y, float x) { return std::atan2(y, x); }
inline int Mod(int a, int b) { return a % b; }
inline float Round(float x) { return std::floor(x + 0.5f); }
inline int Trunc(float x) { return static_cast<int>(x); }
inline float RadiansToDegrees(float radians) { return static_cast<float>(radians * 57.29577951308232); }
inline float DegreesToRadians(float degrees) { return static_cast<float>(degrees * 0.017453292519943295); }

// Strictly closer than epsilon.
inline bool EpsilonEqual(float a, float b, float epsilon = 0.001f) { return std::fabs(a - b) < epsilon; }

// A parabolic sine and cosine for rotations; `precise` adds one refinement
// step. Returns the sine and stores the cosine.
float FastSinCos(float angle, float* cosOut, bool precise);
void SinCos(float angle, float* sinOut, float* cosOut, bool precise);

// About 1/sqrt(x), from a 12-bit estimate and one Newton step: the relative
// error stays below 2^-21 for every positive normal x. The estimate is
// computed, not taken from the processor's approximate instruction, so every
// machine gives the same bits.
float FastInverseSqrt(float x);

} // namespace Zobrel
