/*
 * Builds 4x4 matrices for row vectors and works on them either element by element or through a
 * row-by-row array of sixteen floats. The axis rotations share a helper that writes the refined
 * FastSinCos values into one plane of the identity. CalcInversed treats the matrix as affine: it
 * inverts the upper 3x3 through cofactors, derives the translation from it and resets the last
 * column.
 */
#include "Common/Core/Matrix44.h"

#include <cmath>
#include <bit>

namespace Zobrel {

void Matrix44::MakeScaling(float s)
{
    MakeScaling(Vector3(s, s, s));
}

// Starts from the identity, so earlier translation and rotation are cleared and _44 stays 1.
void Matrix44::MakeScaling(const Vector3& s)
{
    *this = Matrix44();
    _11 = s.x;
    _22 = s.y;
    _33 = s.z;
}

void Matrix44::MakeTranslation(float x, float y, float z)
{
    *this = Matrix44();
    _41 = x;
    _42 = y;
    _43 = z;
}

namespace {

    using Element = float Matrix44::*;

    // The identity with a rotation in the plane of two axes: c on the two
    // diagonal elements, -s and s on the two off-diagonal ones.
    Matrix44 PlaneRotation(float angle, Element firstDiagonal, Element secondDiagonal, Element minusSine, Element plusSine)
    {
        float c;
        const float s = FastSinCos(angle, &c, true);
        Matrix44 result;
        result.*firstDiagonal = c;
        result.*secondDiagonal = c;
        result.*minusSine = -s;
        result.*plusSine = s;
        return result;
    }

} // namespace

void Matrix44::MakeRotationX(float angle)
{
    *this = PlaneRotation(angle, &Matrix44::_22, &Matrix44::_33, &Matrix44::_23, &Matrix44::_32);
}

void Matrix44::MakeRotationY(float angle)
{
    *this = PlaneRotation(angle, &Matrix44::_11, &Matrix44::_33, &Matrix44::_31, &Matrix44::_13);
}

// With angle HALF_PI, _12 is about −1 and _21 about 1, so the row vector (1, 0, 0) maps to about
// (0, −1, 0).
void Matrix44::MakeRotationZ(float angle)
{
    *this = PlaneRotation(angle, &Matrix44::_11, &Matrix44::_22, &Matrix44::_12, &Matrix44::_21);
}

std::array<float, 16> Matrix44::ToArray() const
{
    // bit_cast only compiles when the struct is exactly sixteen floats in size. The members are
    // declared row by row, so the array order matches.
    return std::bit_cast<std::array<float, 16>>(*this);
}

Matrix44 Matrix44::FromArray(const std::array<float, 16>& elements)
{
    return std::bit_cast<Matrix44>(elements);
}

Matrix44 Matrix44::Multiply(const Matrix44& other) const
{
    const std::array<float, 16> a = ToArray();
    const std::array<float, 16> b = other.ToArray();
    std::array<float, 16> product {};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Each element is a row of this matrix times a column of other, so a row vector is
            // transformed by this matrix first and then by other.
            for (int k = 0; k < 4; ++k)
                product[row * 4 + column] += a[row * 4 + k] * b[k * 4 + column];
        }
    }
    return FromArray(product);
}

Matrix44 Matrix44::CalcInversed() const
{
    Matrix44 result;
    // The determinant's six terms are summed by sign, so that a value lost
    // to cancellation can be told from a genuinely invertible one.
    const float terms[6] = {
        _11 * _22 * _33,
        _12 * _23 * _31,
        _13 * _21 * _32,
        -_13 * _22 * _31,
        -_12 * _21 * _33,
        -_11 * _23 * _32,
    };
    float positive = 0.0f;
    float negative = 0.0f;
    for (float term : terms)
        (term >= 0.0f ? positive : negative) += term;
    const float determinant = positive + negative;
    // positive − negative is the sum of the terms' magnitudes. A determinant below 1e-15 of that
    // sum is rounding left over from cancellation, so the default identity in `result` is
    // returned.
    if (determinant == 0.0f || std::fabs(determinant / (positive - negative)) < 1.0e-15f)
        return result;

    const float e = 1.0f / determinant;
    result._11 = (_22 * _33 - _23 * _32) * e;
    result._21 = -(_21 * _33 - _23 * _31) * e;
    result._31 = (_21 * _32 - _22 * _31) * e;
    result._12 = -(_12 * _33 - _13 * _32) * e;
    result._22 = (_11 * _33 - _13 * _31) * e;
    result._32 = -(_11 * _32 - _12 * _31) * e;
    result._13 = (_12 * _23 - _13 * _22) * e;
    result._23 = -(_11 * _23 - _13 * _21) * e;
    result._33 = (_11 * _22 - _12 * _21) * e;

    // A point maps to p·A + t, so the inverse maps q to (q − t)·A⁻¹, whose translation is −t·A⁻¹.
    result._41 = -(_41 * result._11 + _42 * result._21 + _43 * result._31);
    result._42 = -(_41 * result._12 + _42 * result._22 + _43 * result._32);
    result._43 = -(_41 * result._13 + _42 * result._23 + _43 * result._33);
    result._14 = result._24 = result._34 = 0.0f;
    result._44 = 1.0f;
    return result;
}

Matrix44 Matrix44::CalcTransposed() const
{
    const std::array<float, 16> elements = ToArray();
    std::array<float, 16> transposed;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            transposed[column * 4 + row] = elements[row * 4 + column];
    }
    return FromArray(transposed);
}

Vector3 Matrix44::TransformVector(const Vector3& v) const
{
    return TransformDirection(v) + Vector3(_41, _42, _43);
}

Vector3 Matrix44::TransformDirection(const Vector3& v) const
{
    return {
        v.x * _11 + v.y * _21 + v.z * _31,
        v.x * _12 + v.y * _22 + v.z * _32,
        v.x * _13 + v.y * _23 + v.z * _33,
    };
}

} // namespace Zobrel
