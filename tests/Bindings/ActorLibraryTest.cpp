/*
 * Checks how engine actor classes look from Lua scripts: each test runs a script through the
 * binding fixture, then reads results back both as Lua expression strings and directly from the
 * engine objects. The fixture saves the class-wide statics that scripts can change and restores
 * them afterwards. It also closes the Lua state, deletes killed actors and requires that no actor
 * outlives a test. A derived fixture writes a two-node model file and installs a logging model
 * maker, so the model view tests can load 'ship.pod'.
 */
#include "tests/Bindings/BindingFixture.h"

#include "Common/Actors/Audio.h"
#include "Common/Actors/Button.h"
#include "Common/Actors/Image.h"
#include "Common/Actors/ModelView.h"
#include "Common/Actors/ParticleEmitter.h"
#include "Common/Actors/ParticleTemplate.h"
#include "Common/Actors/TextPresenter.h"
#include "Common/Actors/TextStyle.h"
#include "Common/Actors/TurnablePage.h"
#include "Common/App/ScriptObjects.h"
#include "Common/Scene/Actor.h"
#include "tests/Common/DirectX/LoggedModel.h"
#include "tests/Platforms/PowerVR/PodWriter.h"

#include <memory>

#include <string>
#include <vector>

namespace BindingsTest {
namespace {

using namespace Zobrel;

// Class-wide values written by a script outlive a single test, so SetUp records them and TearDown
// puts them back.
class ActorLibraryTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        savedThreshold = Image::hitTestAlphaThreshold;
        savedDefaultText = TextPresenter::defaultText;
        savedAudioEnabled = Audio::globalEnabled;
        savedEmittersEnabled = ParticleEmitter::globalEnabled;
    }

    void TearDown() override
    {
        // The Lua state is closed first so its finalizers run before the leak check counts live
        // actors.
        if (L)
            lua_close(L);
        L = nullptr;
        Image::hitTestAlphaThreshold = savedThreshold;
        TextPresenter::defaultText = savedDefaultText;
        Audio::globalEnabled = savedAudioEnabled;
        ParticleEmitter::globalEnabled = savedEmittersEnabled;
        // Actors killed during the test are only deleted here, after which the live count must be
        // zero.
        Actor::DeleteKilledActors();
        EXPECT_EQ(Actor::GetLiveActorCount(), 0) << "a test leaks actors";
        BindingTest::TearDown();
    }

    int savedThreshold = 0;
    std::string savedDefaultText;
    bool savedAudioEnabled = true;
    bool savedEmittersEnabled = true;
};

TEST_F(ActorLibraryTest, ClassWideValuesAreSharedThroughTheClassAndEveryInstance)
{
    // The instance write p.defaultText changes the class-wide value, which q then reads.
    Check("Z.Image.hitTestAlphaThreshold = 128.9; i = Z.Image(); n = Z.NineGrid()"
          "; p = Z.TextPresenter(); q = Z.TextPresenter(); p.defaultText = 'Loading'");
    // 128.9 stored in an integer field truncates to 128.
    EXPECT_EQ(Image::hitTestAlphaThreshold, 128);
    EXPECT_EQ(TextPresenter::defaultText, "Loading");
    ExpectValues({
        { "Z.Image.hitTestAlphaThreshold", "128" },
        { "i.hitTestAlphaThreshold", "128" },
        { "q.defaultText", "Loading" },
    });
    Check("i.hitTestAlphaThreshold = -3.7");
    // Truncation is toward zero: -3.7 gives -3, not -4.
    EXPECT_EQ(Image::hitTestAlphaThreshold, -3);
}

TEST_F(ActorLibraryTest, ValueFieldsAreCopiesInBothDirections)
{
    // Writing one component of a value field changes only the copy the read returned, while
    // assigning a whole new value stores it. The colour stored into t.textColor is copied too, so
    // changing color afterwards leaves t untouched.
    Check("i = Z.Image(); i.texCoordForMins.x = 5; i.texCoordForMaxs = Z.Vector2(0.5, 0.25)"
          "; c = i:GetPixel(Z.Vector2(0, 0)); c.r = 7"
          "; t = Z.Text(); color = Z.Color(1, 2, 3); t.textColor = color; color.g = 99");
    const Image* image = Global<Image>("i");
    // texCoordForMins.x = 5 was lost on the copy.
    EXPECT_EQ(image->GetTexCoordForMins().x, 0.0f);
    EXPECT_EQ(image->GetTexCoordForMaxs().y, 0.25f);
    // GetPixel hands back a fresh copy on each call, so setting c.r does not reach the next
    // result.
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
    // The write is kept on the script side: reading it gives 3, while the button itself still
    // reports -1.
    EXPECT_EQ(Eval("b.playerIndex"), "3");
    EXPECT_EQ(Global<Button>("b")->GetPlayerIndex(), -1);
}

// A small scene built from a script, read back through its collection.
// FindChild also hands back its path, so tolua.type gets it in parentheses.
TEST_F(ActorLibraryTest, AScriptBuildsASceneAndReadsItBack)
{
    // handler becomes the scene's instance table and receives the OnSliderChange and OnEditChange
    // calls. The slider and edit are added to the scene before their values are set, and the
    // globals moved and typed record what reached the handler.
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
    // Get is zero-based: index 1 is the Text, the second actor added.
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

TEST_F(ActorLibraryTest, MovieAndAudioConstantsLiveInTheirClassTables)
{
    // Constants are reached through the class tables and, as the last entry shows, through an
    // instance as well.
    ExpectValues({
        { "Z.Movie.PLAY", "0" },
        { "Z.Movie.PAUSE", "1" },
        { "Z.Movie.STOP", "2" },
        { "Z.Movie.LOOPED", "1" },
        { "Z.Audio.PLAY", "0" },
        { "Z.Audio.STOP", "1" },
        { "Z.Audio.CONTINUAL", "1" },
        { "Z.Audio.STREAMED", "2" },
        { "Z.Audio.LOOPED", "4" },
        { "Z.Movie().STOP", "2" },
    });
}

// Only Action keys start a sound: storing PLAY from a script plays nothing.
TEST_F(ActorLibraryTest, StoringAnAudioActionPlaysNothing)
{
    // a.action is set to STOP and then to PLAY, group 3.9 truncates to 3, and the class-wide
    // switch is turned off through the class table.
    Check("a = Z.Audio(); a.file = 'sfx/ding.ogg'; a.flags = Z.Audio.LOOPED; a.group = 3.9"
          "; a.action = Z.Audio.STOP; a.action = Z.Audio.PLAY; a.volume = 0.25"
          "; Z.Audio.globalEnabled = false; m = Z.Movie(); m.action = Z.Movie.STOP");
    const Audio* audio = Global<Audio>("a");
    // Channel 0: nothing was played, although the stored action is PLAY.
    EXPECT_EQ(audio->GetChannel(), 0u);
    EXPECT_EQ(audio->GetAction(), AudioAction::PLAY);
    EXPECT_FALSE(Audio::globalEnabled);
    ExpectValues({
        { "a.file", "sfx/ding.ogg" },
        { "a.flags", "4" },
        { "a.group", "3" },
        { "a.volume", "0.25" },
        { "a.globalEnabled", "false" },
        { "m.action", "2" },
    });
}

TEST_F(ActorLibraryTest, APageTakesDegreesAndBendsAtOnce)
{
    // The positions of the untouched page are captured before the cone fields change.
    Check("p = Z.TurnablePage(); p.size = Z.Vector2(100, 80); p.quality = 4");
    const TurnablePage* page = Global<TurnablePage>("p");
    const std::vector<Vector3> flat = page->GetDeformedPositions();
    // shadowOffset.x = 9 writes into a copy and is lost.
    Check("p.coneAngle = 45; p.coneRotation = -30; p.quality = 40; p.coneOrientation = 2.6"
          "; p.shadowOffset.x = 9");
    // Compared within 1e-4 rather than as strings.
    EXPECT_NEAR(std::stod(Eval("p.coneAngle")), 45.0, 1e-4);
    EXPECT_NEAR(std::stod(Eval("p.coneRotation")), -30.0, 1e-4);
    // The geometry differs right after the writes, with no update call in between.
    EXPECT_NE(page->GetDeformedPositions(), flat);
    // quality 40 reads back as 15, and coneOrientation 2.6 truncates to 2.
    ExpectValues({
        { "p.quality", "15" },
        { "p.coneOrientation", "2" },
        { "p.shadowOffset.x", "0" },
        { "tolua.type(p:GetPixel(Z.Vector2(0, 0)))", "Zobrel::Color" },
    });
}

// A gear is an actor: graphic fields are not there, only what the script
// stores itself.
TEST_F(ActorLibraryTest, AGearHasNoGraphicFields)
{
    Check("g = Z.Gear(); g.splineName = 'rail'; g.splineOffset = 0.5");
    ExpectValues({
        { "g.position", "nil" },
        { "g.GetDefaultSize", "nil" },
        { "g.splineName", "rail" },
        { "g.splineOffset", "0.5" },
    });
    // With no position field in the binding, the write lands as a plain script value.
    Check("g.position = 'mine'");
    EXPECT_EQ(Eval("g.position"), "mine");
}

TEST_F(ActorLibraryTest, PointsSplinesAndStylesReachTheirEngineMembers)
{
    // point sits in a compound graphic of size 100 by 50; its anchor scales that size and is added
    // to its position.
    Check("owner = Z.Graphic(); owner.compound = true; owner.size = Z.Vector2(100, 50)"
          "; point = Z.MeshPoint:new(); point.position = Z.Vector2(1, 2); point.anchor = Z.Vector2(0.5, 1)"
          "; point.UV = Z.Vector2(0.25, 0.75); point.color = Z.Color(10, 20, 30); owner.actors:Add(point)"
          "; style = Z.TextStyle(); style.fontName = 'Serif'; style.size = 18"
          "; rich = Z.RichText(); rich.text = '<b>Hi</b>'; rich.vAlign = 2.2"
          "; mesh = Z.DistortionMesh(); mesh.numRows = 4.5; mesh.texturePath = 'art/wave.png'"
          "; spline = Z.Spline()");
    // The script's fontName reaches the engine style's font.
    EXPECT_EQ(Global<TextStyle>("style")->GetFont(), "Serif");
    // Worked: x = 1 + 0.5 × 100 = 51, y = 2 + 1 × 50 = 52.
    ExpectValues({
        { "point:CalcPositionInContainer().x", "51" },
        { "point:CalcPositionInContainer().y", "52" },
        { "point.UV.y", "0.75" },
        { "point.color.b", "30" },
        { "style.fontName", "Serif" },
        { "style.size", "18" },
        { "rich.text", "<b>Hi</b>" },
        { "rich.vAlign", "2" },
        { "mesh.numRows", "4" },
        { "mesh.texturePath", "art/wave.png" },
        { "spline:CalcLength()", "0" },
        { "tolua.type(spline:CalcPoint())", "Zobrel::Vector2" },
    });
}

// Enumeration fields truncate; random ranges are copies both ways.
TEST_F(ActorLibraryTest, EmitterFieldsRoundTrip)
{
    // e.velocity.median = 99 changes a copy, while the whole RandomPair assigned to e.life is
    // stored.
    Check("e = Z.ParticleEmitter(); e.shape = 2.9; e.emissionType = Z.EMISSION_INNER"
          "; e.particlesLinkage = Z.PARTICLES_LINKAGE_ROOT; e.number = 12.5; e.speed = 0.5"
          "; e.timeShift = 2.25; e.blendMode = 1.7; e.life = Z.RandomPair(3, 0.5); e.velocity.median = 99"
          "; e.windDirection = Z.RandomPair(45, 10); e.randMotionSpeed = Z.RandomPair(7, 1)"
          "; Z.ParticleEmitter.globalEnabled = false");
    const ParticleEmitter* emitter = Global<ParticleEmitter>("e");
    // shape 2.9 truncates to 2, which is EMITTER_ELLIPSE.
    EXPECT_EQ(emitter->GetShape(), EMITTER_ELLIPSE);
    EXPECT_EQ(emitter->GetLife().variation, 0.5f);
    // Still 100: the 99 went to a copy.
    EXPECT_EQ(emitter->GetVelocity().median, 100.0f);
    EXPECT_FALSE(ParticleEmitter::globalEnabled);
    ExpectValues({
        { "e.shape", "2" },
        { "e.emissionType", "1" },
        { "e.particlesLinkage", "0" },
        { "e.number", "12.5" },
        { "e.speed", "0.5" },
        { "e.timeShift", "2.25" },
        { "e.blendMode", "1" },
        { "e.life.median", "3" },
        { "e.velocity.median", "100" },
        { "e.windDirection.variation", "10" },
        { "e.randMotionSpeed.median", "7" },
        { "e.globalEnabled", "false" },
        { "Z.ParticleEmitter.EMITTER_AREA", "nil" },
    });
}

// A particle's transform is the script's own: nothing it changes reaches
// the emitter, and it has the collector that frees it.
TEST_F(ActorLibraryTest, AParticleTransformIsALuaOwnedCopy)
{
    // Each GetParticleTransform call returns a separate object; KillParticle(5) and the hit test
    // run in the same script, and hit reads -1.
    Check("e = Z.ParticleEmitter(); t = e:GetParticleTransform(); t.rotation = 30; t.position.x = 4"
          "; u = e:GetParticleTransform(0); e:KillParticle(5); hit = e:ParticleHitTest(Z.Vector2(0, 0))");
    // t.rotation = 30 is kept on t itself, but t.position.x = 4 went to a copy of the position and
    // reads 0; u, fetched separately, still has rotation 0.
    ExpectValues({
        { "tolua.type(t)", "Zobrel::ParticleTransform" },
        { "type(rawget(Z.ParticleTransform, '.collector'))", "function" },
        { "Z.ParticleTransform.new", "nil" },
        { "rawequal(t, u)", "false" },
        { "t.rotation", "30" },
        { "t.position.x", "0" },
        { "u.rotation", "0" },
        { "tolua.type(u.color)", "Zobrel::Color" },
        { "hit", "-1" },
    });
}

// Writes go through the setters that mark the per-life table for a rebuild;
// the retired motion fields read 0 whatever is written.
TEST_F(ActorLibraryTest, TemplateWritesInvalidateItsSnapshots)
{
    Check("t = Z.ParticleTemplate()");
    ParticleTemplate* templ = Global<ParticleTemplate>("t");
    const char* const writes[] = { "t.scale = 2", "t.aspectRatio = 0.5", "t.velocity = 3", "t.spin = 4",
        "t.angularVelocity = 5", "t.windAmount = 6", "t.gravityAmount = 7", "t.color = Z.Color(1, 2, 3)" };
    for (const char* write : writes) {
        // Evaluating first makes the snapshots valid, so each write is checked on its own for
        // invalidating them.
        templ->Evaluate(0.5f);
        ASSERT_TRUE(templ->AreSnapshotsValid());
        Check(write);
        EXPECT_FALSE(templ->AreSnapshotsValid()) << write;
    }
    // These writes are only read back: the two motion fields read 0, and t.color.g = 50 goes to a
    // copy, so green stays 2.
    Check("t.randMotionRadius = 9; t.randMotionSpeed = 8; t.texturePath = 'fx/spark.png'; t.color.g = 50");
    ExpectValues({
        { "t.scale", "2" },
        { "t.gravityAmount", "7" },
        { "t.color.g", "2" },
        { "t.randMotionRadius", "0" },
        { "t.randMotionSpeed", "0" },
        { "t.texturePath", "fx/spark.png" },
    });
}

// A view over a model of two mesh nodes, "Hull" and "Mast", as "v".
class ModelViewBindingTest : public ActorLibraryTest {
protected:
    // The logging maker is installed before the script loads the model, and the previous maker is
    // kept for TearDown.
    void SetUp() override
    {
        ActorLibraryTest::SetUp();
        // The maker returns a LoggedModel for each model the view loads.
        previousMaker = SetModelMaker(
            []() -> std::unique_ptr<Model> { return std::make_unique<VandrilTest::LoggedModel>(); });
        PowerVR::PodScene scene;
        // One triangle mesh is shared by both nodes; meshNodeCount 2 counts both as mesh nodes.
        scene.meshes.push_back(VandrilTest::MakeTriangleMesh({ 0, 0, 0, 1, 0, 0, 0, 1, 0 }, { 0, 1, 2 }));
        scene.nodes = { VandrilTest::MakeNode("Hull", 0), VandrilTest::MakeNode("Mast", 0) };
        scene.meshNodeCount = 2;
        scene.frameCount = 1;
        // Written through dir as ship.pod, which the view then loads by that relative name.
        dir.WriteFile("ship.pod", VandrilTest::WritePod(scene));
        Check("v = Z.ModelView(); v.modelPath = 'ship.pod'");
    }
    void TearDown() override
    {
        // The base TearDown closes Lua and deletes the views before the previous maker is put
        // back.
        ActorLibraryTest::TearDown();
        SetModelMaker(previousMaker);
    }

    ModelMaker previousMaker = nullptr;
};

TEST_F(ModelViewBindingTest, NodesAreFoundByPositionAndName)
{
    // FindNode returns the node and the name asked for; for a missing name the node is nil but the
    // name still comes back.
    Check("mast, asked = v:FindNode('Mast'); none, missing = v:FindNode('Keel')");
    // GetNode() without an index gives node 0, and indexes outside 0..1 give nil. Nodes have no
    // constructor or collector, so scripts never own them.
    ExpectValues({
        { "v:GetNodeCount()", "2" },
        { "v:GetNodeName(v:GetNode())", "Hull" },
        { "v:GetNodeName(v:GetNode(1))", "Mast" },
        { "v:GetNode(2)", "nil" },
        { "v:GetNode(-1)", "nil" },
        { "tolua.type(mast)", "Zobrel::PODNode" },
        { "rawequal(mast, v:GetNode(1))", "true" },
        { "asked", "Mast" },
        { "none", "nil" },
        { "missing", "Keel" },
        { "v:IndexOfNode(mast)", "1" },
        { "Z.PODNode.new", "nil" },
        { "rawget(Z.PODNode, '.collector')", "nil" },
    });
}

// A node is the view's own: writes reach it, and only a value field's whole
// assignment changes its transform.
TEST_F(ModelViewBindingTest, NodeFieldsReachTheViewsNode)
{
    // DISABLED + OVERRIDE_FOV + 0.9 truncates to the plain sum, which the check below compares
    // with the two flags OR-ed. transform._41 = 7 is lost on a copy, while assigning m replaces
    // the whole transform, so _42 is 3 and _41 stays 0.
    Check("n = v:GetNode(0); n.flags = Z.NODE_FLAG_DISABLED + Z.NODE_FLAG_OVERRIDE_FOV + 0.9; n.frame = 2.5"
          "; n.fov = 30; n.blendMode = 2.8; n.transform._41 = 7"
          "; local m = Z.Matrix44(); m._42 = 3; n.transform = m"
          "; copy = v:DuplicateNode(n); v:DeleteNode(v:GetNode(2))"
          "; v.camera = 'Side'; v.frame = 1.5; v.ambientColor = Z.Color(1, 2, 3); v.ambientColor.r = 200");
    // Node list trace: Hull, Mast; DuplicateNode puts the copy at index 1 (Hull, copy, Mast), and
    // DeleteNode(GetNode(2)) removes Mast, leaving two nodes with the copy at 1.
    const ModelView* view = Global<ModelView>("v");
    const PODNode* node = view->GetNode(0);
    EXPECT_EQ(node->flags, NODE_FLAG_DISABLED | NODE_FLAG_OVERRIDE_FOV);
    // blendMode 2.8 truncates to 2.
    EXPECT_EQ(node->blendMode, 2);
    ExpectValues({
        { "n.frame", "2.5" },
        { "n.fov", "30" },
        { "n.transform._41", "0" },
        { "n.transform._42", "3" },
        { "v:GetNodeCount()", "2" },
        { "v:IndexOfNode(copy)", "1" },
        { "v:GetNodeName(copy)", "Hull" },
        { "copy.fov", "30" },
        { "v.modelPath", "ship.pod" },
        { "v.camera", "Side" },
        { "v.frame", "1.5" },
        { "v.ambientColor.r", "1" },
    });
}

// The view frees its nodes while it lives on: a script still holding one
// gets an error instead of reaching freed memory. (ResetNodes is left out:
// its new nodes may take the freed addresses, and a reference to a node the
// view holds is sound.)
TEST_F(ModelViewBindingTest, ANodeTheViewFreedIsAScriptError)
{
    // In each case the first expression frees the node n refers to, and running the second must
    // then raise the owner error.
    const ScriptCase frees[] = {
        { "v:DeleteNode(n)", "n.flags = 1" },
        { "v.modelPath = ''", "v:IndexOfNode(n)" },
        { "v:DeleteNode(n)", "v:DeleteNode(n)" },
    };
    for (const ScriptCase& c : frees) {
        // A fresh duplicate per case, so each case frees a node of its own.
        Check("n = v:DuplicateNode(v:GetNode(0))");
        Check(c.expression);
        EXPECT_EQ(ErrorOf(c.expected), "Attempt to access a Zobrel::PODNode its owner no longer holds")
            << c.expression;
        // Reloading the model gives the next case the original two nodes.
        Check("v.modelPath = 'ship.pod'");
    }
    // Deleting the whole view also leaves n unusable; only that some error is raised is checked.
    Check("n = v:GetNode(1); v.name = 'gone'; v:delete()");
    EXPECT_NE(ErrorOf("n.frame = 2"), "");
}

} // namespace
} // namespace BindingsTest
