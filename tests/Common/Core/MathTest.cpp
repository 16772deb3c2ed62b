/*
 * Checks the engine's math helpers against exact values or tolerances. It covers the scalar
 * functions, the fast sine/cosine and inverse square root approximations, float vectors and 16-bit
 * integer vectors, the 2D Matrix32 and 4x4 Matrix44 transforms, and the RenderContext defaults.
 * Float comparisons go through EpsilonEqual, or through == on vectors, which also compares with a
 * tolerance. The scalar cases show a default tolerance near 0.001, and a difference must be
 * strictly below the tolerance to count as equal.
 */
#include "Common/Core/IntVector2.h"
#include "Common/Core/IntVector3.h"
#include "Common/Core/Matrix32.h"
#include "Common/Core/Matrix44.h"
#include "Common/Core/RenderContext.h"

#include <gtest/gtest.h>

using namespace Zobrel;

namespace {

TEST(MathFunctionsTest, ScalarHelpers)
{
    // The default tolerance lies between 0.0005 and 0.002. A third argument replaces it, and a
    // difference exactly equal to it is not enough.
    EXPECT_FALSE(EpsilonEqual(1.0f, 1.002f));
    EXPECT_TRUE(EpsilonEqual(1.0f, 1.0005f));
    EXPECT_FALSE(EpsilonEqual(0.0f, 0.5f, 0.5f)); // strictly less
    // Round takes halves toward positive infinity: 2.5 gives 3 and -2.5 gives -2. Trunc cuts
    // toward zero. Mod keeps the sign of the dividend like C's %, so -7 mod 3 is -1.
    EXPECT_EQ(Round(2.5f), 3.0f);
    EXPECT_EQ(Round(-2.5f), -2.0f);
    EXPECT_EQ(Trunc(-1.7f), -1);
    EXPECT_EQ(Mod(-7, 3), -1);
    EXPECT_NEAR(RadiansToDegrees(PI), 180.0f, 1e-4f);
    EXPECT_NEAR(DegreesToRadians(90.0f), HALF_PI, 1e-6f);
}

TEST(MathFunctionsTest, FastSinCos)
{
    float c = 0;
    // The last argument selects the precise form. At zero, even the quick form gives exactly 0 and
    // 1.
    EXPECT_EQ(FastSinCos(0.0f, &c, false), 0.0f);
    EXPECT_EQ(c, 1.0f);

    EXPECT_NEAR(FastSinCos(HALF_PI, &c, true), 1.0f, 1e-3f);
    EXPECT_NEAR(c, 0.0f, 1e-3f);

    float reference = 0;
    const float sineOfOne = FastSinCos(1.0f, &reference, true);
    // Inputs outside one period are accepted: 1 plus or minus 2π must give the sine and cosine of
    // 1 within 1e-5.
    for (float angle : { TWO_PI + 1.0f, -TWO_PI + 1.0f }) {
        EXPECT_NEAR(FastSinCos(angle, &c, true), sineOfOne, 1e-5f) << angle;
        EXPECT_NEAR(c, reference, 1e-5f) << angle;
    }
    // The precise form stays within about 0.001 of the real functions.
    for (float angle = -10.0f; angle < 10.0f; angle += 0.01f) {
        // Covers 2000 steps, about 1.6 periods either side of zero. ASSERT stops at the first bad
        // angle rather than reporting thousands of failures.
        ASSERT_NEAR(FastSinCos(angle, &c, true), std::sin(angle), 0.0011f) << angle;
        ASSERT_NEAR(c, std::cos(angle), 0.0011f) << angle;
    }
}

TEST(MathFunctionsTest, FastInverseSqrtIsWithinItsStatedError)
{
    // Powers of two, their neighbours, the extremes the engine meets and the
    // worst case found by sweeping the float range.
    for (float x : { 1e-30f, 0.01f, 0.5f, 1.0f, std::nextafter(1.0f, 2.0f), 2.0f, 3.0f, 25.0f, 12345.0f,
             4.59807e21f, 3.34034e38f }) {
        // The reference is computed in double so its own error is negligible. The relative error
        // must stay below 2^-21, about 4.8e-7.
        const double exact = 1.0 / std::sqrt(static_cast<double>(x));
        EXPECT_LT(std::fabs(FastInverseSqrt(x) - exact) / exact, std::ldexp(1.0, -21)) << x;
    }
}

TEST(Vector2Test, NormalizeAndLength)
{
    Vector2 zero;
    // Normalizing a zero vector returns 0 and leaves both components at zero instead of dividing
    // by a zero length.
    EXPECT_EQ(zero.Normalize(), 0.0f);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);

    Vector2 v(3, 4);
    // Normalize returns the squared length from before scaling: (3,4) gives 25, not 5.
    EXPECT_EQ(v.Normalize(), 25.0f);
    EXPECT_NEAR(v.x, 0.6f, 1e-5f);
    EXPECT_NEAR(v.y, 0.8f, 1e-5f);

    v = { 3, 4 };
    // SetLength keeps the direction. (3,4) has length 5, so a length of 10 doubles it to (6,8).
    v.SetLength(10);
    EXPECT_TRUE(v.EpsilonEqual({ 6, 8 }));
    EXPECT_EQ(Vector2(3, 4).CalcLength(), 5.0f);
}

TEST(Vector2Test, RotationPolarAndLerp)
{
    Vector2 v(1, 0);
    // A positive angle turns (1,0) toward (0,1). SetPolar with length 2 and angle π gives (-2,0).
    v.Rotate(HALF_PI);
    EXPECT_TRUE(v.EpsilonEqual({ 0, 1 }));
    v.SetPolar(2, PI);
    EXPECT_TRUE(v.EpsilonEqual({ -2, 0 }));
    EXPECT_TRUE(Vector2::Lerp({ 0, 0 }, { 2, 4 }, 0.25f).EpsilonEqual({ 0.5f, 1 }));
    EXPECT_TRUE(Vector2(0, 0).Lerp({ 2, 4 }, 0.5f).EpsilonEqual({ 1, 2 }));
    // == on vectors compares with a tolerance, not exactly: a difference of 0.0009 still counts as
    // equal.
    EXPECT_FALSE(Vector2(0, 0) == Vector2(0, 0.001f));
    EXPECT_TRUE(Vector2(0, 0) == Vector2(0, 0.0009f));
}

TEST(Vector2Test, ScaleToFit)
{
    // Gives the factor that fits the vector's absolute extents inside the box, capped at 1. (4,1)
    // in (2,2) needs 0.5, -4 counts as 4, a vector already inside gives 1, and in 3D the tightest
    // axis wins: 8 in 2 gives 0.25.
    EXPECT_EQ(Vector2(4, 1).CalcScaleToFit({ 2, 2 }), 0.5f);
    EXPECT_EQ(Vector2(-4, 0).CalcScaleToFit({ 1, 1 }), 0.25f);
    EXPECT_EQ(Vector2(1, 1).CalcScaleToFit({ 5, 5 }), 1.0f);
    EXPECT_EQ(Vector3(0, 8, 2).CalcScaleToFit({ 1, 2, 1 }), 0.25f);
}

TEST(IntVectorTest, FloatsAreCutTo16Bits)
{
    // IntVector2 truncates each float toward zero and keeps 16 bits as a signed value: 40000
    // becomes 40000 - 65536 = -25536. Scaling wraps the same way, 70000 - 65536 = 4464. IntVector3
    // keeps 40000 whole.
    const IntVector2 v(40000.5f, -1.7f);
    EXPECT_EQ(v, IntVector2(-25536, -1));
    EXPECT_EQ(IntVector2(10, 0) * 7000.0f, IntVector2(4464, 0)); // 70000 wraps
    EXPECT_EQ(IntVector3(40000.5f, -1.7f, 3.9f).x, 40000);

    IntVector2 r(10, 0);
    // Rotating (10,0) by π/2 must land exactly on (0,10) after conversion back to integers.
    r.Rotate(HALF_PI);
    EXPECT_EQ(r, IntVector2(0, 10));
    EXPECT_EQ(IntVector2(3, 4).CalcLengthSquared(), 25);
    // (3,4) and (4,5) differ by 1 in each component. That passes with a bound of 2 but not with a
    // bound of 1.
    EXPECT_TRUE(IntVector2(3, 4).EpsilonEqual({ 4, 5 }, 2));
    EXPECT_FALSE(IntVector2(3, 4).EpsilonEqual({ 4, 5 }, 1));
}

TEST(Vector3Test, Products)
{
    const Vector3 x(1, 0, 0), y(0, 1, 0);
    EXPECT_TRUE(x.CrossProduct(y).EpsilonEqual({ 0, 0, 1 }));
    EXPECT_EQ(Vector3(1, 2, 3).DotProduct({ 4, 5, 6 }), 32.0f);
    Vector3 v(5, -5, 0.5f);
    // Each component is clamped on its own between the matching components of the two corners.
    v.Clamp({ 0, 0, 0 }, { 1, 1, 1 });
    EXPECT_TRUE(v.EpsilonEqual({ 1, 0, 0.5f }));
    EXPECT_TRUE(Vector3(0, 3, 4).CalcNormalized().EpsilonEqual({ 0, 0.6f, 0.8f }));
}

TEST(Matrix32Test, TransformAboutAPivot)
{
    Matrix32 m;
    // The result is a half turn about (1,0): that point stays where it is and (2,0) goes to (0,0).
    m.SetTransform({ 1, 0 }, { 1, 1 }, PI, { 0, 0 });
    EXPECT_TRUE(m.TransformVector({ 1, 0 }).EpsilonEqual({ 1, 0 }));
    EXPECT_TRUE(m.TransformVector({ 2, 0 }).EpsilonEqual({ 0, 0 }));
}

TEST(Matrix32Test, MultiplyAndInverse)
{
    Matrix32 a;
    a.MakeRotationScaleTranslation(2, 0.5f, { 3, -1 });
    Matrix32 b;
    b.MakeScaling(0.5f);
    b.SetTranslation({ 10, 20 });
    const Vector2 p(1.5f, -2);
    // a first, then b.
    EXPECT_TRUE(a.Multiply(b).TransformVector(p).EpsilonEqual(b.TransformVector(a.TransformVector(p))));
    // The inverse must undo rotation, scale and translation together, checked on a point that lies
    // on no axis.
    EXPECT_TRUE(a.CalcInversed().TransformVector(a.TransformVector(p)).EpsilonEqual(p));

    Matrix32 s;
    s.Scale({ 2, 3 });
    EXPECT_TRUE(s.TransformVector({ 1, 1 }).EpsilonEqual({ 2, 3 }));
    // The determinant of a pure scaling is the product of its factors, 2 × 3 = 6.
    EXPECT_EQ(s.CalcDeterminant(), 6.0f);
}

TEST(Matrix44Test, AffineInverse)
{
    Matrix44 rotation;
    rotation.MakeRotationY(0.7f);
    Matrix44 translation;
    translation.MakeTranslation(1, 2, 3);
    const Matrix44 m = rotation.Multiply(translation);
    const Vector3 p(0.5f, -4, 2);
    EXPECT_TRUE(m.CalcInversed().TransformVector(m.TransformVector(p)).EpsilonEqual(p));
    // TransformDirection ignores translation, and a rotation about Y leaves the Y axis unchanged.
    EXPECT_TRUE(m.TransformDirection({ 0, 1, 0 }).EpsilonEqual({ 0, 1, 0 }));
    // Transposing twice must restore every element, the translation row included.
    EXPECT_TRUE(m.CalcTransposed().CalcTransposed().TransformVector(p).EpsilonEqual(m.TransformVector(p)));
}

TEST(Matrix44Test, RotationLayouts)
{
    Matrix44 m;
    m.MakeRotationX(HALF_PI);
    // The expected signs fix which elements each rotation fills. A quarter turn about X puts -1 in
    // _23 and +1 in _32, and the Y and Z rotations follow the pattern checked below; _33 and _44
    // stay 1 for Z.
    EXPECT_NEAR(m._23, -1.0f, 1e-3f);
    EXPECT_NEAR(m._32, 1.0f, 1e-3f);
    m.MakeRotationY(HALF_PI);
    EXPECT_NEAR(m._13, 1.0f, 1e-3f);
    EXPECT_NEAR(m._31, -1.0f, 1e-3f);
    m.MakeRotationZ(HALF_PI);
    EXPECT_NEAR(m._12, -1.0f, 1e-3f);
    EXPECT_NEAR(m._21, 1.0f, 1e-3f);
    EXPECT_EQ(m._33, 1.0f);
    EXPECT_EQ(m._44, 1.0f);
}

TEST(Matrix44Test, SingularMatrixGivesTheIdentity)
{
    Matrix44 flat;
    // A zero Y scale makes the matrix singular. The inverse then acts as the identity, returning
    // the point unchanged and ignoring even the translation in _41.
    flat.MakeScaling(Vector3(1, 0, 1));
    flat._41 = 5;
    const Matrix44 inverse = flat.CalcInversed();
    const Vector3 p(1, 2, 3);
    EXPECT_TRUE(inverse.TransformVector(p).EpsilonEqual(p));
}

TEST(RenderContextTest, Defaults)
{
    const RenderContext context;
    // The default colour has all bits set, the blend mode is BLEND_DEFAULT and the transform
    // leaves points where they are.
    EXPECT_EQ(context.color.value, 0xFFFFFFFFu);
    EXPECT_EQ(context.blendMode, BLEND_DEFAULT);
    EXPECT_TRUE(context.transform.TransformVector({ 3, 4 }).EpsilonEqual({ 3, 4 }));
}

} // namespace
