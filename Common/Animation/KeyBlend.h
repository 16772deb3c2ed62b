#pragma once

#include "Common/Core/Color.h"
#include "Common/Core/Interpolation.h"
#include "Common/Core/RandomPair.h"
#include "Common/Core/Vector2.h"

namespace Zobrel {

// The two blends that key interpolation applies to a value type. Types without
// a meaningful blend (bool, the integers, the enumerations, strings) hold: the
// linear blend gives the earlier key, the spline its inner start point.
template <typename T>
struct KeyBlend {
    static T Lerp(const T& a, const T& /*b*/, float /*t*/) { return a; }

    static T CatmullRom(const T& /*p0*/, const T& p1, const T& /*p2*/, const T& /*p3*/, float /*t*/)
    {
        return p1;
    }
};

// Equal keys give exactly their value, whatever rounding the blend would add.
template <>
struct KeyBlend<float> {
    static float Lerp(float a, float b, float t) { return a == b ? a : (1.0f - t) * a + t * b; }

    static float CatmullRom(float p0, float p1, float p2, float p3, float t)
    {
        return Zobrel::CatmullRom(t, p0, p1, p2, p3);
    }
};

template <>
struct KeyBlend<Vector2> {
    // Compared exactly: Vector2's own == allows a tolerance.
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t)
    {
        return a.x == b.x && a.y == b.y ? a : Vector2::Lerp(a, b, t);
    }

    static Vector2 CatmullRom(const Vector2& p0, const Vector2& p1, const Vector2& p2, const Vector2& p3, float t)
    {
        return CatmullRomVector2(t, p0, p1, p2, p3);
    }
};

// Blends in integer channels; the spline is clamped to 0..255 per channel.
template <>
struct KeyBlend<Color> {
    static Color Lerp(const Color& a, const Color& b, float t) { return Color::Lerp(a, b, t); }

    static Color CatmullRom(const Color& p0, const Color& p1, const Color& p2, const Color& p3, float t)
    {
        return Color::CatmullRom(t, p0, p1, p2, p3);
    }
};

// A random spread blends linearly but has no spline: spline keys hold.
template <>
struct KeyBlend<RandomPair> {
    static RandomPair Lerp(const RandomPair& a, const RandomPair& b, float t)
    {
        return { (1.0f - t) * a.median + t * b.median, (1.0f - t) * a.variation + t * b.variation };
    }

    static RandomPair CatmullRom(const RandomPair&, const RandomPair& p1, const RandomPair&, const RandomPair&, float)
    {
        return p1;
    }
};

} // namespace Zobrel
