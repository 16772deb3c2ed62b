/*
 * Tests the VarManager's built-in defaults, the lookup of names regardless of case, and how values
 * stored as one type read back as another: converted forms are recomputed after each set, and text
 * that is not a number ends the process.
 */
#include "Common/Storage/VarManager.h"

#include <gtest/gtest.h>

namespace Zobrel {
namespace {

TEST(VarManagerTest, StartsWithTheEngineDefaults)
{
    VarManager vars;
    EXPECT_EQ(vars.GetAsString("ProductName"), "Vandril");
    EXPECT_EQ(vars.GetAsString("CompanyName"), "Company name");
    EXPECT_EQ(vars.GetAsString("productversion"), "1.00");
    EXPECT_EQ(vars.GetAsInteger("RenderWidth"), 800);
    EXPECT_EQ(vars.GetAsInteger("RenderHeight"), 600);
    EXPECT_EQ(vars.GetDataType("Fullscreen"), VAR_TYPE_INTEGER);
    // A name with no value reads as 0, "" or 0.0 and keeps type VAR_TYPE_NODATA. Reading it does
    // not store anything.
    EXPECT_EQ(vars.GetAsInteger("RenderFullscreen"), 0);
    EXPECT_EQ(vars.GetDataType("RenderFullscreen"), VAR_TYPE_NODATA);
    EXPECT_EQ(vars.GetAsString("RenderFullscreen"), "");
    EXPECT_EQ(vars.GetAsFloat("RenderFullscreen"), 0.0f);
    EXPECT_EQ(vars.GetDataType("RenderFullscreen"), VAR_TYPE_NODATA) << "reading creates nothing";
}

TEST(VarManagerTest, ValuesConvertOnDemand)
{
    VarManager vars;
    vars.SetString("renderwidth", "1024");
    EXPECT_EQ(vars.GetAsInteger("RenderWidth"), 1024);
    // Reading as an integer leaves the stored type a string.
    EXPECT_EQ(vars.GetDataType("RENDERWIDTH"), VAR_TYPE_STRING);
    EXPECT_EQ(vars.GetAsFloat("RenderWidth"), 1024.0f);

    vars.SetFloat("X", 2.5f);
    // The results fit rounding half upward: 2.5 gives 3 and -2.5 gives -2, where rounding away
    // from zero would give -3.
    EXPECT_EQ(vars.GetAsInteger("X"), 3);
    // Floats turn into text in six-decimal fixed form.
    EXPECT_EQ(vars.GetAsString("x"), "2.500000");
    vars.SetFloat("X", -2.5f);
    EXPECT_EQ(vars.GetAsInteger("X"), -2);
    EXPECT_EQ(vars.GetAsString("X"), "-2.500000") << "a new value drops the cached forms";

    vars.SetInteger("X", 7);
    EXPECT_EQ(vars.GetAsFloat("X"), 7.0f);
    EXPECT_EQ(vars.GetAsString("X"), "7");
    EXPECT_EQ(vars.GetDataType("X"), VAR_TYPE_INTEGER);
}

TEST(VarManagerDeathTest, TextThatIsNoNumberIsFatal)
{
    VarManager vars;
    vars.SetString("Name", "abc");
    EXPECT_EXIT(vars.GetAsInteger("Name"), testing::ExitedWithCode(1), "Failed to convert \"abc\" to integer");
    EXPECT_EXIT(vars.GetAsFloat("Name"), testing::ExitedWithCode(1), "Failed to convert \"abc\" to float");
}

} // namespace
} // namespace Zobrel
