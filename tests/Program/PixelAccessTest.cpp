#include "PlayingGame.h"
#include "ProgramTestFixture.h"

namespace {

using testing::HasSubstr;
using testing::Optional;
using VandrilTest::PlayingGame;
using VandrilTest::ProgramTest;

std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Without PixelAccess a texture keeps no pixels, so a contents hit test hits
// its transparent parts too: the debug output says so once for each texture
// a contents hit test reaches, however often and by whatever actor.
TEST_F(ProgramTest, AContentsHitTestOnATextureWithoutPixelsSaysSoOncePerTexture)
{
    Program().WriteGameFile("Main.lua", PlayingGame(R"(
Play(function(updates)
    if updates == 3 then
        local bottom = Zobrel.Vector2(10, 63)
        Print('hits: ' .. tostring(first:HitTest(bottom)) .. ' ' .. tostring(second:HitTest(bottom))
            .. ' ' .. tostring(first:HitTest(bottom)) .. ' ' .. tostring(third:HitTest(bottom)))
        application:Terminate()
    end
end)
local function Picture(path)
    local image = Zobrel.Image:new()
    image.texturePath = path
    image.size = Zobrel.Vector2(64, 64)
    application.rootScene.actors:Add(image)
    return image
end
first, second, third = Picture('Fade.png'), Picture('Fade.png'), Picture('Other.png')
)"));
    const std::string picture = VandrilTest::ReadWholeFile(VandrilTest::FixturePath("images/rgba32.png"));
    Program().WriteGameFile("Fade.png", picture);
    Program().WriteGameFile("Other.png", picture);

    Program().Start();
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    const std::string output = Program().Output();
    EXPECT_THAT(output, HasSubstr("hits: true true true true"));
    const std::string warning = " has no pixel access: contents hit tests hit its whole rectangle";
    EXPECT_EQ(CountOf(output, "Texture \"fade\"" + warning), 1u) << output;
    EXPECT_EQ(CountOf(output, "Texture \"other\"" + warning), 1u);
}

} // namespace
