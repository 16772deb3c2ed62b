/*
 * Lays out and draws RichText with a font whose glyphs all measure 8 x 16 at the base size, so a
 * size-20 style gives glyphs 10 wide and 20 high. Frame runs Update, LoadResources, Render and
 * UnloadResources, and reduces each recorded draw to a Quad that bounds its vertices. Corners,
 * Boxes and Colours then flatten the quads into strings to compare. Tests add TextStyle children
 * named after tags, and cover wrapping, alignment, line heights, bold, shadows, bullet and overlay
 * images, error display, localisation, resource reference counts and scene archive fields.
 */
#include "tests/Common/Actors/ActorFixtures.h"

#include "Common/Actors/ActorServices.h"
#include "Common/Actors/RichText.h"
#include "Common/Actors/TextStyle.h"
#include "Common/Scene/SceneFiles.h"
#include "Common/Storage/Bundle.h"
#include "Common/Storage/Localization.h"

#include "tests/Common/Animation/ArchiveRoundTrip.h"
#include "tests/Common/Render/FontTestSupport.h"
#include "tests/support/TempDir.h"

#include <sstream>

using namespace Zobrel;
using namespace ActorsTest;

namespace {

// A drawn rectangle: a glyph, a bullet or an overlay.
struct Quad {
    float x0, y0, x1, y1;
    uint32_t colour;
    float u0, v0, u1, v1;
};

std::string Corners(const std::vector<Quad>& quads)
{
    std::ostringstream out;
    for (const Quad& q : quads)
        out << (out.tellp() > 0 ? " " : "") << q.x0 << "," << q.y0;
    return out.str();
}

std::string Boxes(const std::vector<Quad>& quads)
{
    std::ostringstream out;
    for (const Quad& q : quads)
        out << (out.tellp() > 0 ? " " : "") << q.x0 << "," << q.y0 << "-" << q.x1 << "," << q.y1;
    return out.str();
}

std::string Colours(const std::vector<Quad>& quads)
{
    std::ostringstream out;
    for (const Quad& q : quads)
        out << (out.tellp() > 0 ? " " : "") << std::hex << std::uppercase << q.colour;
    return out.str();
}

// The default font has fixed metrics: every glyph, blanks and line feeds
// included, is half as wide as the size and as high as it.
class RichTextTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // Line feed (10) and the codes 32 to 126 all get the same glyph box, which is why blanks
        // and line feeds advance like letters.
        std::string glyphs = RenderTest::Glyph(10, 0, 0, 8, 16, 0, 0);
        for (int code = 32; code < 127; ++code)
            glyphs += RenderTest::Glyph(code, 0, 0, 8, 16, 0, 0);
        dir.WriteFile("Fonts/Default.fnt", RenderTest::FontArchive(glyphs));
        dir.WriteFile("Fonts/Default.png", RenderTest::MakePng(64, 32));
        WritePng("dot", 2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFF));
    }
    void TearDown() override
    {
        // The dictionary is cleared so that a later test cannot reach a Localization that lived on
        // an earlier test's stack.
        ActorServices::SetDictionary(nullptr);
        ActorTest::TearDown();
    }
    RichText* Make(const std::string& text, Vector2 size = Vector2(100.0f, 100.0f))
    {
        RichText* rich = new RichText();
        rich->SetText(text);
        rich->SetSize(size);
        Root()->GetActors().Add(rich);
        return rich;
    }
    // A style of size 20: glyphs 10 wide.
    static TextStyle* AddStyle(RichText* rich, const std::string& name, float size = 20.0f)
    {
        TextStyle* style = new TextStyle();
        style->SetName(name);
        style->SetSize(size);
        rich->GetActors().Add(style);
        return style;
    }
    // A frame of the game loop.
    std::vector<Quad> Frame()
    {
        Root()->Update(0);
        Root()->LoadResources();
        BeginFrame();
        Root()->Render();
        std::vector<Quad> quads;
        for (const std::vector<RecordedVertex>& draw : Draws()) {
            // The bounds start at extremes that the first vertex replaces. The colour is taken
            // from the draw's first vertex.
            Quad q { 1e9f, 1e9f, -1e9f, -1e9f, draw.at(0).diffuse, 1e9f, 1e9f, -1e9f, -1e9f };
            for (const RecordedVertex& v : draw) {
                q.x0 = std::min(q.x0, v.x);
                q.y0 = std::min(q.y0, v.y);
                q.x1 = std::max(q.x1, v.x);
                q.y1 = std::max(q.y1, v.y);
                q.u0 = std::min(q.u0, v.texture[0][0]);
                q.v0 = std::min(q.v0, v.texture[0][1]);
                q.u1 = std::max(q.u1, v.texture[0][0]);
                q.v1 = std::max(q.v1, v.texture[0][1]);
            }
            quads.push_back(q);
        }
        EndFrame();
        Root()->UnloadResources();
        return quads;
    }
};
using RichTextDeathTest = RichTextTest;

TEST_F(RichTextTest, PiecesWrapAtTheWidthAndLinesAlign)
{
    struct Case {
        const char* text;
        float width;
        float height;
        int horizontal;
        int vertical;
        const char* corners;
    } cases[] = {
        // The blank that fits stays on line 1 and counts in its width.
        { "a b", 20, 100, ALIGN_HORIZONTAL_LEFT, ALIGN_VERTICAL_TOP, "0,0 10,0 0,20" },
        { "a b", 20, 100, ALIGN_HORIZONTAL_RIGHT, ALIGN_VERTICAL_TOP, "0,0 10,0 10,20" },
        { "a b", 25, 100, ALIGN_HORIZONTAL_CENTER, ALIGN_VERTICAL_TOP, "2.5,0 12.5,0 7.5,20" },
        { "ab cd", 0, 100, ALIGN_HORIZONTAL_LEFT, ALIGN_VERTICAL_TOP, "0,0 10,0 0,20 0,40 10,40" },
        { "ab cd", -5, 100, ALIGN_HORIZONTAL_LEFT, ALIGN_VERTICAL_TOP, "0,0 10,0 0,20 0,40 10,40" },
        // A word wider than the rectangle runs past its edge; the blank
        // that does not fit starts the next line.
        { "abcdef g", 30, 100, ALIGN_HORIZONTAL_LEFT, ALIGN_VERTICAL_TOP, "0,0 10,0 20,0 30,0 40,0 50,0 0,20 10,20" },
        // A line feed breaks although it fits, and advances on its new line.
        { "a\nb", 100, 100, ALIGN_HORIZONTAL_LEFT, ALIGN_VERTICAL_TOP, "0,0 0,20 10,20" },
        { "\nb", 100, 100, ALIGN_HORIZONTAL_LEFT, ALIGN_VERTICAL_TOP, "0,0 10,0" },
        { "a\n\nb", 100, 100, ALIGN_HORIZONTAL_LEFT, ALIGN_VERTICAL_TOP, "0,0 0,20 0,40 10,40" },
        // A block taller than the rectangle starts above it.
        { "a\nb", 100, 10, ALIGN_HORIZONTAL_LEFT, ALIGN_VERTICAL_BOTTOM, "0,-30 0,-10 10,-10" },
        { "ab", 100, 100, ALIGN_HORIZONTAL_CENTER, ALIGN_VERTICAL_CENTER, "40,40 50,40" },
        { "ab", 100, 100, ALIGN_HORIZONTAL_RIGHT, ALIGN_VERTICAL_BOTTOM, "80,80 90,80" },
        { "ab", 100, 100, 7, 7, "0,0 10,0" },
        { "", 100, 100, ALIGN_HORIZONTAL_CENTER, ALIGN_VERTICAL_CENTER, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" width " << c.width);
        RichText* rich = Make(c.text, Vector2(c.width, c.height));
        AddStyle(rich, "Plain");
        rich->SetHAlign(HorizontalAlignment(c.horizontal));
        rich->SetVAlign(VerticalAlignment(c.vertical));
        EXPECT_EQ(Corners(Frame()), c.corners);
        delete rich;
    }
}

TEST_F(RichTextTest, LineHeightIsTheLargestSizeOrSegmentImagePlusSpaceAfter)
{
    struct Case {
        const char* text;
        float width;
        float spaceAfter;
        const char* corners;
    } cases[] = {
        // Glyphs are centred in their line box.
        { "a\nb", 100, 4, "0,2 0,26 10,26" },
        { "<Big>A</Big>b", 100, 0, "0,0 20,10" },
        { "<Tall/>b", 100, 0, "0,15" },
        // The image counts only on the line where its segment starts.
        { "<Tall>a b</Tall>", 20, 0, "0,15 10,15 0,50" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RichText* rich = Make(c.text, Vector2(c.width, 100.0f));
        AddStyle(rich, "Plain")->SetSpaceAfter(c.spaceAfter);
        AddStyle(rich, "Big", 40.0f);
        AddStyle(rich, "Tall")->SetImageSize(Vector2(0.0f, 50.0f));
        EXPECT_EQ(Corners(Frame()), c.corners);
        delete rich;
    }
}

// With no TextStyle child, the text is drawn at size 15 (glyphs 7.5 wide) in white.
TEST_F(RichTextTest, TagsPickChildStylesAndEverythingElseTheDefaultStyle)
{
    // Without children: size 15, white.
    RichText* bare = Make("ab");
    std::vector<Quad> quads = Frame();
    EXPECT_EQ(Boxes(quads), "0,0-7.5,15 7.5,0-15,15");
    EXPECT_EQ(Colours(quads), "FFFFFFFF FFFFFFFF");
    delete bare;

    RichText* rich = Make("a<Red>b</Red><Nope>c</Nope><Fake>d</Fake><\xC3\x9C" "ber>e</\xC3\x9C" "ber>");
    AddStyle(rich, "Plain")->SetTextColor(Color(0xFF0000FF));
    AddStyle(rich, "Red")->SetTextColor(Color(0xFFFF0000));
    AddStyle(rich, "\xC3\x9C" "ber")->SetTextColor(Color(0xFF00FF00));
    Graphic* fake = new Graphic();
    fake->SetName("Fake");
    rich->GetActors().Add(fake);
    quads = Frame();
    // Tags with no matching TextStyle fall back to the untagged style, including Nope with no
    // child at all and Fake, whose child is a Graphic. The UTF-8 name matches its style.
    EXPECT_EQ(Colours(quads), "FF0000FF FFFF0000 FF0000FF FF0000FF FF00FF00");
}

// Every colour is multiplied by the RichText's 0x80 alpha, which turns shadow FF112233 into
// 80112233. Bold draws each glyph twice, and the shadow quads come first, at the shadow offset.
TEST_F(RichTextTest, BoldStrokesTwiceAndTheShadowGoesFirst)
{
    struct Case {
        bool bold;
        bool shadow;
        Vector2 offset;
        const char* corners;
        const char* colours;
    } cases[] = {
        { true, false, { 1, 1 }, "0,0 0,0", "80FFFFFF 80FFFFFF" },
        { false, true, { 1, 1 }, "1,1 0,0", "80112233 80FFFFFF" },
        { true, true, { 2, -3 }, "2,-3 2,-3 0,0 0,0", "80112233 80112233 80FFFFFF 80FFFFFF" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corners);
        RichText* rich = Make("<S>a</S>");
        rich->SetColor(Color(0x80FFFFFF));
        AddStyle(rich, "Plain");
        TextStyle* style = AddStyle(rich, "S");
        style->SetBold(c.bold);
        style->SetDropShadow(c.shadow);
        style->SetShadowOffset(c.offset);
        style->SetShadowColor(Color(0xFF112233));
        const std::vector<Quad> quads = Frame();
        EXPECT_EQ(Corners(quads), c.corners);
        EXPECT_EQ(Colours(quads), c.colours);
        delete rich;
    }
}

TEST_F(RichTextTest, BulletsAdvanceWithOrWithoutTextureAndDrawTheirAtlasRectangle)
{
    RichText* rich = Make("<Dot>ab cd</Dot><Dot/>");
    AddStyle(rich, "Plain");
    TextStyle* dot = AddStyle(rich, "Dot");
    dot->SetImageSize(Vector2(6.0f, 8.0f));
    // With no texture the 6-wide bullet still shifts the text by 6, yet no quad is drawn for it.
    // The trailing <Dot/> adds nothing visible either.
    EXPECT_EQ(Corners(Frame()), "6,0 16,0 26,0 36,0 46,0");

    MountAtlas([](Stream&, Bundle::AtlasTable& table) {
        table["dot.png"] = TextureAtlasEntry("dot", 0.5f, 0.25f, 1.0f, 0.75f);
    });
    dot->SetImagePath("dot.png");
    std::vector<Quad> quads = Frame();
    // Once the atlas is mounted, bullets draw 6 x 8, centred in the 20-high line at y 6 to 14.
    // Their UVs are the atlas rectangle.
    EXPECT_EQ(Boxes(quads), "0,6-6,14 6,0-16,20 16,0-26,20 26,0-36,20 36,0-46,20 46,0-56,20 56,6-62,14");
    EXPECT_FLOAT_EQ(quads[0].u0, 0.5f);
    EXPECT_FLOAT_EQ(quads[0].v0, 0.25f);
    EXPECT_FLOAT_EQ(quads[0].u1, 1.0f);
    EXPECT_FLOAT_EQ(quads[0].v1, 0.75f);
}

TEST_F(RichTextTest, OverlaysSpanTheirSegmentsPiecesOnEachLineAfterTheLinesGlyphs)
{
    RichText* rich = Make("x <Mark>ab cd</Mark> y", Vector2(50.0f, 100.0f));
    AddStyle(rich, "Plain");
    TextStyle* mark = AddStyle(rich, "Mark");
    mark->SetImageUsage(TEXT_STYLE_IMAGE_OVERLAY);
    mark->SetImageSize(Vector2(0.0f, 4.0f));
    EXPECT_EQ(Boxes(Frame()),
        "0,0-10,20 10,0-20,20 20,0-30,20 30,0-40,20 40,0-50,20 20,8-50,12 "
        "0,20-10,40 10,20-20,40 20,20-30,40 30,20-40,40 0,28-20,32");
}

TEST_F(RichTextTest, MalformedTextShowsItsErrorAndIsParsedOnlyAfterAChange)
{
    RichText* rich = Make("x>y", Vector2(1000.0f, 100.0f));
    std::vector<Quad> quads = Frame();
    // Width 1000 keeps the whole message on one line, and each character, blanks included, yields
    // one quad.
    EXPECT_EQ(quads.size(), std::string("ERROR: Unexpected '>'").size());
    const RichTextMarkup* markup = rich->GetMarkup();
    ASSERT_NE(markup, nullptr);
    EXPECT_EQ(markup->GetSegments().at(0).text, u"ERROR: Unexpected '>'");
    Frame();
    // Setting the same text keeps the parsed markup. Different text drops it until the next frame
    // parses again.
    rich->SetText("x>y");
    EXPECT_EQ(rich->GetMarkup(), markup);
    rich->SetText("<a>");
    EXPECT_EQ(rich->GetMarkup(), nullptr);

    // A translation that changes is parsed again.
    Localization dictionary;
    ActorServices::SetDictionary(&dictionary);
    dictionary.SetEntry("Key", "a>b");
    // A "$Key" text is looked up in the dictionary, and a changed entry is parsed again on the
    // next Frame.
    rich->SetText("$Key");
    Frame();
    EXPECT_TRUE(rich->GetMarkup()->GetStyleNames().empty());
    dictionary.SetEntry("Key", "<B>ok</B>");
    Frame();
    EXPECT_EQ(rich->GetMarkup()->GetStyleNames(), std::vector<std::string> { "B" });
}

TEST_F(RichTextTest, StyleImagePathResolvesOnChangeAndItsTextureIsHeldOnlyWhileLoaded)
{
    TextStyle* style = new TextStyle();
    Root()->GetActors().Add(style);
    // Without an image path, loading yields no texture.
    style->LoadResources();
    EXPECT_EQ(style->GetImageTexture(), nullptr);

    style->SetImagePath("dot.png");
    style->LoadResources();
    ManagedTexture* texture = style->GetImageTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetReferenceCount(), 1);
    style->UnloadResources();
    EXPECT_EQ(style->GetImageTexture(), nullptr);
    // Unloading releases the style's only reference and clears its pointer.
    EXPECT_EQ(texture->GetReferenceCount(), 0);

    MountAtlas([](Stream&, Bundle::AtlasTable& table) {
        table["dot.png"] = TextureAtlasEntry("elsewhere", 0.0f, 0.0f, 1.0f, 1.0f);
    });
    // Setting an equal path does not look it up again, so the atlas mounted above is ignored until
    // OnBasePathChanged resolves it anew.
    style->SetImagePath("dot.png");
    EXPECT_EQ(style->GetImage().GetAtlasEntry().textureFile, "dot");
    style->OnBasePathChanged();
    EXPECT_EQ(style->GetImage().GetAtlasEntry().textureFile, "elsewhere");
}

TEST_F(RichTextTest, SceneReadsObsoleteBulletFieldsAndWritesOnlyTheirSuccessors)
{
    const std::string fixture = VandrilTest::ReadWholeFile(VandrilTest::FixturePath("Scene/richtext.scene"));
    dir.WriteFile("richtext.scene", fixture);
    std::unique_ptr<Actor> root(CreateSceneFromFile("richtext.scene"));
    const auto* bullet = DynamicCast<TextStyle>(root->FindChild("Bullet"));
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->GetImagePath(), "pic.png");
    EXPECT_EQ(bullet->GetImageSize(), Vector2(8.0f, 6.0f));
    EXPECT_TRUE(bullet->GetUnderlined());
    const std::string written = AnimationTest::WriteArchive(AnimationTest::ArchiveForm::Text,
        [&](OArchive& archive) { root->Write(archive); });
    // After a scene is read, its obsolete bullet fields come back as ImagePath and ImageSize, and
    // the archive written from it contains none of the old names.
    for (const char* obsolete : { "BulletPath", "BulletSize", "Underlined" })
        EXPECT_EQ(written.find(obsolete), std::string::npos) << obsolete;
    EXPECT_NE(written.find("ImagePath \"pic.png\""), std::string::npos);
}

TEST_F(RichTextTest, NewRichTextGetsAFirstStyle)
{
    RichText* rich = Make("");
    // InitializeDefaults adds exactly one child, a TextStyle named TextStyle1 of size 15.
    rich->InitializeDefaults();
    ASSERT_EQ(rich->GetActors().GetCount(), 1);
    const auto* style = DynamicCast<TextStyle>(rich->GetActors().Get(0));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetName(), "TextStyle1");
    EXPECT_EQ(style->GetSize(), 15.0f);
}

TEST_F(RichTextDeathTest, PieceOfAStyleOutsideTheTableIsFatal)
{
    RichText* rich = Make("a");
    TextStyle style;
    RichTextLayout layout;
    rich->AddLayoutStyle(layout, &style);
    RichTextPiece piece;
    // The layout holds a single style, at index 0, so index 1 is outside it, and MeasurePiece
    // exits with code 1 and this message.
    piece.style = 1;
    EXPECT_EXIT(rich->MeasurePiece(layout, piece), testing::ExitedWithCode(1),
        "Zobrel::RichText: style index outside the layout's styles");
}

} // namespace
