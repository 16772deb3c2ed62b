/*
 * Builds and combines 2x3 affine matrices for row vectors. Every rotation takes its sine and
 * cosine from a helper that calls FastSinCos with refinement, so all rotations share that
 * approximation. Make* and SetFromColumns overwrite all six elements, while Rotate and Scale
 * change the current matrix in place.
 */
#include "Common/Core/Matrix32.h"

namespace Zobrel {

namespace {

    struct SineCosine {
        float s;
        float c;

        explicit SineCosine(float angle) { s = FastSinCos(angle, &c, true); }
    };

} // namespace

void Matrix32::MakeScaling(float s)
{
    *this = { s, 0.0f, 0.0f, s, 0.0f, 0.0f };
}

void Matrix32::MakeRotation(float angle)
{
    MakeRotationScale(1.0f, angle);
}

void Matrix32::MakeRotationScale(float scale, float angle)
{
    const SineCosine r(angle);
    *this = { r.c * scale, r.s * scale, -r.s * scale, r.c * scale, 0.0f, 0.0f };
}

void Matrix32::MakeRotationScaleTranslation(float scale, float angle, const Vector2& translation)
{
    MakeRotationScale(scale, angle);
    SetTranslation(translation);
}

// The braces fill members in declaration order, so each argument lands in the element of its name.
void Matrix32::SetFromColumns(float m31, float m32, float m11, float m21, float m12, float m22)
{
    *this = { m11, m12, m21, m22, m31, m32 };
}

Matrix32& Matrix32::SetTransform(const Vector2& pivot, const Vector2& scale, float angle, const Vector2& position)
{
    const SineCosine r(angle);
    _11 = scale.x * r.c;
    _12 = scale.x * r.s;
    _21 = -scale.y * r.s;
    _22 = scale.y * r.c;
    // The translation keeps the pivot fixed before adding position: scale (2,2), angle 0 and pivot
    // (1,1) give _31 = 1 − 2 + position.x.
    _31 = pivot.x - (pivot.x * _11 + pivot.y * _21) + position.x;
    _32 = pivot.y - (pivot.x * _12 + pivot.y * _22) + position.y;
    return *this;
}

void Matrix32::Rotate(float angle)
{
    const SineCosine r(angle);
    auto rotateRow = [&r](float& first, float& second) {
        // Held aside so that the second element is computed from the old first.
        const float rotatedFirst = first * r.c - second * r.s;
        second = second * r.c + first * r.s;
        first = rotatedFirst;
    };
    rotateRow(_11, _12);
    rotateRow(_21, _22);
    rotateRow(_31, _32);
}

void Matrix32::Scale(const Vector2& factors)
{
    _11 *= factors.x;
    _21 *= factors.x;
    _31 *= factors.x;
    _12 *= factors.y;
    _22 *= factors.y;
    _32 *= factors.y;
}

void Matrix32::Scale(float factor)
{
    Scale(Vector2(factor, factor));
}

Matrix32 Matrix32::Multiply(const Matrix32& o) const
{
    // This matrix's translation row goes through other's linear part before other's translation is
    // added.
    return {
        _11 * o._11 + _12 * o._21,
        _11 * o._12 + _12 * o._22,
        _21 * o._11 + _22 * o._21,
        _21 * o._12 + _22 * o._22,
        _31 * o._11 + _32 * o._21 + o._31,
        _31 * o._12 + _32 * o._22 + o._32,
    };
}

Matrix32 Matrix32::CalcInversed() const
{
    const float e = 1.0f / (_11 * _22 - _12 * _21);
    return {
        _22 * e,
        -_12 * e,
        -_21 * e,
        _11 * e,
        (_32 * _21 - _31 * _22) * e,
        (_31 * _12 - _32 * _11) * e,
    };
}

} // namespace Zobrel
