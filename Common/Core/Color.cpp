/*
 * Handles colours packed into one 32-bit word, with blue in the low byte, then green, red and
 * alpha. Most operations split the word into four int channels, combine them channel by channel
 * and join them back, masking each channel to its low byte. Clamping to 0..255 happens only where
 * an operation applies ClampToByte, min or max.
 */
#include "Common/Core/Color.h"

#include "Common/Core/Interpolation.h"
#include "Common/Core/Random.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace Zobrel {

namespace {

    // Channels in the order blue, green, red, alpha (the byte order of the
    // word).
    using Channels = std::array<int, 4>;

    // Index 0 is the low byte: 0x80FF4020 gives blue 0x20, green 0x40, red 0xFF and alpha 0x80.
    Channels Split(std::uint32_t word)
    {
        return { static_cast<int>(word & 0xFF), static_cast<int>((word >> 8) & 0xFF),
            static_cast<int>((word >> 16) & 0xFF), static_cast<int>(word >> 24) };
    }

    std::uint32_t Join(const Channels& c)
    {
        // Masking wraps rather than clamps, so a channel of 256 joins as 0.
        return static_cast<std::uint32_t>(c[0] & 0xFF) | static_cast<std::uint32_t>(c[1] & 0xFF) << 8
            | static_cast<std::uint32_t>(c[2] & 0xFF) << 16 | static_cast<std::uint32_t>(c[3] & 0xFF) << 24;
    }

    template <class Operation>
    Color PerChannel(std::uint32_t a, std::uint32_t b, Operation operation)
    {
        const Channels x = Split(a);
        const Channels y = Split(b);
        Channels result;
        for (int i = 0; i < 4; ++i)
            result[i] = operation(x[i], y[i]);
        return Join(result);
    }

    // Truncates, then clamps: 200 * 1.5 gives 300, stored as 255.
    int ScaleChannel(int channel, float factor) { return ClampToByte(static_cast<int>(channel * factor)); }

    // No clamp here: 0.5 gives 127, and 1.2 gives 306, which joins as 50.
    int FloatChannel(float value) { return static_cast<int>(value * 255.0f); }

    std::uint32_t RandomBits() { return static_cast<std::uint32_t>(Rand()); }

} // namespace

std::uint8_t ClampToByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }
float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }
std::uint8_t MinByte(int value) { return static_cast<std::uint8_t>(std::min(value, 255)); }
std::uint8_t MaxByte(int value) { return static_cast<std::uint8_t>(std::max(value, 0)); }

void Color::SetRGBA(int r, int g, int b, int a)
{
    value = Join({ b, g, r, a });
}

void Color::SetRGB(int r, int g, int b)
{
    SetRGBA(r, g, b, GetA());
}

void Color::SetRGBA(float r, float g, float b, float a)
{
    SetRGBA(FloatChannel(r), FloatChannel(g), FloatChannel(b), FloatChannel(a));
}

void Color::SetRGB(float r, float g, float b)
{
    SetRGB(FloatChannel(r), FloatChannel(g), FloatChannel(b));
}

void Color::SetRGBAClamped(float r, float g, float b, float a)
{
    SetRGBA(Clamp01(r), Clamp01(g), Clamp01(b), Clamp01(a));
}

void Color::SetRGBClamped(float r, float g, float b)
{
    SetRGB(Clamp01(r), Clamp01(g), Clamp01(b));
}

// Bit 15 picks the layout. When set, red, green and blue get 5 bits each and alpha is opaque; when
// clear, alpha gets 3 bits and each colour gets 4 bits.
Color Color::FromPacked16(std::uint16_t p)
{
    if (p & 0x8000) {
        // Maps 0..31 onto 0..255: 31 gives 1023 >> 2 = 255.
        auto expand5 = [](int v) { return (v * 33) >> 2; };
        Color c;
        c.SetRGBA(expand5((p >> 10) & 31), expand5((p >> 5) & 31), expand5(p & 31), 255);
        return c;
    }
    Color c;
    // Nibbles scale by 17 (15 gives 255) and the 3-bit alpha by 36 (7 gives 252).
    c.SetRGBA(((p >> 8) & 15) * 17, ((p >> 4) & 15) * 17, (p & 15) * 17, ((p >> 12) & 7) * 36);
    return c;
}

void Color::SetRandom()
{
    const std::uint32_t first = RandomBits();
    // The first draw is shifted up 16 bits, and the second is ORed in below it unmasked.
    value = first << 16 | RandomBits();
}

void Color::SetRandomRGB()
{
    const std::uint32_t blue = RandomBits() & 0xFF;
    const std::uint32_t greenRed = RandomBits();
    // Alpha is kept; the first draw's low byte becomes blue, and the second draw is shifted up 8
    // bits into green and red.
    value = (value & 0xFF000000) | greenRed << 8 | blue;
}

void Color::SetRandomRGB(int alpha)
{
    const std::uint32_t greenRed = RandomBits();
    const std::uint32_t blue = RandomBits() & 0xFF;
    value = static_cast<std::uint32_t>(alpha & 0xFF) << 24 | greenRed << 8 | blue;
}

void Color::SetRandomRGB(float alpha)
{
    SetRandomRGB(FloatChannel(alpha));
}

int Color::GetLuminance() const
{
    // The weights are out of 4096 (they sum to 4097), so white gives 255.
    return (GetG() * 2417 + GetR() * 1229 + GetB() * 451) >> 12;
}

float Color::GetLuminanceFloat() const
{
    return GetR() * 0.0011764707f + GetG() * 0.0023137254f + GetB() * 0.00043137255f;
}

bool Color::EpsilonEqual(const Color& other, int tolerance) const
{
    const Channels a = Split(value);
    const Channels b = Split(other.value);
    for (int i = 0; i < 4; ++i) {
        // A difference equal to the tolerance already fails, so a tolerance of 1 demands exact
        // equality.
        if (std::abs(a[i] - b[i]) >= tolerance)
            return false;
    }
    return true;
}

// Raises each channel to at least low's, then lowers it to at most high's, so high wins a
// conflict.
void Color::Clamp(const Color& low, const Color& high)
{
    *this = PerChannel(value, low.value, [](int c, int l) { return std::max(c, l); });
    *this = PerChannel(value, high.value, [](int c, int h) { return std::min(c, h); });
}

void Color::PremultiplyAlpha()
{
    const int alpha = GetA();
    SetRGBA(GetR() * alpha / 255, GetG() * alpha / 255, GetB() * alpha / 255, alpha);
}

Color Color::operator+(const Color& other) const
{
    return PerChannel(value, other.value, [](int a, int b) { return std::min(a + b, 255); });
}

Color Color::operator-(const Color& other) const
{
    return PerChannel(value, other.value, [](int a, int b) { return std::max(a - b, 0); });
}

Color Color::operator*(float factor) const
{
    return PerChannel(value, 0, [factor](int a, int) { return ScaleChannel(a, factor); });
}

Color Color::operator/(float divisor) const
{
    if (divisor == 0.0f)
        return Color(0xFFFFFFFF);
    return *this * (1.0f / divisor);
}

Color Color::Modulate(const Color& a, const Color& b)
{
    if (a.value == 0xFFFFFFFF)
        return b;
    if (b.value == 0xFFFFFFFF)
        return a;
    // Approximates x * y / 255: 255 and 128 give 128, and 0 with anything gives 0.
    return PerChannel(a.value, b.value, [](int x, int y) { return (x * y + 255) >> 8; });
}

// The exact product over 255, truncated: 200 and 128 give 100.
void Color::MultiplyAssign(const Color& other)
{
    *this = PerChannel(value, other.value, [](int x, int y) { return std::min(x * y / 255, 255); });
}

Color Color::Lerp(const Color& a, const Color& b, float t)
{
    if (a.value == b.value)
        return a;
    // t is clamped and scaled to 0..256: t = 0.5 gives x = 128, blending 0 and 200 to 100, and t =
    // 1 gives b exactly.
    const int x = static_cast<int>(Clamp01(t) * 256.0f);
    return PerChannel(a.value, b.value, [x](int p, int q) { return (p * (256 - x) + q * x) >> 8; });
}

Color Color::CatmullRom(float t, const Color& c0, const Color& c1, const Color& c2, const Color& c3)
{
    const Channels p0 = Split(c0.value);
    const Channels p1 = Split(c1.value);
    const Channels p2 = Split(c2.value);
    const Channels p3 = Split(c3.value);
    Channels result;
    for (int i = 0; i < 4; ++i) {
        const float v = Zobrel::CatmullRom(t, static_cast<float>(p0[i]), static_cast<float>(p1[i]),
            static_cast<float>(p2[i]), static_cast<float>(p3[i]));
        // The spline can overshoot its control points, so each channel is truncated and clamped.
        result[i] = ClampToByte(static_cast<int>(v));
    }
    return Join(result);
}

} // namespace Zobrel
