/*
 * Checks how script code sees the engine's value types under Z: vectors, integer vectors, boxes,
 * colours, matrices, random pairs and string lists. ExpectValues takes pairs of a script
 * expression and the text it should print as. Check runs statements whose globals later Eval calls
 * read back, and ErrorOf gives the error text a statement raises. Globals set by Check stay
 * visible to the calls after it in the same test, so each test's statements must run in the order
 * written.
 */
#include "tests/Bindings/BindingFixture.h"

namespace BindingsTest {
namespace {

class ValueTypesTest : public BindingTest {};


TEST_F(ValueTypesTest, Vectors)
{
    // The two Vector2 equality rows bracket the comparison tolerance: a difference of 0.0005 per
    // component still compares equal, but 0.001 does not. Division by zero follows float rules, so
    // 1/0 prints as inf rather than raising.
    ExpectValues({
        { "Z.Vector2().x", "0" },
        { "(Z.Vector2(1, 2) + Z.Vector2(10, 20)).y", "22" },
        { "(Z.Vector2(1, 2) - Z.Vector2(10, 20)).x", "-9" },
        { "(Z.Vector2(1, 2) * 3).y", "6" },
        { "(Z.Vector2(2, 3) * Z.Vector2(4, 5)).y", "15" },
        { "(Z.Vector2(1, 3) / 2).y", "1.5" },
        { "(Z.Vector2(8, 9) / Z.Vector2(2, 3)).y", "3" },
        { "(Z.Vector2(1, 0) / 0).x", "inf" },
        { "Z.Vector2(1, 2) == Z.Vector2(1.0005, 2.0005)", "true" },
        { "Z.Vector2(1, 2) == Z.Vector2(1.001, 2)", "false" },
        { "Z.Vector2(3, 4):CalcLength()", "5" },
        { "Z.Vector2(Z.IntVector2(3, -4)).y", "-4" },
        // The unary form is what ".sub" runs with anything but a Vector2.
        { "Z.Vector2['.sub'](Z.Vector2(1, -2)).y", "2" },
        { "Z.Vector2['.sub'](Z.Vector2(1, -2), 5).x", "-1" },
        { "Z.Vector3(1, 2, 3).z", "3" },
        { "(Z.Vector3(1, 2, 3) * Z.Vector3(2, 2, 2)).z", "6" },
        { "(Z.Vector3(1, 2, 3) / 2).z", "1.5" },
        { "Z.Vector3(1, 2, 2):CalcLength()", "3" },
        { "Z.Vector3(1, 2, 2):CalcLengthSquared()", "9" },
        { "Z.Vector3(1, 2, 3) == Z.Vector3(1.0005, 2, 3)", "true" },
        { "Z.Vector3['.sub'](Z.Vector3(1, 2, 3)).z", "-3" },
    });

    // Normalize changes v in place and returns the squared length it had before: for (3, 4) that
    // is 9 + 16 = 25, and v becomes (0.6, 0.8).
    Check("v = Z.Vector2(3, 4); before = v:Normalize()");
    EXPECT_EQ(Eval("before"), "25");
    // The tolerances cover float rounding in the printed components.
    EXPECT_NEAR(std::stod(Eval("v.x")), 0.6, 0.002);
    EXPECT_NEAR(std::stod(Eval("v.y")), 0.8, 0.002);
    // A zero vector stays at zero, and Normalize returns 0 with no NaN in its components.
    Check("zero = Z.Vector2(); before = zero:Normalize()");
    EXPECT_EQ(Eval("before .. ',' .. zero.x"), "0,0");
}

TEST_F(ValueTypesTest, IntegerVectorsWrap)
{
    // Conversion from Vector2 truncates toward zero and wraps to 16 bits: 40000 - 65536 = -25536,
    // and -1.9 becomes -1. Integer addition and negation wrap in 32 bits, so INT_MAX + 1 gives
    // INT_MIN and negating INT_MIN leaves it unchanged.
    ExpectValues({
        { "Z.IntVector2(Z.Vector2(40000, -1.9)).x", "-25536" },
        { "Z.IntVector2(Z.Vector2(40000, -1.9)).y", "-1" },
        { "(Z.IntVector2(2147483647, 0) + Z.IntVector2(1, 0)).x", "-2147483648" },
        { "(Z.IntVector2(5, 6) - Z.IntVector2(1, 1)).y", "5" },
        { "Z.IntVector2['.sub'](Z.IntVector2(-2147483648, 3)).x", "-2147483648" },
        { "Z.IntVector2(1, 2) == Z.IntVector2(1, 2)", "true" },
    });
}

TEST_F(ValueTypesTest, BoxesAndColours)
{
    // An Aabb2 with mins above maxs reports a width of 0 and counts as empty, while the default
    // box does not. Color components wrap modulo 256 on construction (300 gives 44, -1 gives 255),
    // and alpha defaults to 255. Colour products scale by 255, so 255 * 128 / 255 = 128. Scaling
    // by a number saturates instead: 200 * 2 clamps to 255 rather than wrapping to 144.
    ExpectValues({
        { "Z.Aabb2(1, 2, 4, 8).width", "3" },
        { "Z.Aabb2(1, 2, 4, 8).size.y", "6" },
        { "Z.Aabb2(4, 2, 1, 8).width", "0" },
        { "Z.Aabb2(4, 2, 1, 8):IsEmpty()", "true" },
        { "Z.Aabb2():IsEmpty()", "false" },
        { "Z.Color(1, 2, 3).a", "255" },
        { "Z.Color(300, -1, 3).r", "44" },
        { "Z.Color(300, -1, 3).g", "255" },
        { "(Z.Color(255, 128, 0, 255) * Z.Color(128, 255, 255, 255)).r", "128" },
        { "(Z.Color(100, 200, 0, 255) * 2).g", "255" },
        { "Z.Color(1, 2, 3) == Z.Color(1, 2, 3, 255)", "true" },
    });

    // The first IncludePoint on the inverted box replaces it with the point (1, 2) rather than
    // taking minimums against (5, 5). The second point then grows maxs to (3, 7).
    Check("box = Z.Aabb2(5, 5, 4, 4); box:IncludePoint(1, 2); box:IncludePoint(Z.Vector2(3, 7))");
    EXPECT_EQ(Eval("box.mins.x .. ',' .. box.mins.y .. ',' .. box.maxs.x .. ',' .. box.maxs.y"), "1,2,3,7");
    // Field writes follow the constructor's rules: 300 wraps to 44, -1 to 255, and 7.9 truncates
    // to 7.
    Check("c = Z.Color(1, 2, 3); c.r = 300; c.a = -1; c.b = 7.9");
    EXPECT_EQ(Eval("c.r .. ',' .. c.g .. ',' .. c.b .. ',' .. c.a"), "44,2,7,255");
}

TEST_F(ValueTypesTest, Matrices)
{
    // The one-number constructors put that number on the diagonal. That is why scaling by 2
    // doubles the y of (1, 5) to 10 and why the inverse has an _11 of 0.5. TransformDirection
    // leaves out the translation that TransformVector adds: 1 + 3 = 4 versus 1.
    ExpectValues({
        { "Z.Matrix32()._11", "0" },
        { "Z.Matrix32(2)._22", "2" },
        { "Z.Matrix44()._44", "1" },
        { "Z.Matrix44()._11", "0" },
        { "Z.Matrix44(3)._33", "3" },
        { "Z.Matrix32(2):TransformVector(Z.Vector2(1, 5)).y", "10" },
        { "(Z.Matrix32(2) * Z.Matrix32(3))._11", "6" },
        { "Z.Matrix32(2):CalcInversed()._11", "0.5" },
        { "Z.Matrix44:MakeTranslation(Z.Vector3(1, 2, 3)):TransformVector(Z.Vector3(1, 1, 1)).z", "4" },
        { "Z.Matrix44:MakeTranslation(Z.Vector3(1, 2, 3)):TransformDirection(Z.Vector3(1, 1, 1)).z", "1" },
        { "(Z.Matrix44:MakeScaling(2) * Z.Vector3(1, 2, 3)).z", "6" },
        { "Z.Matrix44:MakeScaling(Z.Vector3(1, 2, 3))._22", "2" },
        { "(Z.Matrix44:MakeScaling(2) * Z.Matrix44:MakeScaling(3))._11", "6" },
        { "Z.Matrix44:MakeScaling()._11", "0" },
    });

    // SetTransform writes into m and returns that same object, so rawequal holds. With unit scale
    // and zero rotation, the last argument lands in _31 and _32 and _11 is 1.
    Check("m = Z.Matrix32(); same = m:SetTransform(Z.Vector2(), Z.Vector2(1, 1), 0, Z.Vector2(5, 6))");
    EXPECT_EQ(Eval("rawequal(m, same)"), "true");
    EXPECT_EQ(Eval("m._31 .. ',' .. m._32 .. ',' .. m._11"), "5,6,1");
}

TEST_F(ValueTypesTest, ContextsPairsAndStringLists)
{
    // RandomPair takes median then variation, and variation is writable from script.
    Check("pair = Z.RandomPair(3, 0.5); pair.variation = 2");
    EXPECT_EQ(Eval("pair.median .. ',' .. pair.variation"), "3,2");

    // StringVector indexes from 0, and resize pads with empty strings, so nothing prints between
    // the brackets.
    Check("list = Z.StringVector(); list:resize(3)");
    EXPECT_EQ(Eval("list:size() .. '[' .. list[0] .. list[2] .. ']'"), "3[]");
    // Shrinking to 2 drops both the pushed 'd' and the padded third entry, keeping 'b' at index 1.
    Check("list[1] = 'b'; list:push_back('d'); list:resize(2)");
    EXPECT_EQ(Eval("list:size() .. list[1]"), "2b");
    // Writes and reads past the end both raise a message carrying the index and the current size
    // instead of growing the list.
    EXPECT_EQ(ErrorOf("list[2] = 'x'"), "StringVector index 2 out of range (size 2)");
    EXPECT_EQ(ErrorOf("return list[5]"), "StringVector index 5 out of range (size 2)");
}

} // namespace
} // namespace BindingsTest
