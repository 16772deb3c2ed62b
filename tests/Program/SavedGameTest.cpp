#include "PlayingGame.h"
#include "ProgramTestFixture.h"

#include "tests/Common/Storage/StorageFixture.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace {

using testing::HasSubstr;
using testing::Optional;
using VandrilTest::ProgramTest;

// A sanitized program on a loaded machine may take a while to start and end.
constexpr std::chrono::milliseconds RUN_TIMEOUT { 90'000 };
using VandrilTest::ReadWholeFile;

const char* const SavingScript = R"(
local hero = Zobrel.Actor:new()
hero.name = 'Ann'
Print('saved: ' .. Zobrel.SaveApplicationData(hero))
Zobrel.Application:GetInstance():Terminate()
)";

const char* const ReadingScript = R"(
local ok, saved = pcall(Zobrel.ReadApplicationData)
Print('read: ' .. tostring(ok) .. ', ' .. (saved and saved.name or 'nothing'))
Zobrel.Application:GetInstance():Terminate()
)";

class SavedGameTest : public ProgramTest {
protected:
    std::string ProfilePath()
    {
        return Program().HomePath() + "/.local/share/Company name/Vandril/Profile_1.00.dat";
    }

    // Runs `script` as the game and answers what it printed.
    std::string Run(const char* script)
    {
        Program().WriteGameFile("Main.lua", script);
        Program().Start();
        EXPECT_THAT(Program().WaitForExit(RUN_TIMEOUT), Optional(0));
        return Program().Output();
    }

    // The saved text of the profile, which holds it after an 8-byte header.
    std::string SavedText() { return ReadWholeFile(ProfilePath()).substr(8); }
};

// A saved game that this release cannot read, damaged or not, must not
// lock the player out: the game starts, reads no data, the debug output says
// why, and the file stays as it is until the game saves again.
TEST_F(SavedGameTest, AnUnreadableSavedGameReadsAsNothingAndStaysUntilTheNextSave)
{
    EXPECT_THAT(Run(SavingScript), HasSubstr("saved: 0"));
    const std::string saved = SavedText();
    ASSERT_THAT(saved, HasSubstr("\"Zobrel::Actor\" {"));
    EXPECT_THAT(Run(ReadingScript), HasSubstr("read: true, Ann"));

    struct Damage {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const std::string whole = VandrilTest::ProfileFileBytes(saved);
    std::string renamedClass = saved;
    renamedClass.replace(renamedClass.find("Zobrel::Actor"), 13, "Zobrel::Hero");
    std::string removedProperty = saved;
    removedProperty.insert(removedProperty.find('\n') + 1, "\tWings 2\r\n");
    std::string damagedText = saved;
    damagedText.replace(damagedText.find('{'), 1, "[");
    std::string changedByte = whole;
    changedByte[whole.size() / 2] ^= 0x20;
    const Damage damages[] = {
        { "a renamed class", VandrilTest::ProfileFileBytes(renamedClass), "Unregistered class: Zobrel::Hero" },
        { "a removed property", VandrilTest::ProfileFileBytes(removedProperty), "Wings" },
        { "damaged text", VandrilTest::ProfileFileBytes(damagedText), "Syntax error on line 1" },
        { "a file cut short", whole.substr(0, whole.size() - 5), "the file is cut short" },
        { "a file cut within its header", whole.substr(0, 6), "the file is cut short" },
        { "one byte changed", changedByte, "the checksum does not match the data" },
        { "more after the data", whole + "more", "the file holds more than its data" },
        { "an emptied file", "", "the file is empty" },
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::ofstream(ProfilePath(), std::ios::binary | std::ios::trunc) << damage.bytes;
        const std::string output = Run(ReadingScript);
        EXPECT_THAT(output, HasSubstr("read: true, nothing"));
        EXPECT_THAT(output, HasSubstr("Application data \"" + ProfilePath() + "\" not read: "));
        EXPECT_THAT(output, HasSubstr(damage.reason));
        EXPECT_EQ(ReadWholeFile(ProfilePath()), damage.bytes);
    }

    EXPECT_THAT(Run(SavingScript), HasSubstr("saved: 0"));
    EXPECT_THAT(Run(ReadingScript), HasSubstr("read: true, Ann"));
}

// Every name the system allows saves, whatever the file beside it needs;
// a save the system refuses ends the game with the system's reason.
TEST_F(SavedGameTest, LongLegalNamesSaveAndARefusedSaveNamesTheCause)
{
    const std::string longName(240, 'n');
    const std::string version(235, '9');
    EXPECT_THAT(Run(("Zobrel.SaveStringToFile('" + longName + "', 'long name')\n"
                     "Zobrel.VarManager:GetInstance():SetString('ProductVersion', '" + version + "')\n"
                     + SavingScript).c_str()),
        HasSubstr("saved: 0"));
    EXPECT_EQ(ReadWholeFile(Program().GamePath(longName)), "long name");
    EXPECT_THAT(ReadWholeFile(std::filesystem::path(ProfilePath()).replace_filename("Profile_" + version + ".dat")),
        HasSubstr("Ann"));

    // A disk with room for no more than 1 KiB per file.
    Program().SetResourceLimit(RLIMIT_FSIZE, 1024);
    Program().SetIgnoredSignals({ SIGXFSZ });
    Program().WriteGameFile("Main.lua", "Zobrel.SaveStringToFile('Big.txt', string.rep('x', 4096))\n");
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(RUN_TIMEOUT), Optional(1));
    EXPECT_THAT(Program().Output(), HasSubstr("(\"Big.txt\"). Unknown system error (File too large)"));
}

// A script class whose objects the profile names; its CreateInstance runs
// `creation` while the profile is read.
std::string ScriptClassGame(const std::string& creation, const std::string& rest)
{
    return "local registry = Zobrel.ClassRegistry:GetInstance()\n"
           "thing = Zobrel.Lua__ClassInfo:new('Game::Thing', registry:FindClass('Zobrel::Object'))\n"
           "thing:tolua__set_instance({ CreateInstance = function() "
        + creation + " end })\n" + rest;
}

// What a script does while the engine reads a profile stays the script's:
// its error reaches the script that asked for the data, and a fatal error
// it causes ends the game with its text, protected call or not.
TEST_F(SavedGameTest, WhatAScriptClassDoesWhileAProfileIsReadStaysTheScripts)
{
    std::filesystem::create_directories(std::filesystem::path(ProfilePath()).parent_path());
    std::ofstream(ProfilePath(), std::ios::binary | std::ios::trunc)
        << VandrilTest::ProfileFileBytes("\"Game::Thing\" {\r\n}\r\n");
    const std::string frames = VandrilTest::PlayingGame(R"(
local kept = 'kept'
Play(function(updates)
    if updates == 2 then
        local ok, message = pcall(Zobrel.ReadApplicationData)
        Print('protected: ' .. tostring(ok) .. ' ' .. tostring(message) .. ' ' .. kept)
    elseif updates == 4 then
        Zobrel.ReadApplicationData()
    end
end)
)");
    Program().WriteGameFile("Main.lua", ScriptClassGame("error('no thing')", frames));
    Program().Start();
    EXPECT_THAT(Program().WaitForExit(RUN_TIMEOUT), Optional(1));
    EXPECT_THAT(Program().Output(), HasSubstr("protected: false Main.lua:3: no thing kept"));
    EXPECT_THAT(Program().Output(), HasSubstr("unprotected error in call to Lua API (Main.lua:3: no thing)"));

    const char* const missingFile = "Failed to create file stream (\"missing\")";
    for (const char* creation : { "Zobrel.LoadFileToString('missing')",
             "local ok = pcall(Zobrel.LoadFileToString, 'missing'); return Zobrel.Object:new()" }) {
        SCOPED_TRACE(creation);
        Program().WriteGameFile("Main.lua",
            ScriptClassGame(creation,
                "local before = 'kept'\nlocal ok, saved = pcall(Zobrel.ReadApplicationData)\n"
                "Print('went on: ' .. tostring(ok) .. ' ' .. before)\n"
                "Zobrel.Application:GetInstance():Terminate()\n"));
        Program().Start();
        EXPECT_THAT(Program().WaitForExit(RUN_TIMEOUT), Optional(1));
        EXPECT_THAT(Program().Output(), HasSubstr(missingFile));
        EXPECT_THAT(Program().Output(), testing::Not(HasSubstr("went on")));
    }
}

} // namespace
