/*
 * Exercises the singleton `FileAttributes`, which collects ".attributes" records from the mounted
 * bundles and answers typed queries with caller defaults. Records pair a quoted name with a key
 * and a quoted value. A "*" name covers a whole folder, and the most specific matching record
 * wins. `Load` mounts the game folder and then calls `LoadAll`, so every file must be written
 * before `Load` runs.
 */
#include "Common/Storage/FileAttributes.h"
#include "Common/Storage/PackedBundle.h"
#include "tests/Common/Storage/StorageFixture.h"

#include <string>

namespace Zobrel {
namespace {

class FileAttributesTest : public VandrilTest::StorageTest {
protected:
    FileAttributes& Load()
    {
        bundles->MountDirectory(At("game"));
        // The instance is shared across calls, so `LoadAll` rebuilds it from whatever is mounted
        // at that moment.
        FileAttributes* attributes = FileAttributes::GetInstance();
        attributes->LoadAll();
        return *attributes;
    }
};

TEST_F(FileAttributesTest, TheMostSpecificRecordWins)
{
    dir.WriteFile("game/ui/.attributes",
        "# folder defaults\n'*' MipMaps 'true'\n'cursor.png' PixelAccess 'TRUE' \"icons\" mipmaps \"false\"");
    dir.WriteFile("game/ui/cursor.png", "");
    dir.WriteFile("game/ui/icons/i.png", "");
    dir.WriteFile("game/ui/icons/.attributes", "'i.png' MipMaps 'yes' 'gone.png' Gone 'true'");
    dir.WriteFile("game/uix/x.png", "");
    dir.WriteFile("game/.attributes", "'*' Root 'r' 'ui' Empty ''");
    dir.WriteFile("game/Ärger/.attributes", "'*' Folded 'true'");
    FileAttributes& attributes = Load();

    // other.png has no record of its own and inherits the folder's "*" value.
    EXPECT_TRUE(attributes.GetBool("ui/other.png", "MipMaps", false));
    EXPECT_TRUE(attributes.GetBool("UI/Cursor.dds", "PixelAccess", false)) << "extension and case do not count";
    // Keys ignore case, and the "ui/cursor" record also covers "cursorx.png", because names are
    // matched as prefixes.
    EXPECT_TRUE(attributes.GetBool("ui/cursorx.png", "pixelaccess", false));
    EXPECT_TRUE(attributes.GetBool("äRGER/x.png", "Folded", false)) << "nor the case of letters beyond ASCII";
    // The "icons" record in ui's file is more specific than ui's "*", so its "false" wins.
    EXPECT_FALSE(attributes.GetBool("ui/icons/a.png", "MipMaps", true));
    // The value "yes" is not "true", so `GetBool` returns false despite the default of true.
    EXPECT_FALSE(attributes.GetBool("ui/icons/i.png", "MipMaps", true)) << "only \"true\" is true";
    // gone.png does not exist, so its record never takes effect and the default comes back.
    EXPECT_EQ(attributes.Get("ui/icons/gone.png", "Gone", "-"), "-") << "a record naming nothing is dropped";
    // "ui" followed by "*" is a bare prefix, so it also matches "uix/x.png".
    EXPECT_TRUE(attributes.GetBool("uix/x.png", "MipMaps", false)) << "the \"*\" prefix has no separator";
    EXPECT_FALSE(attributes.GetBool("other/x.png", "MipMaps", false));
    EXPECT_EQ(attributes.Get("anything/at/all", "Root", "-"), "r");
    // ui's `Empty` value is "", which counts as absent, so the default true is returned.
    EXPECT_TRUE(attributes.GetBool("ui/x", "Empty", true)) << "an empty value acts like none";
    EXPECT_EQ(attributes.Get("ui/x", "Unknown", "fallback"), "fallback");
}

TEST_F(FileAttributesTest, NumbersParseOrFallBack)
{
    dir.WriteFile("game/.attributes", "'*' Scale '1.5' '*' Count '12' '*' Bad 'x'");
    FileAttributes& attributes = Load();
    // Values are stored as text and parsed on request. Unparsable "x" and the missing `None` both
    // fall back to the defaults.
    EXPECT_EQ(attributes.GetFloat("a", "Scale", 0), 1.5f);
    EXPECT_EQ(attributes.GetInt("a", "Count", 0), 12);
    EXPECT_EQ(attributes.GetInt("a", "Bad", 7), 7);
    EXPECT_EQ(attributes.GetFloat("a", "None", 2.5f), 2.5f);
}

TEST_F(FileAttributesTest, OnlyTheLastMountedCopyIsRead)
{
    {
        // The block closes the package before it is mounted.
        auto package = PackedBundle::Open(At("Contents.dat"), OPEN_CREATE_ALWAYS);
        package->CreateDirectory("ui", false);
        FileHandle* handle = package->OpenFile("ui/.attributes", OPEN_CREATE_ALWAYS);
        std::string text = "'*' Packed 'true'";
        package->WriteFile(handle, text.data(), static_cast<int>(text.size()));
        package->CloseFile(handle);
    }
    bundles->MountPackage(At("Contents.dat"), OPEN_READ);
    dir.WriteFile("game/ui/.attributes", "'*' Loose 'true'");
    FileAttributes& attributes = Load();
    // The loose folder is mounted by `Load` after the package, and only its ui/.attributes is
    // read. The packed `Packed` key is ignored.
    EXPECT_TRUE(attributes.GetBool("ui/a.png", "Loose", false));
    EXPECT_FALSE(attributes.GetBool("ui/a.png", "Packed", false));
}

using FileAttributesDeathTest = FileAttributesTest;

TEST_F(FileAttributesDeathTest, MalformedFilesAreFatal)
{
    dir.WriteFile("game/.attributes", "'*' MipMaps\n'unterminated");
    // A record left without its value, plus an unterminated quote, exits with code 1 and a
    // line-numbered syntax message.
    EXPECT_EXIT(Load(), testing::ExitedWithCode(1), "Syntax error on line");
}

} // namespace
} // namespace Zobrel
