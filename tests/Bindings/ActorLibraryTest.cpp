#include "tests/Bindings/BindingFixture.h"

#include "Common/Actors/Button.h"
#include "Common/Actors/Image.h"
#include "Common/Actors/TextPresenter.h"
#include "Common/App/ScriptObjects.h"
#include "Common/Scene/Actor.h"

namespace BindingsTest {
namespace {

using namespace Zobrel;

class ActorLibraryTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        savedThreshold = Image::hitTestAlphaThreshold;
        savedDefaultText = TextPresenter::defaultText;
    }

    void TearDown() override
    {
        if (L)
            lua_close(L);
        L = nullptr;
        Image::hitTestAlphaThreshold = savedThreshold;
        TextPresenter::defaultText = savedDefaultText;
        Actor::DeleteKilledActors();
        EXPECT_EQ(Actor::GetLiveActorCount(), 0) << "a test leaks actors";
        BindingTest::TearDown();
    }

    int savedThreshold = 0;
    std::string savedDefaultText;
};

TEST_F(ActorLibraryTest, ClassWideValuesAreSharedThroughTheClassAndEveryInstance)
{
    Check("Z.Image.hitTestAlphaThreshold = 128.9; i = Z.Image(); n = Z.NineGrid()"
          "; p = Z.TextPresenter(); q = Z.TextPresenter(); p.defaultText = 'Loading'");
    EXPECT_EQ(Image::hitTestAlphaThreshold, 128);
    EXPECT_EQ(TextPresenter::defaultText, "Loading");
    ExpectValues({
        { "Z.Image.hitTestAlphaThreshold", "128" },
        { "i.hitTestAlphaThreshold", "128" },
        { "q.defaultText", "Loading" },
    });
    Check("i.hitTestAlphaThreshold = -3.7");
    EXPECT_EQ(Image::hitTestAlphaThreshold, -3);
}

TEST_F(ActorLibraryTest, ValueFieldsAreCopiesInBothDirections)
{
    Check("i = Z.Image(); i.texCoordForMins.x = 5; i.texCoordForMaxs = Z.Vector2(0.5, 0.25)"
          "; c = i:GetPixel(Z.Vector2(0, 0)); c.r = 7"
          "; t = Z.Text(); color = Z.Color(1, 2, 3); t.textColor = color; color.g = 99");
    const Image* image = Global<Image>("i");
    EXPECT_EQ(image->GetTexCoordForMins().x, 0.0f);
    EXPECT_EQ(image->GetTexCoordForMaxs().y, 0.25f);
    ExpectValues({
        { "tolua.type(c)", "Zobrel::Color" },
        { "rawequal(c, i:GetPixel(Z.Vector2(0, 0)))", "false" },
        { "i:GetPixel(Z.Vector2(0, 0)).r", "0" },
        { "t.textColor.g", "2" },
    });
}

// Integer and enumeration fields truncate toward zero; the others keep what
// was written.
TEST_F(ActorLibraryTest, FieldsStoreWhatTheirTypeHolds)
{
    Check("t = Z.Text(); t.hAlign = 2.9; t.vAlign = -1.5; t.fontSize = 12.5; t.fontName = 'Serif'"
          "; p = Z.TextPresenter(); p.hAlign = 1.2; p.text = 'Hi'"
          "; b = Z.Button(); b.behaviour = 1.9; e = Z.Edit(); e.maxLength = 8.8"
          "; n = Z.NineGrid(); n.leftOffset = 3.5; s = Z.Slider(); s.step = 0.5"
          "; v = Z.Visual(); v.controlClass = 'Button'; k = Z.SkinnedControl(); k.suppressSkin = true");
    ExpectValues({
        { "t.hAlign", "2" },
        { "t.vAlign", "-1" },
        { "t.fontSize", "12.5" },
        { "t.fontName", "Serif" },
        { "p.hAlign", "1" },
        { "p.text", "Hi" },
        { "b.behaviour", "1" },
        { "e.maxLength", "8" },
        { "n.leftOffset", "3.5" },
        { "s.step", "0.5" },
        { "v.controlClass", "Button" },
        { "k.suppressSkin", "true" },
    });
}

TEST_F(ActorLibraryTest, AButtonsPlayerIndexIsReadOnly)
{
    Check("b = Z.Button(); b.playerIndex = 3");
    EXPECT_EQ(Eval("b.playerIndex"), "3");
    EXPECT_EQ(Global<Button>("b")->GetPlayerIndex(), -1);
}

// A small scene built from a script, read back through its collection.
// FindChild also hands back its path, so tolua.type gets it in parentheses.
TEST_F(ActorLibraryTest, AScriptBuildsASceneAndReadsItBack)
{
    Check("scene = Z.Lua__Scene(); handler = {}; scene:tolua__set_instance(handler)"
          "; function handler:OnSliderChange(s) moved = s.value end"
          "; function handler:OnEditChange(e) typed = e.text end"
          "; image = Z.Image:new(); image.name = 'backdrop'; image.texturePath = 'art/sky.png'"
          "; image.position = Z.Vector2(10, 20); scene.actors:Add(image)"
          "; text = Z.Text:new(); text.name = 'title'; text.text = 'Welcome'; text.fontSize = 24"
          "; text.textColor = Z.Color(255, 200, 0); scene.actors:Add(text)"
          "; button = Z.Button:new(); button.name = 'start'; button.text = 'Play'"
          "; button.visualName = 'BigButton'; scene.actors:Add(button)"
          "; slider = Z.Slider:new(); scene.actors:Add(slider); slider.rangeMax = 10; slider.value = 4"
          "; edit = Z.Edit:new(); scene.actors:Add(edit); edit.text = 'Ann'");
    ExpectValues({
        { "scene.actors.count", "5" },
        { "tolua.type((scene:FindChild('backdrop')))", "Zobrel::Image" },
        { "scene:FindChild('backdrop').texturePath", "art/sky.png" },
        { "scene:FindChild('backdrop').position.y", "20" },
        { "tolua.type(scene.actors:Get(1))", "Zobrel::Text" },
        { "scene:FindChild('title').text", "Welcome" },
        { "scene:FindChild('title').fontSize", "24" },
        { "scene:FindChild('title').textColor.g", "200" },
        { "tolua.type((scene:FindChild('start')))", "Zobrel::Button" },
        { "scene:FindChild('start').text", "Play" },
        { "scene:FindChild('start').visualName", "BigButton" },
        { "scene:FindChild('start').enabled", "true" },
        { "moved", "4" },
        { "typed", "Ann" },
    });
}

} // namespace
} // namespace BindingsTest
