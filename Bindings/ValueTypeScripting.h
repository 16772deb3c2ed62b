#pragma once

#include "Bindings/ToluaHelpers.h"
#include "Common/Core/Aabb2.h"
#include "Common/Core/Color.h"
#include "Common/Core/IntVector2.h"
#include "Common/Core/Matrix32.h"
#include "Common/Core/Matrix44.h"
#include "Common/Core/RandomPair.h"
#include "Common/Core/RenderContext.h"
#include "Common/Core/Vector2.h"
#include "Common/Core/Vector3.h"

#include <string>
#include <vector>

struct lua_State;

// The members of the value types that scripts see but the engine's value
// types do not have in that form: what the binding computes itself.

namespace Zobrel {

// The script's list of names.
using StringVector = std::vector<std::string>;

// Vector2
Vector2 MultiplyComponents(const Vector2* self, const Vector2& other);
Vector2 DivideComponents(const Vector2* self, const Vector2& other);
// In double precision.
double CalcLengthPrecisely(const Vector2* self);

// Vector3
double CalcLengthOfVector3(const Vector3* self);

// IntVector2: sums and differences wrap around at 32 bits.
IntVector2 AddWrapping(const IntVector2* self, const IntVector2& other);
IntVector2 SubtractWrapping(const IntVector2* self, const IntVector2& other);
IntVector2 NegateWrapping(const IntVector2* self);

// Aabb2: each extent 0 unless the maximum exceeds the minimum.
float GetWidth(const Aabb2* self);
float GetHeight(const Aabb2* self);
Vector2 GetSize(const Aabb2* self);

// Color channels: reading gives the byte, writing keeps the low 8 bits.
int GetA(const Color* self);
int GetR(const Color* self);
int GetG(const Color* self);
int GetB(const Color* self);
void SetA(Color* self, int value);
void SetR(Color* self, int value);
void SetG(Color* self, int value);
void SetB(Color* self, int value);

// Matrix44's class functions.
Matrix44 MakeScalingMatrix(float scale);
Matrix44 MakeScalingMatrix(const Vector3& scale);
Matrix44 MakeRotationXMatrix(float angle);
Matrix44 MakeRotationYMatrix(float angle);
Matrix44 MakeRotationZMatrix(float angle);
Matrix44 MakeTranslationMatrix(const Vector3& offset);

// StringVector elements by 0-based index; outside 0..size-1 a script error.
std::string GetElement(const StringVector* self, lua_State* L, unsigned index);
// resize, up to a size far beyond any list of names; above it a script error.
void ResizeStringVector(StringVector* self, lua_State* L, unsigned size);
void SetElement(StringVector* self, lua_State* L, unsigned index, const std::string& text);

// The script constructors that differ from the C++ ones.
template <>
struct ScriptConstruction<Vector2> {
    static Vector2* New(float x, float y) { return new Vector2(x, y); }
    static Vector2* New(const Vector2& v) { return new Vector2(v); }
    static Vector2* New(const IntVector2& v) { return new Vector2(static_cast<float>(v.x), static_cast<float>(v.y)); }
};

template <>
struct ScriptConstruction<Aabb2> {
    static Aabb2* New(const Aabb2& box) { return new Aabb2(box); }
    static Aabb2* New(float minX, float minY, float maxX, float maxY);
};

template <>
struct ScriptConstruction<Color> {
    static Color* New(const Color& color) { return new Color(color); }
    // Each channel's low 8 bits.
    static Color* New(int r, int g, int b, int a);
};

template <>
struct ScriptConstruction<Matrix32> {
    static Matrix32* New(const Matrix32& matrix) { return new Matrix32(matrix); }
    // d on the diagonal, 0 elsewhere: no argument makes the zero matrix.
    static Matrix32* New(float d);
};

template <>
struct ScriptConstruction<Matrix44> {
    static Matrix44* New(const Matrix44& matrix) { return new Matrix44(matrix); }
    // d on the first three diagonal places, 1 in the last, 0 elsewhere.
    static Matrix44* New(float d);
};

template <>
struct ScriptConstruction<RandomPair> {
    static RandomPair* New(const RandomPair& pair) { return new RandomPair(pair); }
    static RandomPair* New(float median, float variation) { return new RandomPair { median, variation }; }
};

} // namespace Zobrel
