/*
 * Implements the script-visible members that the engine's value types lack in that form, and the
 * script constructors that the header specialises. IntVector2 arithmetic goes through unsigned
 * 32-bit sums so that results wrap instead of overflowing a signed int. Aabb2 extents clamp to
 * zero. Color setters rewrite one byte of the packed value. The Matrix44 class functions fill a
 * fresh matrix through a lambda. StringVector accessors raise a Lua error before any out-of-range
 * index or oversized resize reaches the vector.
 */
#include "Bindings/ValueTypeScripting.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>

namespace Zobrel {

namespace {

    // Unsigned addition wraps modulo 2^32, where signed overflow is undefined; 2147483647 + 1
    // converts back to -2147483648.
    int WrapAdd(int a, int b) { return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b)); }
    int WrapSubtract(int a, int b)
    {
        return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    }

    // An empty or inverted range gives 0: low 5, high 3 gives 0, not -2.
    float Extent(float low, float high) { return high > low ? high - low : 0.0f; }

    // Clears the byte at shift, then ORs in the low 8 bits of value; shift 16 with value 300
    // (0x12C) stores 0x2C in bits 16..23 and leaves the other channels unchanged.
    void SetChannel(Color* self, int shift, int value)
    {
        const std::uint32_t mask = 0xFFu << shift;
        self->value = (self->value & ~mask) | ((static_cast<std::uint32_t>(value) & 0xFFu) << shift);
    }

    // A matrix filled by one of Matrix44's Make functions.
    template <class Fill>
    Matrix44 Made(Fill fill)
    {
        Matrix44 matrix;
        fill(matrix);
        return matrix;
    }

    // luaL_error does not return, so a caller that passes this check never indexes past the end.
    void CheckIndex(lua_State* L, const StringVector* self, unsigned index)
    {
        // Lua's formatting knows no unsigned numbers.
        if (index >= self->size())
            luaL_error(L, "StringVector index %s out of range (size %s)", std::to_string(index).c_str(),
                std::to_string(self->size()).c_str());
    }

} // namespace

Aabb2* ScriptConstruction<Aabb2>::New(float minX, float minY, float maxX, float maxY)
{
    auto* box = new Aabb2;
    box->mins = { minX, minY };
    box->maxs = { maxX, maxY };
    return box;
}

Color* ScriptConstruction<Color>::New(int r, int g, int b, int a)
{
    auto* color = new Color;
    color->SetRGBA(r, g, b, a);
    return color;
}

Matrix32* ScriptConstruction<Matrix32>::New(float d)
{
    auto* matrix = new Matrix32;
    // Only _11 and _22 are set; every other element keeps what default construction gave it.
    matrix->_11 = matrix->_22 = d;
    return matrix;
}

Matrix44* ScriptConstruction<Matrix44>::New(float d)
{
    auto* matrix = new Matrix44;
    matrix->_11 = matrix->_22 = matrix->_33 = d;
    return matrix;
}

Vector2 MultiplyComponents(const Vector2* self, const Vector2& other) { return { self->x * other.x, self->y * other.y }; }

Vector2 DivideComponents(const Vector2* self, const Vector2& other) { return { self->x / other.x, self->y / other.y }; }

// Squaring in double avoids float overflow: x = 3e20 squared is about 9e40, beyond float's range
// but exact enough in double.
double CalcLengthPrecisely(const Vector2* self)
{
    const double x = self->x;
    const double y = self->y;
    return std::sqrt(x * x + y * y);
}

double CalcLengthOfVector3(const Vector3* self) { return std::sqrt(self->CalcLengthSquared()); }

IntVector2 AddWrapping(const IntVector2* self, const IntVector2& other)
{
    return { WrapAdd(self->x, other.x), WrapAdd(self->y, other.y) };
}

IntVector2 SubtractWrapping(const IntVector2* self, const IntVector2& other)
{
    return { WrapSubtract(self->x, other.x), WrapSubtract(self->y, other.y) };
}

// Subtracting from 0 wraps as well, so -2147483648 negates to itself instead of overflowing.
IntVector2 NegateWrapping(const IntVector2* self) { return { WrapSubtract(0, self->x), WrapSubtract(0, self->y) }; }

float GetWidth(const Aabb2* self) { return Extent(self->mins.x, self->maxs.x); }

float GetHeight(const Aabb2* self) { return Extent(self->mins.y, self->maxs.y); }

Vector2 GetSize(const Aabb2* self) { return { GetWidth(self), GetHeight(self) }; }

int GetA(const Color* self) { return self->GetA(); }
int GetR(const Color* self) { return self->GetR(); }
int GetG(const Color* self) { return self->GetG(); }
int GetB(const Color* self) { return self->GetB(); }
// Alpha sits in the top byte (shift 24), then red, green and blue down to shift 0.
void SetA(Color* self, int value) { SetChannel(self, 24, value); }
void SetR(Color* self, int value) { SetChannel(self, 16, value); }
void SetG(Color* self, int value) { SetChannel(self, 8, value); }
void SetB(Color* self, int value) { SetChannel(self, 0, value); }

Matrix44 MakeScalingMatrix(float scale)
{
    return Made([scale](Matrix44& matrix) { matrix.MakeScaling(scale); });
}

Matrix44 MakeScalingMatrix(const Vector3& scale)
{
    return Made([&scale](Matrix44& matrix) { matrix.MakeScaling(scale); });
}

Matrix44 MakeRotationXMatrix(float angle)
{
    return Made([angle](Matrix44& matrix) { matrix.MakeRotationX(angle); });
}

Matrix44 MakeRotationYMatrix(float angle)
{
    return Made([angle](Matrix44& matrix) { matrix.MakeRotationY(angle); });
}

Matrix44 MakeRotationZMatrix(float angle)
{
    return Made([angle](Matrix44& matrix) { matrix.MakeRotationZ(angle); });
}

Matrix44 MakeTranslationMatrix(const Vector3& offset)
{
    return Made([&offset](Matrix44& matrix) { matrix.MakeTranslation(offset.x, offset.y, offset.z); });
}

void ResizeStringVector(StringVector* self, lua_State* L, unsigned size)
{
    // A negative size reads as a huge one, whose allocation fails with an
    // exception Lua cannot report.
    constexpr unsigned MaxSize = 1u << 22;
    // A script's -1 arrives as 4294967295, which is above 4194304 and so is reported as a script
    // error instead of being passed to resize.
    if (size > MaxSize)
        luaL_error(L, "StringVector size %s is more than a list holds (%s)", std::to_string(size).c_str(),
            std::to_string(MaxSize).c_str());
    self->resize(size);
}

std::string GetElement(const StringVector* self, lua_State* L, unsigned index)
{
    // The check comes first because operator[] does no bounds checking.
    CheckIndex(L, self, index);
    return (*self)[index];
}

void SetElement(StringVector* self, lua_State* L, unsigned index, const std::string& text)
{
    CheckIndex(L, self, index);
    (*self)[index] = text;
}

} // namespace Zobrel
