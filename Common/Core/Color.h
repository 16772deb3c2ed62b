#pragma once

#include <cstdint>

namespace Zobrel {

// A 32-bit colour read as 0xAARRGGBB: blue in the low byte, then green, red
// and alpha. Arithmetic works per channel and saturates at 0 and 255.
struct Color {
    std::uint32_t value = 0xFFFFFFFF;

    constexpr Color() = default;
    constexpr Color(std::uint32_t word)
        : value(word)
    {
    }

    static const Color Black;
    static const Color White;
    static const Color Blue;

    constexpr operator std::uint32_t() const { return value; }
    bool operator==(const Color& other) const { return value == other.value; }

    int GetA() const { return static_cast<int>(value >> 24); }
    int GetR() const { return static_cast<int>((value >> 16) & 0xFF); }
    int GetG() const { return static_cast<int>((value >> 8) & 0xFF); }
    int GetB() const { return static_cast<int>(value & 0xFF); }

    // Each value's low 8 bits are stored.
    void SetRGBA(int r, int g, int b, int a);
    void SetRGB(int r, int g, int b);
    // Each channel is (int)(value × 255), truncated; the clamping forms
    // first clamp each value to [0, 1].
    void SetRGBA(float r, float g, float b, float a);
    void SetRGB(float r, float g, float b);
    void SetRGBAClamped(float r, float g, float b, float a);
    void SetRGBClamped(float r, float g, float b);

    // A 1-5-5-5 pixel when bit 15 is set, else a 3-4-4-4 one.
    static Color FromPacked16(std::uint16_t pixel);

    // Random channels from the engine's generator (main thread only).
    void SetRandom();
    void SetRandomRGB();
    void SetRandomRGB(int alpha);
    void SetRandomRGB(float alpha);

    int GetLuminance() const;
    float GetLuminanceFloat() const;
    bool EpsilonEqual(const Color& other, int tolerance) const;
    void Clamp(const Color& low, const Color& high);
    void PremultiplyAlpha();

    Color operator+(const Color& other) const;
    Color operator-(const Color& other) const;
    Color operator*(float factor) const;
    // A divisor of exactly 0 gives 0xFFFFFFFF.
    Color operator/(float divisor) const;
    Color& operator+=(const Color& other) { return *this = *this + other; }
    Color& operator-=(const Color& other) { return *this = *this - other; }
    Color& operator*=(float factor) { return *this = *this * factor; }
    Color& operator/=(float divisor) { return *this = *this / divisor; }

    // The rendering product, (c1 × c2 + 255) >> 8 per channel; opaque white
    // leaves the other operand unchanged.
    static Color Modulate(const Color& a, const Color& b);
    Color operator*(const Color& other) const { return Modulate(*this, other); }
    // The tinting product, c1 × c2 / 255 per channel, truncated.
    void MultiplyAssign(const Color& other);
    Color& operator*=(const Color& other)
    {
        MultiplyAssign(other);
        return *this;
    }

    // t is clamped to [0, 1] and taken in steps of 1/256.
    static Color Lerp(const Color& a, const Color& b, float t);
    static Color CatmullRom(float t, const Color& c0, const Color& c1, const Color& c2, const Color& c3);
};

inline constexpr Color Color::Black { 0xFF000000 };
inline constexpr Color Color::White { 0xFFFFFFFF };
inline constexpr Color Color::Blue { 0xFF0000FF };

inline Color operator*(float factor, const Color& color) { return color * factor; }

std::uint8_t ClampToByte(int value);
float Clamp01(float value);
std::uint8_t MinByte(int value);
std::uint8_t MaxByte(int value);

} // namespace Zobrel
