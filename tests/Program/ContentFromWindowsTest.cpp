// Game content made on Windows: texts that editors start with a byte-order
// mark, and file names spelt in another letter case beyond A to Z.
#include "PlayingGame.h"
#include "ProgramTestFixture.h"

#include "PackedBundleFiles.h"

namespace {

using testing::HasSubstr;
using testing::Optional;
using VandrilTest::PlayingGame;
using VandrilTest::ProgramTest;
using VandrilTest::WritePackedBundle;

const std::string BYTE_ORDER_MARK = "\xEF\xBB\xBF";

std::string Picture()
{
    return VandrilTest::ReadWholeFile(VandrilTest::FixturePath("images/rgba32.png"));
}

// Every kind of text the engine reads starts with the mark here: the main
// script, a module, a scene, a font and an ".attributes" file, whose
// PixelAccess shows in the picture's transparent bottom row.
TEST_F(ProgramTest, ByteOrderMarksBeforeEveryKindOfTextAreSkipped)
{
    Program().WriteGameFile("Main.lua", BYTE_ORDER_MARK + PlayingGame(R"(
require 'Greeting'
local title = Zobrel.Scene:new()
Zobrel.LoadSceneFromFile(title, 'Title.scene')
Print('scene read: ' .. title.name)
Print('font width: ' .. math.floor(Zobrel.CalcStringRenderSize('Seed', 'AA', 1).x + 0.5))
Play(function(updates)
    if updates == 3 then
        Print('bottom alpha: ' .. fade:GetPixel(Zobrel.Vector2(10, 63)).a)
        application:Terminate()
    end
end)
fade = Zobrel.Image:new()
fade.texturePath = 'Images/Fade.png'
fade.size = Zobrel.Vector2(64, 64)
application.rootScene.actors:Add(fade)
)"));
    Program().WriteGameFile("Greeting.lua", BYTE_ORDER_MARK + "Print('module read')\n");
    Program().WriteGameFile("Title.scene", BYTE_ORDER_MARK + "\"Zobrel::Scene\" {\n    Name \"Title\"\n}\n");
    Program().WriteGameFile("Fonts/Seed.fnt", BYTE_ORDER_MARK + "\"Zobrel::Font\" {\n"
                                                                "ResolutionFactor 1\n"
                                                                "Characters [\n"
                                                                "\"Zobrel::FontChar\" { CharCode 65 TexPosition [ 0 0 ] "
                                                                "TexSize [ 10 12 ] ACWidths [ 1 1 ] TextureIndex 0 }\n"
                                                                "]\n"
                                                                "}\n");
    Program().WriteGameFile("Fonts/Seed.png", Picture());
    Program().WriteGameFile("Images/.attributes", BYTE_ORDER_MARK + "\"*\" PixelAccess \"true\"\n");
    Program().WriteGameFile("Images/Fade.png", Picture());

    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("module read"));
    EXPECT_THAT(output, HasSubstr("scene read: Title"));
    EXPECT_THAT(output, HasSubstr("font width: 2\n"));
    EXPECT_THAT(output, HasSubstr("bottom alpha: 0"));
}

// Names are looked up as Windows compares them, letters beyond A to Z
// included, in the game's folder and in a packed bundle, whose folders are
// those its files' names imply.
TEST_F(ProgramTest, NamesBeyondAsciiAreFoundWithoutRegardToLetterCase)
{
    Program().WriteGameFile("Main.lua", R"(
package.path = 'öl/?.lua;' .. package.path
require 'ärger'
require 'übung'
require 'ΣΟΦΊΑ'
local bundles = Zobrel.BundleSystem:GetInstance()
Print('folder: ' .. tostring(bundles:PathExists('ÖL', Zobrel.FIND_DIRECTORY)))
Print('not a file: ' .. tostring(bundles:PathExists('Öl', Zobrel.FIND_FILE)))
local folders = Zobrel.StringVector()
bundles:GetDirectoryContents(folders, '', Zobrel.FIND_DIRECTORY, false)
for i = 0, folders:size() - 1 do Print('listed: ' .. folders[i]) end
Zobrel.Application:GetInstance():Terminate()
)");
    Program().WriteGameFile("Ärger.lua", "Print('loose module found')\n");
    Program().WriteGameFile("σοφία.lua", "Print('greek module found')\n");
    WritePackedBundle(Program().GamePath("Contents.dat"), { { "Öl/Übung.lua", "Print('bundled module found')\n" } });

    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("loose module found"));
    EXPECT_THAT(output, HasSubstr("greek module found"));
    EXPECT_THAT(output, HasSubstr("bundled module found"));
    EXPECT_THAT(output, HasSubstr("folder: true"));
    EXPECT_THAT(output, HasSubstr("not a file: false"));
    EXPECT_THAT(output, HasSubstr("listed: Öl\n"));
}

} // namespace
