#pragma once

#include "Common/Core/Vector3.h"

#include <array>

namespace Zobrel {

// A 4x4 matrix, row by row; points are row vectors multiplied from the left
// and the translation sits in _41 _42 _43. Defaults to the identity.
struct Matrix44 {
    float _11 = 1.0f, _12 = 0.0f, _13 = 0.0f, _14 = 0.0f;
    float _21 = 0.0f, _22 = 1.0f, _23 = 0.0f, _24 = 0.0f;
    float _31 = 0.0f, _32 = 0.0f, _33 = 1.0f, _34 = 0.0f;
    float _41 = 0.0f, _42 = 0.0f, _43 = 0.0f, _44 = 1.0f;

    void MakeIdentity() { *this = Matrix44(); }
    void MakeScaling(float s);
    void MakeScaling(const Vector3& s);
    void MakeTranslation(float x, float y, float z);
    // These are the transposes of the usual row-vector rotations.
    void MakeRotationX(float angle);
    void MakeRotationY(float angle);
    void MakeRotationZ(float angle);

    Matrix44 Multiply(const Matrix44& other) const;

    // The affine inverse (the upper 3x3 part through its adjugate). A matrix
    // whose 3x3 part is singular, or nearly so, gives the identity.
    Matrix44 CalcInversed() const;
    Matrix44 CalcTransposed() const;

    Vector3 TransformVector(const Vector3& v) const;
    Vector3 TransformDirection(const Vector3& v) const;

    // The sixteen elements row by row.
    std::array<float, 16> ToArray() const;
    static Matrix44 FromArray(const std::array<float, 16>& elements);
};

} // namespace Zobrel
