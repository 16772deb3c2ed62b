// Scenes of bones, turnable pages and masked effects, as the scene fuzz
// target starts from them: they load with their values and play a frame.
#include "tests/Common/Actors/ActorFixtures.h"

#include "Common/Actors/Bone.h"
#include "Common/Actors/MaskedEffect.h"
#include "Common/Actors/PointObject.h"
#include "Common/Actors/TurnablePage.h"
#include "Common/App/ScriptUtilities.h"
#include "Common/Scene/SceneFiles.h"

#include <fstream>
#include <memory>
#include <sstream>

using namespace Zobrel;
using namespace ActorsTest;

namespace {

// Each test copies one fixture scene in, plays it and checks the values of named children.
class ArchivedActorsTest : public ActorTest {
protected:
    // The fixture scene, copied into the test folder with a picture for its
    // texture paths, loaded, and played for one frame.
    std::unique_ptr<Actor> Play(const std::string& name)
    {
        // Copied byte for byte into the test folder, so the scene resolves its texture paths
        // there, next to pic.png.
        std::ifstream in(VandrilTest::FixturePath("Scene/" + name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        dir.WriteFile(name, text.str());
        // Alternating opaque white and fully transparent texels.
        WritePng("pic", 2, 2, { 0xFFFFFFFF, 0x00000000, 0xFFFFFFFF, 0x00000000 });
        std::unique_ptr<Actor> root(CreateSceneFromFile(name));
        // Update, load, render in a frame, unload: the order of one game-loop frame. The root is
        // returned with its resources unloaded, so tests inspect values only.
        root->SafeUpdate(120);
        root->LoadResources();
        BeginFrame();
        root->Render();
        EndFrame();
        root->UnloadResources();
        return root;
    }
    template <class T>
    static T* Child(Actor& root, const char* name)
    {
        // FindChild looks the child up by name and DynamicCast checks its class.
        return DynamicCast<T>(root.FindChild(name));
    }
};

TEST_F(ArchivedActorsTest, PagesKeepQualityWithinItsRangeAndTheirAnglesInDegrees)
{
    const auto root = Play("pages.scene");
    // A page in range keeps quality 15, while the pages named for no cells and a negative value
    // fall to 1; the negative one is also flagged as missing its resource.
    EXPECT_EQ(Child<TurnablePage>(*root, "Turning")->GetQuality(), 15);
    EXPECT_EQ(Child<TurnablePage>(*root, "NoCells")->GetQuality(), 1);
    EXPECT_EQ(Child<TurnablePage>(*root, "Negative")->GetQuality(), 1);
    EXPECT_TRUE(Child<TurnablePage>(*root, "Negative")->IsResourceMissing());
    // The cone angle is compared in degrees: 180 within 0.001.
    EXPECT_NEAR(Child<TurnablePage>(*root, "Shut")->GetConeAngle(), 180.0f, 1e-3f);
    EXPECT_EQ(Child<TurnablePage>(*root, "Turning")->GetConeOrientation(), CONE_ORIENTATION_BOTTOM_RIGHT);
}

TEST_F(ArchivedActorsTest, DamagedBoneNumbersPlayAndRetiredFieldsAreDropped)
{
    const auto root = Play("bones.scene");
    Bone* forearm = Child<Bone>(*root, "Forearm");
    ASSERT_NE(forearm, nullptr);
    EXPECT_EQ(forearm->GetBaseIndex(), 1);
    EXPECT_EQ(Child<Bone>(*root, "Damaged")->GetIndex(), -1);
    // Forearm reads base index 1, Damaged reads -1, and the table holds only entries 0 to 3.
    EXPECT_EQ(root->GetBones().GetBoneCount(), 4); // entries 0 to 3
    // No bone writes entry 9: the tip stays at its anchor.
    auto* tip = DynamicCast<PointObject>(root->FindChild("Tip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_FLOAT_EQ(tip->CalcPositionInContainer().x, 100.0f);
    const std::string written = DumpObject(root.get());
    // The written dump must drop SkinningScale yet keep the out-of-range BaseIndex -5 as loaded.
    EXPECT_EQ(written.find("SkinningScale"), std::string::npos) << written;
    EXPECT_NE(written.find("BaseIndex -5"), std::string::npos) << written;
}

TEST_F(ArchivedActorsTest, EffectsTakeOverOnlyTwoFollowingGraphics)
{
    const auto root = Play("masked.scene");
    EXPECT_EQ(Child<MaskedEffect>(*root, "Effect")->GetBlendMode(), BLEND_ADD);
    EXPECT_FALSE(Child<MaskedEffect>(*root, "Disabled")->GetEnabled());
    // The four graphics the scene places after effects are drawn by them, while Shown and Lone are
    // not.
    for (const char* name : { "Content", "MirroredMask", "Frame", "FlatMask" })
        EXPECT_TRUE(Child<Graphic>(*root, name)->IsDrawnByEffect()) << name;
    for (const char* name : { "Shown", "Lone" })
        EXPECT_FALSE(Child<Graphic>(*root, name)->IsDrawnByEffect()) << name;
}

} // namespace
