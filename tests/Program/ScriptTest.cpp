#include "ProgramTestFixture.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/Storage/FileOpenFlags.h"
#include "Common/Storage/PackedBundle.h"
#include "Platforms/wxWidgets/FileSystem.h"

#include <map>

namespace {

using testing::HasSubstr;
using testing::Optional;
using VandrilTest::ProgramTest;

struct ScriptFailure {
    const char* script;
    const char* message;
};

TEST_F(ProgramTest, AMainScriptThatFailsToLoadOrRunIsFatal)
{
    for (const ScriptFailure& failure : {
             ScriptFailure { "local = 1", "Failed to load script: Main.lua:1:" },
             ScriptFailure { "Print('started')\nerror('stopped here')", "Failed to run script: Main.lua:2: stopped here" },
         }) {
        Program().WriteGameFile("Main.lua", failure.script);
        Program().Start();
        EXPECT_THAT(Program().WaitForExit(), Optional(1)) << failure.script;
        EXPECT_THAT(Program().Output(), HasSubstr(failure.message));
    }
}

// Writes a packed bundle with the engine's own bundle code.
void WritePackedBundle(const std::string& path, const std::map<std::string, std::string>& files)
{
    using FileSystemHolder = Zobrel::SubSystemSingleton<Zobrel::FileSystem, Zobrel::wxWidgets::FileSystem>;
    FileSystemHolder::Create();
    {
        auto bundle = Zobrel::PackedBundle::Open(path, Zobrel::OPEN_CREATE_ALWAYS);
        ASSERT_NE(nullptr, bundle);
        for (const auto& [name, bytes] : files) {
            Zobrel::FileHandle* handle = bundle->OpenFile(name, Zobrel::OPEN_CREATE_ALWAYS);
            ASSERT_NE(nullptr, handle);
            ASSERT_EQ(int(bytes.size()), bundle->WriteFile(handle, bytes.data(), int(bytes.size())));
            bundle->CloseFile(handle);
        }
    }
    FileSystemHolder::Destroy();
}

std::string PrintingModule(const std::string& text)
{
    return "Print('" + text + "')\n";
}

TEST_F(ProgramTest, LooseFilesWinOverThePatchWhichWinsOverTheContents)
{
    Program().WriteGameFile("Main.lua", "require 'Contents'\nrequire 'Patched'\nrequire 'Loose'\n");
    WritePackedBundle(Program().GamePath("Contents.dat"), {
                                                              { "Contents.lua", PrintingModule("Contents from contents") },
                                                              { "Patched.lua", PrintingModule("Patched from contents") },
                                                              { "Loose.lua", PrintingModule("Loose from contents") },
                                                          });
    WritePackedBundle(Program().GamePath("Patch.dat"), {
                                                           { "Patched.lua", PrintingModule("Patched from patch") },
                                                           { "Loose.lua", PrintingModule("Loose from patch") },
                                                       });
    Program().WriteGameFile("Loose.lua", PrintingModule("Loose from folder"));

    Program().Start();
    ASSERT_TRUE(Program().WaitForOutput("Lua script finished."));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("Contents from contents"));
    EXPECT_THAT(output, HasSubstr("Patched from patch"));
    EXPECT_THAT(output, HasSubstr("Loose from folder"));
    EXPECT_THAT(output, testing::Not(HasSubstr("Loose from patch")));
}

// The usual module idiom, from a library folder a script puts in front of
// the search path, inside the game's packed bundle.
TEST_F(ProgramTest, ModulesInAPackedBundleSeeTheGlobalsThroughPackageSeeall)
{
    Program().WriteGameFile("Main.lua", R"(
package.path = 'lib/?.lua;' .. package.path
local geometry = require 'geometry'
Print('area ' .. geometry.Area(3, 4) .. ', loaded ' .. tostring(package.loaded.geometry == geometry))
Zobrel.Application:GetInstance():Terminate()
)");
    WritePackedBundle(Program().GamePath("Contents.dat"),
        { { "lib/geometry.lua", "module(..., package.seeall)\n"
                                "function Area(w, h)\n"
                                "    return math.floor(w * h)\n"
                                "end\n" } });
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("area 12, loaded true"));
}

} // namespace
