/*
 * Tests Color's packed channels, 16-bit expansion, saturating arithmetic, its two products,
 * interpolation and random fill, plus the float interpolation helpers and EaseCurve. As the
 * channel getters show, a colour is a 32-bit value with alpha in the top byte, then red, green,
 * and blue in the bottom byte.
 */
#include "Common/Core/Color.h"
#include "Common/Core/EaseCurve.h"
#include "Common/Core/Interpolation.h"
#include "Common/Core/Random.h"

#include <gtest/gtest.h>

using namespace Zobrel;

namespace {

TEST(ColorTest, Channels)
{
    Color c(0x80402010);
    EXPECT_EQ(c.GetA(), 0x80);
    EXPECT_EQ(c.GetR(), 0x40);
    EXPECT_EQ(c.GetG(), 0x20);
    EXPECT_EQ(c.GetB(), 0x10);
    // Integer channels above 255 saturate, so 0x1FF is stored as 0xFF.
    c.SetRGB(0x1FF, 1, 2);
    EXPECT_EQ(c.value, 0x80FF0102u);
    // Float channels scale by 255 and truncate, so 0.5 gives 0x7F.
    c.SetRGBA(1.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(c.value, 0xFFFF7F00u);
    c.SetRGBAClamped(2.0f, -1.0f, 0.0f, 1.0f);
    EXPECT_EQ(c.value, 0xFFFF0000u);
}

TEST(ColorTest, FromPacked16)
{
    const std::pair<std::uint16_t, std::uint32_t> cases[] = {
        { 0xFFFF, 0xFFFFFFFF },
        { 0x8000, 0xFF000000 },
        { 0x7FFF, 0xFCFFFFFF },
        { 0x0000, 0x00000000 },
        { 0x8400, 0xFF080000 }, // 1-5-5-5 red of 1 expands to 8
    };
    for (const auto& [pixel, expected] : cases)
        EXPECT_EQ(Color::FromPacked16(pixel).value, expected) << std::hex << pixel;
}

TEST(ColorTest, SaturatingArithmetic)
{
    const Color grey(0x80808080);
    // Each channel clamps to 0..255, and dividing by zero gives full channels.
    EXPECT_EQ((grey * 2.0f).value, 0xFFFFFFFFu);
    EXPECT_EQ((Color(0xFFFFFFFF) * 200.0f).value, 0xFFFFFFFFu);
    EXPECT_EQ((grey * -1.0f).value, 0u);
    EXPECT_EQ((grey / 0.0f).value, 0xFFFFFFFFu);
    EXPECT_EQ((grey / 2.0f).value, 0x40404040u);
    EXPECT_EQ((grey + grey).value, 0xFFFFFFFFu);
    EXPECT_EQ((Color(0x10101010) - grey).value, 0u);
}

TEST(ColorTest, TheTwoProductsRoundDifferently)
{
    const Color grey(0x80808080);
    EXPECT_EQ(Color::Modulate(Color::White, Color(0x12345678)).value, 0x12345678u);
    EXPECT_EQ(Color::Modulate(Color(0x12345678), Color::White).value, 0x12345678u);
    // Grey times grey gives 0x80 * 0x80 = 0x40 per channel.
    EXPECT_EQ((grey * grey).value, 0x40404040u);

    // Modulate keeps White as the identity and maps 1 times 1 to 1, while *= drops the same
    // product to 0.
    EXPECT_EQ(Color::Modulate(0x01010101, 0x01010101).value, 0x01010101u);
    Color tinted(0x01010101);
    tinted *= Color(0x01010101);
    EXPECT_EQ(tinted.value, 0u);
}

TEST(ColorTest, LerpAndCatmullRom)
{
    // Half of 0xFF truncates to 0x7F, and t outside 0..1 clamps to the ends.
    EXPECT_EQ(Color::Lerp(0x00000000, 0xFFFFFFFF, 0.5f).value, 0x7F7F7F7Fu);
    EXPECT_EQ(Color::Lerp(0x00000000, 0xFFFFFFFF, 2.0f).value, 0xFFFFFFFFu);
    EXPECT_EQ(Color::Lerp(0x00000000, 0xFFFFFFFF, -1.0f).value, 0u);
    EXPECT_EQ(Color::CatmullRom(0.0f, 0, 0x11223344, 0xFFFFFFFF, 0).value, 0x11223344u);
    EXPECT_EQ(Color::CatmullRom(1.0f, 0, 0x11223344, 0xFFFFFFFF, 0).value, 0xFFFFFFFFu);
    // Overshoot is clamped to the byte range.
    EXPECT_EQ(Color::CatmullRom(0.5f, 0xFFFFFFFF, 0, 0, 0xFFFFFFFF).value, 0u);
}

TEST(ColorTest, LuminanceClampAndPremultiply)
{
    EXPECT_EQ(Color::White.GetLuminance(), 255);
    EXPECT_NEAR(Color::White.GetLuminanceFloat(), 1.0f, 1e-5f);
    Color c(0x80FF4000);
    // Each colour channel is scaled by the alpha of 0x80, so 0xFF gives 0x80 and 0x40 gives 0x20,
    // while alpha stays.
    c.PremultiplyAlpha();
    EXPECT_EQ(c.value, 0x80802000u);
    // Each channel is clamped between the matching bytes: alpha and red fall from 0x80 to 0x7F,
    // and blue rises from 0x00 to 0x10.
    c.Clamp(0x10101010, 0x7F7F7F7F);
    EXPECT_EQ(c.value, 0x7F7F2010u);
    // Each channel may differ by less than 3, so a difference of 2 passes while a difference of 3
    // in alpha fails.
    EXPECT_TRUE(Color(0x10101010).EpsilonEqual(0x12121212, 3));
    EXPECT_FALSE(Color(0x10101010).EpsilonEqual(0x13101010, 3));
}

TEST(ColorTest, RandomColoursDrawInOrder)
{
    // Reseeding with the same values before each call gives every call the same draws, so the
    // expected values show where each method places them; SetRandomRGB keeps alpha, and 0x1FF
    // saturates to an alpha of 0xFF.
    SetRand(0, 0);
    Color c;
    c.SetRandom();
    EXPECT_EQ(c.value, (38u << 16) | 7719u);

    SetRand(0, 0);
    c = Color(0xAB000000);
    c.SetRandomRGB();
    EXPECT_EQ(c.value, 0xAB000000u | (7719u << 8) | 38u);

    SetRand(0, 0);
    c.SetRandomRGB(0x1FF);
    EXPECT_EQ(c.value, 0xFF000000u | (38u << 8) | (7719u & 0xFF));
}

TEST(InterpolationTest, CurvesPassThroughTheirPoints)
{
    EXPECT_EQ(CatmullRom(0.0f, 5, 1, 2, 9), 1.0f);
    EXPECT_EQ(CatmullRom(1.0f, 5, 1, 2, 9), 2.0f);
    EXPECT_EQ(Hermite(0.0f, 1, 7, 2, 7), 1.0f);
    EXPECT_EQ(Hermite(1.0f, 1, 7, 2, 7), 2.0f);
    EXPECT_TRUE(CatmullRomVector2(1.0f, {}, { 1, 1 }, { 2, 3 }, {}).EpsilonEqual({ 2, 3 }));
}

TEST(InterpolationTest, DistanceToSegment)
{
    // The arguments are the segment ends, then the point. A zero-length segment at (1, 1) is 5
    // from (4, 5). A point past the end (2, 0) measures to that end, sqrt(9 + 16) = 5. (1, -3)
    // projects inside the segment and is 3 away.
    EXPECT_FLOAT_EQ(DistanceToSegment({ 1, 1 }, { 1, 1 }, { 4, 5 }), 5.0f);
    EXPECT_FLOAT_EQ(DistanceToSegment({ 0, 0 }, { 2, 0 }, { 5, 4 }), 5.0f);
    EXPECT_FLOAT_EQ(DistanceToSegment({ 0, 0 }, { 2, 0 }, { 1, -3 }), 3.0f);
}

TEST(EaseCurveTest, EvaluationStaysLinear)
{
    // Evaluate returns its input unchanged, whatever the control points are.
    const EaseCurve curve(EaseParameters {});
    EXPECT_EQ(curve.Evaluate(0.3f), 0.3f);
    EXPECT_NEAR(curve.GetControl1().CalcLength(), 1.5f, 0.005f); // fast sine and cosine
    EXPECT_NEAR(curve.GetControl1().x, curve.GetControl1().y, 1e-3f); // 45 degrees
    const EaseCurve other(EaseParameters { 1, 0, 1 });
    EXPECT_EQ(other.Evaluate(0.7f), 0.7f);
    EXPECT_TRUE(other.GetControl1().EpsilonEqual({ 3, 0 }));
}

} // namespace
