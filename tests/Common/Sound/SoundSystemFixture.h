/*
 * Builds the subsystems the sound system depends on, for tests that play generated tones from a
 * temporary game folder. SetUp creates the file system, then the bundle system with the folder
 * mounted, then the variable manager and finally the sound system. TearDown destroys them in
 * exactly the reverse order. Tests write tones with Tone, start them with Play and move time with
 * Frame. Frame keeps the loopback clock and the sound system's update in step.
 */
#pragma once

#include "Common/Core/SubSystemSingleton.h"
#include "Common/Sound/SoundSystem.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "tests/Platforms/FmodEx/LoopbackHarness.h"
#include "tests/Platforms/FmodEx/SoundFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace VandrilTest {

// The sound system as start-up makes it, on a machine without an audio
// device, reading a game folder of sound files through the bundle system.
class SoundSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        Zobrel::SubSystemSingleton<Zobrel::FileSystem, Zobrel::wxWidgets::FileSystem>::Create();
        Zobrel::SubSystemSingleton<Zobrel::BundleSystem>::Create();
        // Mounting needs the bundle system to exist already, so this must follow its Create.
        Zobrel::BundleSystem::GetInstance()->MountDirectory(game.Path());
        Zobrel::SubSystemSingleton<Zobrel::VarManager>::Create();
        Zobrel::SubSystemSingleton<Zobrel::SoundSystem>::Create();
        sound = Zobrel::SoundSystem::GetInstance();
    }

    void TearDown() override
    {
        Zobrel::SubSystemSingleton<Zobrel::SoundSystem>::Destroy();
        Zobrel::SubSystemSingleton<Zobrel::VarManager>::Destroy();
        Zobrel::SubSystemSingleton<Zobrel::BundleSystem>::Destroy();
        Zobrel::SubSystemSingleton<Zobrel::FileSystem, Zobrel::wxWidgets::FileSystem>::Destroy();
    }

    void Tone(const std::string& name, int milliseconds, SoundFormat format = SoundFormat::Wav)
    {
        WriteTone(game / name, format, milliseconds);
    }

    // Lets `milliseconds` of sound and game time pass in one frame.
    void Frame(int milliseconds)
    {
        clock.AdvanceClock(milliseconds);
        // The same span goes to the clock in milliseconds and to Update in seconds: 250 ms becomes
        // 0.25 s.
        sound->Update(static_cast<float>(milliseconds) * 0.001f);
    }

    // Creates the sound paused in `group` and resumes it at once with no fade. A failed create
    // returns handle 0, which is still passed to ResumeSound and then returned unchanged.
    Zobrel::SoundHandle Play(const std::string& name, int group = Zobrel::SOUND_GROUP_SFX)
    {
        Zobrel::SoundHandle handle = sound->CreateSuspendedSound(group, name, false);
        sound->ResumeSound(handle, 0.0f);
        return handle;
    }

    TempDir game;
    LoopbackHarness clock;
    Zobrel::SoundSystem* sound = nullptr;
};

} // namespace VandrilTest
