/*
 * Checks the free functions that scripts reach in the Z table: math and vector helpers, seeded
 * random draws, text and path helpers that return their arguments after the result, localization,
 * depth-limited object writing, and the fixed answers of other platforms' services. Each test
 * evaluates Lua expressions through the fixture and compares the printed results or error texts.
 * Tests that install shared state remove it before they return, so later tests start without it.
 * That state includes a dictionary, the service singletons, and a scripted class with its objects.
 */
#include "tests/Bindings/BindingFixture.h"

#include "Common/Actors/ActorServices.h"
#include "Common/App/PlayHaven.h"
#include "Common/App/Steam.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Storage/Localization.h"

#include <gmock/gmock.h>

namespace BindingsTest {
namespace {

using namespace Zobrel;

// Adds nothing to the base fixture; each test creates and removes whatever it needs.
class ModuleFunctionsTest : public BindingTest {};

TEST_F(ModuleFunctionsTest, MathComputedByThePackage)
{
    // Trunc keeps the low 32 bits, so 2^32 + 7.5 gives 7, and NaN gives 0. Round acts as floor(x +
    // 0.5): -2.5 gives -2 and 2.5 gives 3. Mod keeps the dividend's sign, -7 mod 3 giving -1, and
    // -2^31 mod -1 gives 0 without overflow. EpsilonEqual's default tolerance accepts a difference
    // of 0.0005 but not 0.002, and for vectors every component must be within it. The
    // two-dimensional cross product is a number, while the three-dimensional one is a Vector3.
    ExpectValues({
        { "Z.Trunc(-2.7)", "-2" },
        { "Z.Trunc(2^32 + 7.5)", "7" }, // beyond 32 bits: the low bits
        { "Z.Trunc(0/0)", "0" },
        { "Z.Floor(-2.7)", "-3" },
        { "Z.Ceil(-2.7)", "-2" },
        { "Z.Round(-2.5)", "-2" },
        { "Z.Round(2.5)", "3" },
        { "Z.Mod(-7, 3)", "-1" },
        { "Z.Mod(-2^31, -1)", "0" },
        { "Z.FMod(7.5, 2)", "1.5" },
        { "Z.Pow(2, 10)", "1024" },
        { "Z.Sqrt(2) == math.sqrt(2)", "true" }, // double precision
        { "Z.RadiansToDegrees(math.pi)", "180" },
        { "Z.DegreesToRadians(180) == math.pi", "true" },
        { "Z.Cos(0) + Z.Sin(0) + Z.Tan(0)", "1" },
        { "Z.ATan(1) == math.atan2(1, 1)", "true" },
        { "Z.ATan(1, -1) == math.atan2(1, -1)", "true" },
        { "Z.ATan(1, -1, nil) == math.atan2(1, 1)", "true" }, // the one-argument form
        { "Z.EpsilonEqual(1, 1.0005)", "true" },
        { "Z.EpsilonEqual(1, 1.002)", "false" },
        { "Z.EpsilonEqual(1, 1.002, 0.01)", "true" },
        { "Z.EpsilonEqual(Z.Vector2(1, 2), Z.Vector2(1.0005, 2.0005))", "true" },
        { "Z.EpsilonEqual(Z.Vector2(1, 2), Z.Vector2(1.0005, 2.5))", "false" },
        { "Z.EpsilonEqual(Z.Vector2(1, 2), Z.Vector2(1, 2.5), 1)", "true" },
        { "Z.DotProduct(Z.Vector2(1, 2), Z.Vector2(3, 4))", "11" },
        { "Z.DotProduct(Z.Vector3(1, 2, 3), Z.Vector3(3, 4, 5))", "26" },
        { "Z.CrossProduct(Z.Vector2(1, 0), Z.Vector2(0, 1))", "1" },
        { "Z.CrossProduct(Z.Vector3(1, 0, 0), Z.Vector3(0, 1, 0)).z", "1" },
        { "tolua.type(Z.CrossProduct(Z.Vector3(1, 0, 0), Z.Vector3(0, 1, 0)))", "Zobrel::Vector3" },
    });
    // The divisor 0.5 counts as zero, so Mod raises an error prefixed with its own name instead of
    // returning a value.
    EXPECT_EQ(ErrorOf("return Z.Mod(5, 0.5)"), "Mod: division by zero");
}

TEST_F(ModuleFunctionsTest, RandomGeneratorsRepeatFromTheirSeed)
{
    // The same seed yields the same two draws here whichever second arguments SetRand and Rand are
    // given.
    Check("Z.SetRand(1234, 9); a1, a2 = Z.Rand(100, 1), Z.Rand(100, 1)"
          "; Z.SetRand(1234, 1); b1, b2 = Z.Rand(100, 9), Z.Rand(100, 9)");
    EXPECT_EQ(Eval("a1 == b1 and a2 == b2"), "true");
    // These forms are only checked to give an integer from 0 to 65535 inclusive.
    for (const char* draw : { "Z.Rand()", "Z.Rand(10)", "Z.Rand(10, 0, nil)" }) {
        const int value = std::stoi(Eval(draw));
        EXPECT_GE(value, 0) << draw;
        EXPECT_LE(value, 65535) << draw;
    }
    // A range of 0 draws 0.
    ExpectValues({
        { "Z.Rand(10, 3) < 10", "true" },
        { "Z.Rand(0, 3)", "0" },
        { "Z.Random() >= 0", "true" },
    });
}

TEST_F(ModuleFunctionsTest, TextAndPathFunctionsPushTheirArgumentsBack)
{
    // Paste overwrites from the given position and grows the text as needed: 'abcdef' with 'XYZW'
    // at 2 gives 'abXYZW'. A negative position leaves the text unchanged. ExtractFileName drops
    // the extension, and every helper that returns several values gives its arguments back after
    // the result. ChooseDirectory returns one empty string here. Zipping then unzipping through
    // Base64 returns the original text.
    ExpectValues({
        { "table.concat({ Z.Trim('  a b  ') }, '|')", "a b|  a b  " },
        { "table.concat({ Z.Paste('abcdef', 2, 'XYZW') }, '|')", "abXYZW|abcdef|XYZW" },
        { "Z.Paste('abc', -1, 'X')", "abc" },
        { "Z.LeftStr('abcdef', 2)", "ab" },
        { "Z.LeftStr('abcdef', -1)", "abcdef" }, // unsigned: the whole text
        { "Z.RightStr('abcdef', 2)", "ef" },
        { "Z.RightStr('abcdef', -1)", "abcdef" },
        { "Z.UpperCase('aBc1')", "ABC1" },
        { "Z.LowerCase('aBc1')", "abc1" },
        { "table.concat({ Z.ExtractFileName('a/b/c.txt') }, '|')", "c|a/b/c.txt" },
        { "Z.ExtractFileExtension('a/b/c.txt')", "txt" },
        { "Z.ExtractFileFullName('a/b/c.txt')", "c.txt" },
        { "table.concat({ Z.ConcatPaths('a', 'b') }, '|')", "a/b|a|b" },
        { "select(2, Z.IsPathAbsolute('/x'))", "/x" },
        { "Z.GetCurrentPlatform()", "3" },
        { "Z.ChooseDirectory('title', 'start')", "" },
        { "select('#', Z.ChooseDirectory())", "1" },
        { "Z.UnzipFromBase64(Z.ZipToBase64('payload'))", "payload" },
    });
    Check("h, m, s = Z.GetCurrentHourMinSec()");
    // Hours must be whole numbers, and seconds may reach 60 for a leap second.
    EXPECT_EQ(Eval("h >= 0 and h < 24 and m >= 0 and m < 60 and s >= 0 and s < 61 and h == math.floor(h)"), "true");
}

TEST_F(ModuleFunctionsTest, LocalizeLooksUpTheTextWithoutItsDollar)
{
    // The dictionary is a local of this test, so it is uninstalled before the test returns and
    // never outlives it.
    Localization dictionary;
    dictionary.SetEntry("Hello", "Bonjour");
    ActorServices::SetDictionary(&dictionary);
    // A leading '$' is stripped before the lookup, and the original text comes back as a second
    // value. A key that is missing returns the original, dollar included, as both values.
    ExpectValues({
        { "table.concat({ Z.Localize('$Hello') }, '|')", "Bonjour|$Hello" },
        { "Z.Localize('Hello')", "Bonjour" },
        { "table.concat({ Z.Localize('$Missing') }, '|')", "$Missing|$Missing" },
    });
    ActorServices::SetDictionary(nullptr);
}

TEST_F(ModuleFunctionsTest, ObjectsTheOperationsUseMustBeGiven)
{
    // Each call must fail on its first argument; find returning 0 means the error text starts with
    // that phrase.
    for (const char* call : { "Z.DumpObject(nil)", "Z.SaveApplicationData(nil)", "Z.CalcActorActualExtent(nil, true)",
             "Z.LoadSceneFromFile(nil, 'a.scene')", "Z.CalcGraphicRelativeBasis(nil, nil, Z.Vector2(), Z.Vector2())" })
        EXPECT_EQ(ErrorOf(call).find("bad argument #1"), 0u) << call;
    // The first line of a dump is the quoted class name followed by an opening brace.
    EXPECT_EQ(Eval("Z.DumpObject(Z.Object()):match('^[^\\n]*')"), "\"Zobrel::Object\" {");
}

// The writer goes as deep as the readers read and no deeper: an object that
// holds itself in a script collection is the script's error, not a write
// without end. A chain of 512 objects (a structure and a list each) fits.
TEST_F(ModuleFunctionsTest, ObjectsAreWrittenNoDeeperThanArchivesAreRead)
{
    // Registers the object classes the scripted class derives from and that the writers look up.
    RegisterObjectClasses();
    // Each Test::Nest instance owns a collection that does not own its items, registered as
    // 'items' so the writers descend into it. `made` keeps every instance so that each can be
    // deleted once at the end. `nest` holds itself, which would otherwise be written without end.
    Check(R"(
        cls = Z.Lua__ClassInfo:new('Test::Nest', Z.ClassRegistry:GetInstance():FindClass('Zobrel::Object'))
        cls:tolua__set_instance({ CreateInstance = function()
            local o = Z.Object:new(); o:OverrideClassInfo(cls); o.items = Z.ObjectCollection(false); return o end })
        local items = Z.Lua__ObjectCollectionInfo:new('items')
        items:tolua__set_instance({ GetCollection = function(self, o) return o.items end })
        cls:RegisterCollection(items)
        made = {}
        function Chain(length)
            local first = cls:CreateInstance(); made[#made + 1] = first
            local last = first
            for i = 2, length do
                local o = cls:CreateInstance(); made[#made + 1] = o; last.items:Add(o); last = o
            end
            return first, last
        end
        nest = Chain(1); nest.items:Add(nest)
    )");
    // Each object adds two levels, so 513 objects need 1026 levels, past the limit of 1024, just
    // as the self-holding object does.
    for (const char* write : { "Z.DumpObject(nest)", "Z.SaveApplicationData(nest)", "Z.DumpObject(Chain(513))" })
        EXPECT_THAT(ErrorOf(write), testing::EndsWith(": the object nests structures and collections more than 1024 deep"))
            << write;
    // gsub's second result counts the matches, so a chain of 512 objects is written whole and
    // names the class 512 times.
    EXPECT_EQ(Eval("select(2, Z.DumpObject(Chain(512)):gsub('Test::Nest', ''))"), "512");
    // The collections do not own their items, so each object is deleted exactly once, and the
    // class record goes after them.
    Check("for _, o in ipairs(made) do o:delete() end; cls:delete()");
}

TEST_F(ModuleFunctionsTest, OtherPlatformsServicesAnswerFixedValues)
{
    // The service singletons exist only for this test and are destroyed in reverse order at its
    // end.
    SubSystemSingleton<Steam>::Create();
    SubSystemSingleton<PlayHaven>::Create();
    // Results that return several values end with the arguments they were given. The achievement
    // check returns false plus its name, and the placement call returns nothing.
    ExpectValues({
        { "Z.Android.GetDeviceOrientation()", "-1" },
        { "Z.Android.IsCustomBackButton()", "false" },
        { "Z.iPhone.GetDeviceOrientation()", "0" },
        { "Z.iPhone.GetViewportOrientation()", "1" },
        { "Z.iPhone.IsPad()", "false" },
        { "Z.iPhone.GetCurrentLanguage() .. Z.iPhone.GetBundleVersion() .. Z.iPhone.GetPlatformIdentifier()",
            "en1.0i386" },
        { "Z.iPhone.doFaceDown + Z.iPhone.voPortraitUpsideDown", "9" },
        { "table.concat({ Z.iPhone.LogFlurryEventString('e', 'p', 'v') }, '|')", "e|p|v" },
        { "select('#', Z.iPhone.LogFlurryEventInt('e', 'p', 3))", "2" },
        { "rawequal(Z.Steam:GetInstance(), Z.Steam.GetInstance())", "true" },
        { "Z.Steam:GetInstance():IsInitialized()", "false" },
        { "table.concat({ tostring(Z.Steam:GetInstance():CheckAchievement('win')), 'win' }, '|')", "false|win" },
        { "select(2, Z.Steam:GetInstance():CheckAchievement('win'))", "win" },
        { "rawequal(Z.PlayHaven:GetInstance(), Z.PlayHaven.GetInstance())", "true" },
        { "Z.PlayHaven:GetInstance():HasEnabled()", "false" },
        { "select('#', Z.PlayHaven:GetInstance():ShowPlacement('x'))", "0" },
    });
    // The setters persist between calls; the next check restores the values read at the start, so
    // later tests see the defaults.
    Check("Z.Android.SetCustomBackButton(true); Z.iPhone.SetViewportOrientation(3)");
    ExpectValues({ { "Z.Android.IsCustomBackButton()", "true" }, { "Z.iPhone.GetViewportOrientation()", "3" } });
    Check("Z.Android.SetCustomBackButton(false); Z.iPhone.SetViewportOrientation(1)");

    // The game-center object is deleted explicitly and then collected before the singletons are
    // destroyed.
    Check("gc = Z.iPhoneGC()");
    ExpectValues({
        { "gc:IsGameKitAPIAvailable()", "false" },
        { "gc:AuthenticateLocalPlayer()", "0" },
        { "table.concat({ tostring(gc:SetGameKitScoreEx(10, 'board')), 'board' }, '|')", "false|board" },
        { "select(2, gc:SetGameKitAchievement('a', 50.7))", "a" },
        { "table.concat({ gc:AuthenticateResponder('id', 'name') }, '|')", "id|name" },
        { "gc:OpenGameKitLeaderboard()", "false" },
    });
    Check("gc:delete(); gc = nil");
    CollectGarbage();
    SubSystemSingleton<PlayHaven>::Destroy();
    SubSystemSingleton<Steam>::Destroy();
}

} // namespace
} // namespace BindingsTest
