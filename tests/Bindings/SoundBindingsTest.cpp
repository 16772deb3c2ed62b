/*
 * Checks the sound system's script bindings on the test output: sounds are made by file name and
 * reached by handle, and limits set from the script are read back by C++. The fixture creates
 * VarManager before SoundSystem and destroys them in reverse order, clearing the script's `sound`
 * first.
 */
#include "tests/Bindings/BindingFixture.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/Sound/SoundSystem.h"
#include "Common/Storage/VarManager.h"
#include "tests/Platforms/FmodEx/LoopbackHarness.h"
#include "tests/Platforms/FmodEx/SoundFiles.h"

namespace BindingsTest {
namespace {

using namespace Zobrel;

// The sound system on the device-less test output, reading the test's
// folder through the bundle system.
class SoundBindingsTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        SubSystemSingleton<VarManager>::Create();
        SubSystemSingleton<SoundSystem>::Create();
        Check("sound = Z.SoundSystem:GetInstance()");
    }
    void TearDown() override
    {
        Run("sound = nil");
        SubSystemSingleton<SoundSystem>::Destroy();
        SubSystemSingleton<VarManager>::Destroy();
        BindingTest::TearDown();
    }

    // A fixture member, so it is constructed before SetUp creates the sound system and destroyed
    // after TearDown.
    VandrilTest::LoopbackHarness output;
};

TEST_F(SoundBindingsTest, SoundsAreMadeByNameAndReachedByHandle)
{
    WriteTone(At("tone.wav"), VandrilTest::SoundFormat::Wav, 200);
    // A missing file gives handle 0 together with the name that was asked for.
    ExpectValues({
        { "table.concat({ sound:CreateSuspendedSound(Z.SOUND_GROUP_SFX, 'missing.wav') }, ' ')", "0 missing.wav" },
        { "select(2, sound:CreateSuspendedMusic(Z.SOUND_GROUP_MUSIC, 'missing.ogg'))", "missing.ogg" },
    });
    Check("handle = sound:CreateSuspendedSound(Z.SOUND_GROUP_SFX, 'tone.wav')");
    // A created sound starts paused, and as the only sound with that name it has no next handle,
    // so FindNextHandle gives 0.
    ExpectValues({
        { "handle > 0", "true" },
        { "sound:IsHandleValid(handle)", "true" },
        { "sound:IsSoundPaused(handle)", "true" },
        { "sound:FindFirstHandle('tone.wav') == handle", "true" },
        { "sound:FindNextHandle('tone.wav', handle)", "0" },
    });
    Check("sound:SetMemoryLimit(4096); sound:SetMaxAudibleChannels(Z.SOUND_GROUP_UI, 3)");
    ExpectValues({
        { "sound:GetMemoryLimit()", "4096" },
        { "sound:GetMaxAudibleChannels(Z.SOUND_GROUP_UI)", "3" },
    });
    EXPECT_EQ(SoundSystem::GetInstance()->GetMemoryLimit(), 4096u);
}

} // namespace
} // namespace BindingsTest
