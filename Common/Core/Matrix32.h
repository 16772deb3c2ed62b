#pragma once

#include "Common/Core/Vector2.h"

namespace Zobrel {

// A 2x3 affine matrix; a point is a row vector multiplied from the left:
// x' = x·_11 + y·_21 + _31, y' = x·_12 + y·_22 + _32. Defaults to the identity.
struct Matrix32 {
    float _11 = 1.0f, _12 = 0.0f;
    float _21 = 0.0f, _22 = 1.0f;
    float _31 = 0.0f, _32 = 0.0f;

    void MakeIdentity() { *this = Matrix32(); }
    void MakeScaling(float s);
    void MakeRotation(float angle);
    void MakeRotationScale(float scale, float angle);
    void MakeRotationScaleTranslation(float scale, float angle, const Vector2& translation);
    void SetTranslation(const Vector2& translation)
    {
        _31 = translation.x;
        _32 = translation.y;
    }
    void SetFromColumns(float m31, float m32, float m11, float m21, float m12, float m22);

    // Scaling and rotation about the pivot, then the translation.
    Matrix32& SetTransform(const Vector2& pivot, const Vector2& scale, float angle, const Vector2& position);

    // Right-multiplies by a rotation.
    void Rotate(float angle);
    void Scale(const Vector2& factors);
    void Scale(float factor);

    float CalcDeterminant() const { return _11 * _22 - _21 * _12; }

    // This transform followed by `other`.
    Matrix32 Multiply(const Matrix32& other) const;
    static Matrix32 Multiply(const Matrix32& first, const Matrix32& second) { return first.Multiply(second); }

    // A singular matrix is not tested for: the result is not finite.
    Matrix32 CalcInversed() const;

    Vector2 TransformVector(const Vector2& v) const { return { v.x * _11 + v.y * _21 + _31, v.x * _12 + v.y * _22 + _32 }; }
};

} // namespace Zobrel
