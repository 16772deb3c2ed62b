/*
 * Tests scene-file loading from a temporary directory mounted as a bundle: text and binary
 * archives, writing a loaded tree back to text, holders that take over a source scene, cycle
 * detection, and loading into an existing actor. Each test writes its files through
 * `dir.WriteFile`, loads them with `CreateSceneFromFile` and compares against the fixture text or
 * checks the tree. `AsText` serialises any object so whole trees can be compared as strings.
 * `Holder` builds a scene around a nested Scene named "Holder" that points at a source file.
 * TearDown deletes killed actors and fails the test if any actor is still alive.
 */
#include "tests/Common/Objects/FatalText.h"
#include "tests/Common/Scene/SceneFixtures.h"
#include "tests/Common/Storage/StorageFixture.h"

#include "Common/Animation/Animator.h"
#include "Common/Objects/ArchiveKind.h"
#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/OTextArchive.h"
#include "Common/Scene/Marker.h"
#include "Common/Scene/Scene.h"
#include "Common/Scene/SceneFiles.h"
#include "Common/Storage/MemoryStream.h"

#include <memory>
#include <sstream>

using namespace Zobrel;
using namespace SceneTest;
using ObjectsTest::Literally;
using testing::ExitedWithCode;

namespace {

class SceneFilesTest : public VandrilTest::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        RegisterClassesForTests();
        // Mounting the temporary directory is what lets relative paths such as
        // "Levels/panel.scene" reach the files written through `dir`; classes are registered first
        // so the archives can create them.
        bundles->MountDirectory(dir.Path());
    }
    void TearDown() override
    {
        // Killed actors are only freed here, so the live count that follows catches any actor a
        // test left owned or attached.
        Actor::DeleteKilledActors();
        EXPECT_EQ(Actor::GetLiveActorCount(), 0);
        StorageTest::TearDown();
    }

    // The loader hands back a bare root pointer; wrapping it makes the test own and free the whole
    // tree before TearDown counts live actors.
    std::unique_ptr<Actor> Load(const std::string& path) { return std::unique_ptr<Actor>(CreateSceneFromFile(path)); }
};
using SceneFilesDeathTest = SceneFilesTest;

std::string AsText(const Object& object)
{
    MemoryStream stream;
    OTextArchive archive(stream, 0);
    object.Write(archive);
    // The size is cast because the stream reports it in its own integer type; the data is taken as
    // raw bytes, so the comparison is exact down to tabs and newlines.
    return std::string(stream.GetData(), static_cast<size_t>(stream.GetSize()));
}

// The fixture as the engine writes it: without the obsolete fields.
std::string WithoutObsoleteFields(const std::string& text)
{
    // Drops every line containing "# obsolete" and ends each kept line with "\n", so "A\nB #
    // obsolete\nC" becomes "A\nC\n" even without a final newline.
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("# obsolete") == std::string::npos)
            kept += line + "\n";
    }
    return kept;
}

// A 50x20 source scene holding one graphic "Leaf" and one marker "Go"; its 50 width is what the
// layout test stretches to 80 and what the default-size test reads back.
const char* const INNER = R"("Zobrel::Scene" {
	Size [ 50.00000 20.00000 ]
	Actors [
		"Zobrel::Graphic" {
			Name "Leaf"
			Anchors 2
		}
	]
	Markers [
		"Zobrel::Marker" {
			Name "Go"
			Frame 3
		}
	]
}
)";

std::string Holder(const std::string& source, const std::string& extra = "")
{
    // The `extra` text goes inside the holder's block after its Source line, so a test can give
    // the holder its own fields, such as an Actors list.
    return "\"Zobrel::Scene\" {\n\tActors [\n\t\t\"Zobrel::Scene\" {\n\t\t\tName \"Holder\"\n\t\t\tSize [ 80 20 ]\n"
           "\t\t\tSource \""
        + source + "\"\n" + extra + "\t\t}\n\t]\n}\n";
}

TEST_F(SceneFilesTest, TextSceneReadsAndWritesBackItsFields)
{
    const std::string fixture = VandrilTest::ReadWholeFile(VandrilTest::FixturePath("Scene/panel.scene"));
    dir.WriteFile("Levels/panel.scene", fixture);
    std::unique_ptr<Actor> root = Load("Levels/panel.scene");
    ASSERT_EQ(root->GetClassName(), "Zobrel::Scene");
    EXPECT_EQ(static_cast<Scene*>(root.get())->GetRenderTarget(), RENDER_TARGET_A);
    // The base path is the loaded file's directory with a trailing slash.
    EXPECT_EQ(root->GetBasePath(), "Levels/");
    const auto* panel = DynamicCast<Graphic>(root->FindChild("Panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetPosition(), Vector2(200, 100));
    EXPECT_EQ(panel->GetColor(), Color(0x80FF0000));
    EXPECT_EQ(panel->GetSkinningWeights().pairs[0].boneIndex, 3);
    EXPECT_EQ(panel->GetAnimators().GetCount(), 2);
    EXPECT_EQ(root->GetMarkers().FindByName("Loop")->GetCommand(), MARKER_GOTO);
    // Writing the tree back must match the fixture once its obsolete lines are removed, so those
    // fields are read but never written.
    EXPECT_EQ(AsText(*root), WithoutObsoleteFields(fixture));
}

TEST_F(SceneFilesTest, BinarySceneGivesTheSameTree)
{
    dir.WriteFile("panel.scene", VandrilTest::ReadWholeFile(VandrilTest::FixturePath("Scene/panel-binary.scene")));
    std::unique_ptr<Actor> root = Load("panel.scene");
    // The binary file is checked only through its text form, which must equal the stripped text
    // fixture.
    EXPECT_EQ(AsText(*root),
        WithoutObsoleteFields(VandrilTest::ReadWholeFile(VandrilTest::FixturePath("Scene/panel.scene"))));
}

TEST_F(SceneFilesTest, FreshObjectsWriteNoFields)
{
    for (const char* name : { "Zobrel::Actor", "Zobrel::Graphic", "Zobrel::Control", "Zobrel::Scene",
             "Zobrel::RootScene", "Zobrel::Marker" }) {
        std::unique_ptr<Object> object(ClassRegistry::GetInstance().GetClass(name)->CreateInstance());
        // A freshly created object of each listed class writes just its class name and empty
        // braces, so default values are never written out.
        EXPECT_EQ(AsText(*object), "\"" + std::string(name) + "\" {\n}\n");
    }
}

TEST(ArchiveKind, ZeroByteAmongTheFirstFourMeansBinary)
{
    struct Case {
        std::string bytes;
        bool binary;
    };
    // The 4-byte case holds zeros and is binary; "abcd" has none; the 2-byte "a\0" still reads as
    // text, so a stream shorter than four bytes counts as text even with a zero; the empty stream
    // is text.
    for (const Case& c : std::initializer_list<Case> {
             { std::string("\x01\x00\x00\x00", 4), true }, { "abcd", false }, { std::string("a\0", 2), false },
             { "", false } }) {
        MemoryStream stream(c.bytes.data(), static_cast<int>(c.bytes.size()), 0);
        // The byte count identifies the failing case in the message.
        EXPECT_EQ(IsBinaryArchive(stream), c.binary) << c.bytes.size();
        // The check must leave the stream at its start so the chosen archive reader can read from
        // byte 0.
        EXPECT_EQ(stream.GetPosition(), 0);
    }
}

TEST_F(SceneFilesDeathTest, FileWithoutAnActorIsFatal)
{
    dir.WriteFile("marker.scene", "\"Zobrel::Marker\" {\n}\n");
    // A file whose root is a Marker rather than an actor exits with code 1, and the message names
    // SceneFiles.cpp and a line.
    EXPECT_EXIT(Load("marker.scene"), ExitedWithCode(1), "SceneFiles\\.cpp\", line [0-9]+:");
}

TEST_F(SceneFilesTest, SourceSceneIsTakenOverAndLaidOutForTheHoldersSize)
{
    dir.WriteFile("Parts/INNER.scene", INNER);
    dir.WriteFile("Outer.scene", Holder("Parts/INNER.scene"));
    std::unique_ptr<Actor> root = Load("Outer.scene");
    Actor* holder = root->FindChild("Holder");
    // The holder takes over the source's one actor and one marker as its own children.
    ASSERT_EQ(holder->GetActors().GetCount(), 1);
    const auto* leaf = static_cast<Graphic*>(holder->GetActors().Get(0));
    EXPECT_EQ(leaf->GetName(), "Leaf");
    EXPECT_EQ(leaf->GetParent(), holder);
    EXPECT_EQ(leaf->GetBasePath(), "Parts/"); // still finds its files beside the source
    // The source root is 50 wide and is laid out at the holder's 80, so the leaf moves by the 30
    // difference from 0 to 30.
    EXPECT_EQ(leaf->GetPosition(), Vector2(30, 0)); // the source root grew from 50 to 80
    ASSERT_EQ(holder->GetMarkers().GetCount(), 1);
    EXPECT_EQ(holder->GetMarkers().Get(0)->GetName(), "Go");
    // The holder keeps its own 80x20 size instead of taking the source's 50x20.
    EXPECT_EQ(static_cast<Graphic*>(holder)->GetSize(), Vector2(80, 20));

    // Cleaning up the external assets removes everything that came from the source, leaving the
    // holder with no actors and no markers.
    holder->CleanupExternalAssets();
    EXPECT_TRUE(holder->GetActors().IsEmpty());
    EXPECT_TRUE(holder->GetMarkers().IsEmpty());
}

TEST_F(SceneFilesTest, MissingSourceLeavesTheHolderEmpty)
{
    // The holder also lists a plain actor of its own; a missing source still leaves it with no
    // actors, so the inline children do not survive the load.
    dir.WriteFile("Outer.scene",
        Holder("Missing.scene", "\t\t\tActors [\n\t\t\t\t\"Zobrel::Actor\" {\n\t\t\t\t}\n\t\t\t]\n"));
    std::unique_ptr<Actor> root = Load("Outer.scene");
    EXPECT_TRUE(root->FindChild("Holder")->GetActors().IsEmpty());
}

TEST_F(SceneFilesTest, ChangedSourceLoadsWhenConsistencyIsRestored)
{
    dir.WriteFile("INNER.scene", INNER);
    std::unique_ptr<Actor> root(MakeCompound("root", { MakeCompound("holder") }));
    Actor* holder = root->GetActors().Get(0);
    holder->SetSourcePath("INNER.scene");
    // Setting the path only marks the holder inconsistent and loads nothing yet.
    EXPECT_FALSE(holder->IsConsistent());
    EXPECT_TRUE(holder->GetActors().IsEmpty());
    // Restoring consistency on the root does not reach the holder; the holder loads only when it
    // restores its own consistency.
    root->RestoreConsistency(); // only the changed actor itself loads
    EXPECT_TRUE(holder->GetActors().IsEmpty());
    holder->RestoreConsistency();
    EXPECT_TRUE(holder->IsConsistent());
    EXPECT_EQ(holder->GetActors().GetCount(), 1);
    // Setting the same path again keeps the holder consistent, so it does not force a reload.
    holder->SetSourcePath("INNER.scene");
    EXPECT_TRUE(holder->IsConsistent());

    // An actor that is not compound does not load its source.
    Actor plain;
    plain.SetSourcePath("INNER.scene");
    plain.LoadSource();
    EXPECT_TRUE(plain.GetActors().IsEmpty());
}

TEST_F(SceneFilesDeathTest, ScenesThatNameEachOtherAreFatal)
{
    dir.WriteFile("Self.scene", Holder("Self.scene"));
    // The message names the file at which the loop was found; for a file that names itself, that
    // is the file itself.
    EXPECT_EXIT(Load("Self.scene"), ExitedWithCode(1), Literally("Cyclic dependency of scenes has detected: Self.scene"));
    dir.WriteFile("A.scene", Holder("Sub/B.scene"));
    // "/A.scene" starts from the mounted root instead of B's "Sub/" directory, so it reaches
    // A.scene and closes the loop A, B, A; the failure names Sub/B.scene.
    dir.WriteFile("Sub/B.scene", Holder("/A.scene"));
    EXPECT_EXIT(Load("A.scene"), ExitedWithCode(1),
        Literally("Cyclic dependency of scenes has detected: Sub/B.scene"));
}

TEST_F(SceneFilesTest, DefaultSizeIsTheSourceRootsSize)
{
    dir.WriteFile("Parts/INNER.scene", INNER);
    dir.WriteFile("Parts/Plain.scene", "\"Zobrel::Actor\" {\n}\n");
    Graphic graphic;
    // With no source, the default size is 100x100.
    EXPECT_EQ(graphic.GetDefaultSize(), Vector2(100, 100));
    // The base path is given without a trailing slash, and the source is still found under
    // "Parts".
    graphic.SetBasePath("Parts");
    graphic.SetSourcePath("INNER.scene");
    EXPECT_EQ(graphic.GetDefaultSize(), Vector2(50, 20));
    graphic.SetSourcePath("Plain.scene");
    // A source whose root is a plain Actor, and a source that does not exist, both leave the
    // 100x100 default.
    EXPECT_EQ(graphic.GetDefaultSize(), Vector2(100, 100));
    graphic.SetSourcePath("Missing.scene");
    EXPECT_EQ(graphic.GetDefaultSize(), Vector2(100, 100));
}

TEST_F(SceneFilesTest, LoadSceneIntoAnExistingActor)
{
    dir.WriteFile("Parts/INNER.scene", INNER);
    Graphic target;
    target.SetCompound(true);
    // "old" must be gone after the load, so loading replaces the target's children instead of
    // appending.
    target.GetActors().Add(MakeActor("old"));
    LoadSceneFromFile(&target, "Parts", "INNER.scene");
    EXPECT_EQ(target.GetSize(), Vector2(50, 20));
    ASSERT_EQ(target.GetActors().GetCount(), 1);
    EXPECT_EQ(target.GetActors().Get(0)->GetName(), "Leaf");
    EXPECT_EQ(target.GetMarkers().Get(0)->GetName(), "Go");
    // The base path gains its trailing slash.
    EXPECT_EQ(target.GetBasePath(), "Parts/");
    EXPECT_TRUE(DoesFileExist("Parts/INNER.scene"));
    // "Parts" is a directory, not a file, so the check reports it as absent.
    EXPECT_FALSE(DoesFileExist("Parts"));
}

} // namespace
