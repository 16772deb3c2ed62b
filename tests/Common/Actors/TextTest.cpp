/*
 * Checks what a text actor shows and draws: animated text revealed by the parent's current frame,
 * dollar keys resolved through a process-wide dictionary, line spacing, presenter defaults, and
 * stickers that print their parent's name one glyph per byte.
 */
#include "tests/Common/Actors/ActorFixtures.h"

#include "Common/Actors/ActorServices.h"
#include "Common/Actors/Sticker.h"
#include "Common/Actors/Text.h"
#include "Common/Actors/TextPresenter.h"
#include "Common/Animation/TypedAnimator.h"
#include "Common/Core/Strings.h"
#include "Common/Storage/Localization.h"

using namespace Zobrel;
using namespace ActorsTest;

namespace {

class TextTest : public ActorTest {
protected:
    void TearDown() override
    {
        // Resetting the process-wide services while the member dictionary still exists keeps later
        // tests from reaching it after the fixture is gone.
        ActorServices::SetDictionary(nullptr);
        ActorServices::SetHideLocalizedTexts(false);
        ActorTest::TearDown();
    }
    template <class T>
    T* Place(T* actor, Vector2 size = Vector2(300.0f, 100.0f))
    {
        actor->SetSize(size);
        Root()->GetActors().Add(actor);
        Root()->Update(0);
        return actor;
    }
    // Returns 1e9 for an empty draw; callers compare the tops of two lines.
    float MinY(const std::vector<RecordedVertex>& draw) const
    {
        float y = 1e9f;
        for (const RecordedVertex& v : draw)
            y = std::min(y, v.y);
        return y;
    }

    Localization dictionary;
};

TEST_F(TextTest, TypewriterRevealsTheLongerKeyByTheParentsFrame)
{
    Text* text = Place(new Text());
    // Past the last key the property itself shows, which the timeline set
    // to that key's value.
    auto* animator = static_cast<TypedAnimator<std::string>*>(text->GetAnimators().Create("Text"));
    animator->GetKeySequence().SetKey(0, "Hel", 0);
    animator->GetKeySequence().SetKey(10, "Hello world", 0);
    struct Case {
        int frame;
        const char* shown;
    } cases[] = { { 0, "Hel" }, { 5, "Hello w" }, { 10, "Hello world" }, { 12, "Hello world" } };
    // Between "Hel" and "Hello world" the shown length grows linearly: frame 5 is halfway, 3 + 8 /
    // 2 = 7 characters.
    for (const Case& c : cases) {
        Root()->SetCurrentFrame(c.frame);
        EXPECT_EQ(text->GetDisplayText(), Utf8ToWide(c.shown)) << "frame " << c.frame;
    }
    // Once the later key no longer extends the earlier one, frame 5 shows the earlier key.
    animator->GetKeySequence().SetKey(10, "World", 0);
    Root()->SetCurrentFrame(5);
    EXPECT_EQ(text->GetDisplayText(), u"Hel");
    // Without a parent there is no frame to go by.
    Root()->GetActors().Extract(text);
    text->SetText("own");
    EXPECT_EQ(text->GetDisplayText(), u"own");
    // Extracted from the root, the text is deleted here by the test.
    delete text;
}

TEST_F(TextTest, DollarTextsShowTheDictionaryEntryTheKeyOrNothingWhileHidden)
{
    Text* text = Place(new Text());
    // Without a dictionary, or with one lacking the entry, the key after the dollar shows; the
    // hide flag blanks even a found entry.
    text->SetText("$Title");
    EXPECT_EQ(text->GetDisplayText(), u"Title");
    ActorServices::SetDictionary(&dictionary);
    EXPECT_EQ(text->GetDisplayText(), u"Title");
    dictionary.SetEntry("Title", "Titre");
    EXPECT_EQ(text->GetDisplayText(), u"Titre");
    ActorServices::SetHideLocalizedTexts(true);
    EXPECT_EQ(text->GetDisplayText(), u"");
}

TEST_F(TextTest, LinesStartFontSizePlusIndentApartAndEmptyTextsDrawNothing)
{
    Text* text = Place(new Text());
    text->SetLineIndent(10.0f);
    text->SetText("A\nA");
    BeginFrame();
    Root()->Render();
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    // With indent 10, the gap of 25 between the two lines means a font size of 15.
    EXPECT_FLOAT_EQ(MinY(draws[1]) - MinY(draws[0]), 25.0f);
    EXPECT_EQ(draws[0][0].diffuse, 0xFF0000FFu);

    text->SetText("");
    // Clearing the recorded calls leaves only this render in Draws.
    device->ClearCalls();
    Root()->Render();
    EXPECT_TRUE(Draws().empty());
    EndFrame();
}

TEST_F(TextTest, PresentersTakeTheDefaultTextOnlyWhenMade)
{
    // The static default is read only when a presenter is made; clearing it afterwards keeps it
    // from reaching other tests.
    TextPresenter::defaultText = "$OK";
    TextPresenter* presenter = Place(new TextPresenter());
    TextPresenter::defaultText = "later";
    EXPECT_EQ(presenter->GetText(), "$OK");
    TextPresenter::defaultText.clear();
    ActorServices::SetDictionary(&dictionary);
    dictionary.SetEntry("OK", "Oui");
    BeginFrame();
    Root()->Render();
    // Three draws, matching the three letters of "Oui" rather than the two of the key, though the
    // entry was added after the presenter was made.
    EXPECT_EQ(Draws().size(), 3u);
    EndFrame();
}

TEST_F(TextTest, StickersShowTheirParentsNameOneGlyphPerByteInTheirOwnColours)
{
    Root()->SetColor(Color(0x80FFFFFF));
    Root()->SetName("Menu");
    Sticker* sticker = Place(new Sticker());
    BeginFrame();
    Root()->Render();
    auto draws = Draws();
    // Fill, outline, then "Menu".
    ASSERT_GE(draws.size(), 6u);
    // The four glyphs of "Menu" leave exactly two other draws.
    EXPECT_EQ(draws.size() - 4, 2u);
    EXPECT_EQ(draws[0][0].diffuse, 0xFFFFFFC0u);
    EXPECT_EQ(draws.back()[0].diffuse, 0xFF000000u);

    sticker->SetText("\xC3\xA9"); // one character, two bytes
    device->ClearCalls();
    Root()->Render();
    EXPECT_EQ(Draws().size(), 4u);
    EndFrame();
}

} // namespace
