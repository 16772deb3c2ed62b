#include "tests/Bindings/BindingFixture.h"

namespace BindingsTest {
namespace {

class ClassTablesTest : public BindingTest {};

TEST_F(ClassTablesTest, HelpersAddedToAClassTableReachItsInstancesAndDerivedOnes)
{
    Check("function Z.Actor:Describe() return 'actor ' .. self.name end"
          "; Z.Image.Kind = function() return 'image' end"
          "; function Z.Object:Root() return 'root' end"
          "; function Z.Vector2:Twice() return self * 2 end"
          "; i = Z.Image(); i.name = 'logo'");
    ExpectValues({
        { "type(rawget(Z.Actor, 'Describe'))", "function" },
        { "i:Describe()", "actor logo" },
        { "Z.Text():Describe()", "actor " },
        { "i:Kind()", "image" },
        { "i:Root()", "root" },
        { "Z.Vector2(1, 2):Twice().y", "4" }, // values kept in their own userdata too
        { "Z.Actor().Kind", "nil" }, // a base does not see a derived class's helper
    });
    // Replacing a helper replaces it for every instance.
    Check("function Z.Actor:Describe() return 'changed' end");
    EXPECT_EQ(Eval("i:Describe()"), "changed");
}

TEST_F(ClassTablesTest, FieldNamesOfAClassTableStillGoToTheirSetters)
{
    // A field's setter, called on the class table, refuses it as self: the
    // name is not stored where it would hide the field from every instance.
    EXPECT_EQ(ErrorOf("Z.Image.name = 'x'"), "invalid 'self' to 'name' (Zobrel::Actor expected, got table)");
    Check("i = Z.Image(); i.name = 'kept'");
    ExpectValues({ { "rawget(Z.Image, 'name')", "nil" }, { "i.name", "kept" } });
}

} // namespace
} // namespace BindingsTest
