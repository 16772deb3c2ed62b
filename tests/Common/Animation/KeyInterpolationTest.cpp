/*
 * Tests the conversions between milliseconds and frames, and how TypedKeySequence evaluates
 * between keys for each interpolation attribute and value type. Ramp builds a two-key float
 * sequence. ValueAt evaluates a sequence and fails the test when no value comes back.
 * SplineReference gives the Catmull-Rom value that the spline cases are compared against. The
 * cases cover empty and single-key sequences, end values outside the keys, linear, step and spline
 * blending, the rules for colours, vectors, random pairs and held types, and attributes with no
 * known mode.
 */
#include "Common/Animation/AnimationTime.h"
#include "Common/Animation/TypedKeySequence.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zobrel;

namespace {

// The attribute words for the named modes; later tests also pass raw values such as 4 and 5 as
// attributes with no known mode.
constexpr unsigned LINEAR = ToAttributes(KeyInterpolation::Linear);
constexpr unsigned STEP = ToAttributes(KeyInterpolation::Step);
constexpr unsigned SPLINE = ToAttributes(KeyInterpolation::CatmullRom);
constexpr unsigned LOOPED_SPLINE = ToAttributes(KeyInterpolation::CatmullRomLooped);

// Keys 0 -> 0, 10 -> 10 with the given attribute on both.
TypedKeySequence<float> Ramp(unsigned attributes)
{
    TypedKeySequence<float> keys;
    keys.SetKey(0, 0.0f, attributes);
    keys.SetKey(10, 10.0f, attributes);
    return keys;
}

template <typename T>
T ValueAt(const TypedKeySequence<T>& keys, float frame)
{
    // The value starts out value-initialised, so a failed Evaluate returns the type's default.
    T value {};
    EXPECT_TRUE(keys.Evaluate(frame, value)) << "no value at frame " << frame;
    return value;
}

float SplineReference(float p0, float p1, float p2, float p3, float t)
{
    // The uniform Catmull-Rom curve from p1 to p2: t = 0 gives p1, and t = 1 gives p1 + 0.5 * (2 *
    // p2 - 2 * p1) = p2.
    return p1 + 0.5f * ((p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t + (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
}

} // namespace

TEST(AnimationTime, ConvertsMillisecondsToFrames)
{
    EXPECT_EQ(GetFractionalFrame(0), 0.0f);
    EXPECT_FLOAT_EQ(GetFractionalFrame(49), 0.98f);
    // 50 ms is exactly one frame.
    EXPECT_EQ(GetFractionalFrame(50), 1.0f); // exactly, not 0.99999
    EXPECT_FLOAT_EQ(GetFractionalFrame(12345), 246.9f);
    EXPECT_EQ(static_cast<int>(GetFractionalFrame(12345)), 246);

    EXPECT_EQ(GetFrameOfTime(0), 0);
    EXPECT_EQ(GetFrameOfTime(49), 0);
    EXPECT_EQ(GetFrameOfTime(50), 1);
    EXPECT_EQ(GetFrameOfTime(12345), 246);
    // At 50 ms per frame, frame 246 starts at 12300 ms, and GetFrameStartTime rounds 12345 down to
    // that start.
    EXPECT_EQ(GetTimeOfFrame(246), 12300);
    EXPECT_EQ(GetFrameStartTime(12345), 12300);
    // The start of a frame never lands below it, so truncation finds it.
    for (int frame = 0; frame < 100000; ++frame)
        ASSERT_EQ(static_cast<int>(GetFractionalFrame(GetTimeOfFrame(frame))), frame);
}

TEST(KeyInterpolation, EmptySequenceYieldsNothing)
{
    TypedKeySequence<float> keys;
    float value = 42.0f;
    EXPECT_FALSE(keys.Evaluate(0.0f, value));
    EXPECT_FALSE(keys.Evaluate(-3.0f, value));
    // A failed Evaluate leaves the output untouched.
    EXPECT_EQ(value, 42.0f);
}

TEST(KeyInterpolation, OutsideTheKeysTheEndValuesHoldWhateverTheAttributes)
{
    // Attribute 5 is included to show that the end values hold even when no mode is known.
    for (unsigned attributes : { 0u, 1u, 2u, 3u, 5u }) {
        SCOPED_TRACE(attributes);
        TypedKeySequence<float> single;
        single.SetKey(4, 7.0f, attributes);
        for (float frame : { -100.0f, 0.0f, 4.0f, 4.5f, 1000.0f })
            EXPECT_EQ(ValueAt(single, frame), 7.0f);

        TypedKeySequence<float> ramp = Ramp(attributes);
        EXPECT_EQ(ValueAt(ramp, -5.0f), 0.0f);
        EXPECT_EQ(ValueAt(ramp, 10.0f), 10.0f);
        EXPECT_EQ(ValueAt(ramp, 99.5f), 10.0f);
        // Frame 0 opens the first segment, where an unknown attribute such as 5 gives no value, so
        // only attributes up to 3 are checked there.
        if (attributes <= 3) {
            EXPECT_EQ(ValueAt(ramp, 0.0f), 0.0f); // t = 0 on a key, in every mode
        }
    }
}

TEST(KeyInterpolation, LinearAndStep)
{
    EXPECT_EQ(ValueAt(Ramp(LINEAR), 2.5f), 2.5f);
    // Step holds the start value right up to the next key's frame, even at 9.99.
    EXPECT_EQ(ValueAt(Ramp(STEP), 2.5f), 0.0f);
    EXPECT_EQ(ValueAt(Ramp(STEP), 9.99f), 0.0f);
    EXPECT_EQ(ValueAt(Ramp(STEP), 10.0f), 10.0f);
}

TEST(KeyInterpolation, FramesBetweenMinusOneAndZeroUseTheFirstSegment)
{
    // -0.5 truncates to 0, so the first segment extrapolates with t below 0.
    EXPECT_FLOAT_EQ(ValueAt(Ramp(LINEAR), -0.5f), -0.5f);
    // -1 truncates to -1, which lies before the first key, so the first value holds. By contrast
    // -0.5 gives t = -0.05 on the 0 to 10 ramp, which is -0.5.
    EXPECT_EQ(ValueAt(Ramp(LINEAR), -1.0f), 0.0f);
}

TEST(KeyInterpolation, SplineNeighboursAreClampedOrWrapped)
{
    const float v[] = { 1.0f, 4.0f, -2.0f, 8.0f };
    for (unsigned attributes : { SPLINE, LOOPED_SPLINE }) {
        TypedKeySequence<float> keys;
        for (int i = 0; i < 4; ++i)
            keys.SetKey(i * 10, v[i], attributes);

        const bool looped = attributes == LOOPED_SPLINE;
        SCOPED_TRACE(looped ? "looped" : "clamped");
        // Before the first segment the clamped form repeats v[0] while the looped form takes v[2];
        // after the last segment the clamped form repeats v[3] while the looped form takes v[1].
        // Frame 2.5 of a 10-frame segment is t = 0.25.
        EXPECT_FLOAT_EQ(ValueAt(keys, 2.5f), SplineReference(looped ? v[2] : v[0], v[0], v[1], v[2], 0.25f));
        EXPECT_FLOAT_EQ(ValueAt(keys, 15.0f), SplineReference(v[0], v[1], v[2], v[3], 0.5f));
        EXPECT_FLOAT_EQ(ValueAt(keys, 27.5f), SplineReference(v[1], v[2], v[3], looped ? v[1] : v[3], 0.75f));
    }
}

TEST(KeyInterpolation, TwoLoopedKeysEqualTwoClampedKeys)
{
    TypedKeySequence<float> clamped;
    TypedKeySequence<float> looped;
    clamped.SetKey(0, 3.0f, SPLINE);
    clamped.SetKey(8, -5.0f, SPLINE);
    looped.SetKey(0, 3.0f, LOOPED_SPLINE);
    looped.SetKey(8, -5.0f, LOOPED_SPLINE);
    // With only two keys the looped neighbours give the same value as the clamped ones at every
    // quarter frame.
    for (float frame = 0.0f; frame < 8.0f; frame += 0.25f)
        EXPECT_EQ(ValueAt(clamped, frame), ValueAt(looped, frame)) << frame;
}

TEST(KeyInterpolation, EqualKeysGiveExactlyTheirValue)
{
    TypedKeySequence<float> floats;
    TypedKeySequence<Vector2> vectors;
    TypedKeySequence<Color> colors;
    floats.SetKey(0, 0.1f, LINEAR);
    floats.SetKey(7, 0.1f, LINEAR);
    vectors.SetKey(0, { 0.3f, -0.7f }, LINEAR);
    vectors.SetKey(7, { 0.3f, -0.7f }, LINEAR);
    colors.SetKey(0, Color(0x80402010), LINEAR);
    colors.SetKey(7, Color(0x80402010), LINEAR);
    // When both keys are equal, blending adds no rounding drift at any frame in between.
    for (float frame = 0.0f; frame < 7.0f; frame += 0.1f) {
        EXPECT_EQ(ValueAt(floats, frame), 0.1f);
        const Vector2 v = ValueAt(vectors, frame);
        EXPECT_TRUE(v.x == 0.3f && v.y == -0.7f);
        EXPECT_EQ(ValueAt(colors, frame).value, 0x80402010u);
    }
}

TEST(KeyInterpolation, VectorsBlendPerComponent)
{
    TypedKeySequence<Vector2> keys;
    keys.SetKey(0, { 0.0f, 10.0f }, LINEAR);
    keys.SetKey(4, { 8.0f, 10.0004f }, LINEAR); // y differs by less than Vector2's tolerance
    const Vector2 v = ValueAt(keys, 1.0f);
    EXPECT_FLOAT_EQ(v.x, 2.0f);
    // At frame 1 of 4, y is 10 + 0.0004 / 4 = 10.0001, so the components blend even when Vector2
    // would count the two keys as equal.
    EXPECT_FLOAT_EQ(v.y, 10.0001f);
}

TEST(KeyInterpolation, ColorsBlendInStepsOf256AndSplinesClampPerChannel)
{
    TypedKeySequence<Color> linear;
    linear.SetKey(0, Color(0x00000000), LINEAR);
    linear.SetKey(10, Color(0xFFFFFFFF), LINEAR);
    // Halfway between 0x00 and 0xFF, each channel lands on 0x7F, rounded down.
    EXPECT_EQ(ValueAt(linear, 5.0f).value, 0x7F7F7F7Fu);

    // Blue swings above 255 between keys 1 and 2, red below 0.
    TypedKeySequence<Color> spline;
    spline.SetKey(0, Color(0x0000FF00), SPLINE);
    spline.SetKey(10, Color(0x00FF00FF), SPLINE);
    spline.SetKey(20, Color(0x00FF00FF), SPLINE);
    spline.SetKey(30, Color(0x0000FF00), SPLINE);
    const Color swing = ValueAt(spline, 15.0f);
    // Channels that overshoot are clamped to 255 or 0 rather than wrapping.
    EXPECT_EQ(swing.GetB(), 255);
    EXPECT_EQ(swing.GetG(), 0);

    TypedKeySequence<Color> dip;
    dip.SetKey(0, Color(0x00FF0000), SPLINE);
    dip.SetKey(10, Color(0x00000000), SPLINE);
    dip.SetKey(20, Color(0x00000000), SPLINE);
    dip.SetKey(30, Color(0x00FF0000), SPLINE);
    EXPECT_EQ(ValueAt(dip, 15.0f).GetR(), 0);
}

TEST(KeyInterpolation, RandomPairsBlendLinearlyAndHoldOnSplineKeys)
{
    for (unsigned attributes : { STEP, SPLINE, LOOPED_SPLINE }) {
        TypedKeySequence<RandomPair> keys;
        keys.SetKey(0, { 1.0f, 2.0f }, attributes);
        keys.SetKey(10, { 5.0f, 6.0f }, attributes);
        // Step and both spline modes hold the first pair until the next key's frame.
        EXPECT_EQ(ValueAt(keys, 9.5f), (RandomPair { 1.0f, 2.0f })) << attributes;
        EXPECT_EQ(ValueAt(keys, 10.0f), (RandomPair { 5.0f, 6.0f })) << attributes;
    }
    TypedKeySequence<RandomPair> linear;
    linear.SetKey(0, { 1.0f, 2.0f }, LINEAR);
    linear.SetKey(10, { 5.0f, 6.0f }, LINEAR);
    // At frame 2.5 of 10 each component moves a quarter of the way: 1 -> 5 gives 2 and 2 -> 6
    // gives 3.
    EXPECT_EQ(ValueAt(linear, 2.5f), (RandomPair { 2.0f, 3.0f }));
}

TEST(KeyInterpolation, DiscreteTypesHoldInEveryMode)
{
    for (unsigned attributes : { LINEAR, STEP, SPLINE, LOOPED_SPLINE }) {
        SCOPED_TRACE(attributes);
        TypedKeySequence<int> ints;
        ints.SetKey(0, 0, attributes);
        ints.SetKey(10, 10, attributes);
        // Ints, strings, enums and bools hold the start value in every mode, linear included,
        // until the next key's frame.
        EXPECT_EQ(ValueAt(ints, 9.99f), 0);
        EXPECT_EQ(ValueAt(ints, 10.0f), 10);

        TypedKeySequence<std::string> text;
        text.SetKey(0, "Hel", attributes);
        text.SetKey(10, "Hello", attributes);
        EXPECT_EQ(ValueAt(text, 0.0f), "Hel");
        EXPECT_EQ(ValueAt(text, 9.9f), "Hel");
        EXPECT_EQ(ValueAt(text, 10.0f), "Hello");

        TypedKeySequence<HorizontalAlignment> alignment;
        alignment.SetKey(0, ALIGN_HORIZONTAL_NONE, attributes);
        alignment.SetKey(10, ALIGN_HORIZONTAL_RIGHT, attributes);
        EXPECT_EQ(ValueAt(alignment, 5.0f), ALIGN_HORIZONTAL_NONE);

        TypedKeySequence<bool> flags;
        flags.SetKey(0, true, attributes);
        flags.SetKey(10, false, attributes);
        EXPECT_TRUE(ValueAt(flags, 9.0f));
        EXPECT_FALSE(ValueAt(flags, 10.0f));
    }
}

TEST(KeyInterpolation, AnUnknownAttributeYieldsNoValueOnItsSegment)
{
    TypedKeySequence<float> floats;
    floats.SetKey(0, 1.0f, LINEAR);
    floats.SetKey(10, 2.0f, 5);
    floats.SetKey(20, 3.0f, LINEAR);
    float value = -1.0f;
    EXPECT_TRUE(floats.Evaluate(5.0f, value));
    EXPECT_FALSE(floats.Evaluate(10.0f, value));
    EXPECT_FALSE(floats.Evaluate(19.9f, value));
    // 1.5 comes from frame 5, halfway between 1 and 2 on the linear segment, and the two failed
    // calls did not write.
    EXPECT_EQ(value, 1.5f); // untouched since the last value
    EXPECT_EQ(ValueAt(floats, 20.0f), 3.0f);

    TypedKeySequence<int> ints; // holding types too
    // Attribute 4 on the first key gives no value anywhere on the segment from frame 0 to 10.
    ints.SetKey(0, 1, 4);
    ints.SetKey(10, 2, 0);
    int held = -1;
    EXPECT_FALSE(ints.Evaluate(3.0f, held));
    EXPECT_EQ(held, -1);
}
