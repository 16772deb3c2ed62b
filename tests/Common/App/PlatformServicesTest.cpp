/*
 * Checks that the platform service entry points act as inert defaults. Analytics calls and alerts
 * become single debug-output lines, device queries give fixed answers, settable values read back
 * what they were given, and the store and game services report nothing available. Debug output is
 * captured and compared line by line. The singleton services must be created through
 * SubSystemSingleton before GetInstance and destroyed afterwards.
 */
#include "Common/App/PhoneServices.h"
#include "Common/App/PlayHaven.h"
#include "Common/App/Steam.h"
#include "Common/App/iPhoneGC.h"
#include "Common/Core/DebugOutput.h"
#include "Common/Core/SubSystemSingleton.h"

#include <functional>
#include <gtest/gtest.h>

namespace AppTest {
namespace {

using namespace Zobrel;

TEST(PlatformServicesTest, AnalyticsEventsAndAlertsAreDebugLines)
{
    struct Case {
        std::function<void()> call;
        const char* line;
    };
    // The keyed forms print string parameters before integer ones, each group sorted by key,
    // joined with '; ' inside one pair of parentheses, and an empty map adds nothing; the alert's
    // button text is not printed.
    const Case cases[] = {
        { [] { iPhone::FlurryEventStart("e"); }, "Flurry event \"e\" begin\n" },
        { [] { iPhone::FlurryEventEnd("e"); }, "Flurry event \"e\" end\n" },
        { [] { iPhone::LogFlurryEvent("e"); }, "Flurry event \"e\"\n" },
        { [] { iPhone::LogFlurryEventInt("e", "p", 42); }, "Flurry event \"e\" (p: 42)\n" },
        { [] { iPhone::LogFlurryEventString("e", "s", "x"); }, "Flurry event \"e\" (s: x)\n" },
        { [] { Flurry::LogEvent("e", { { "s", "x" } }, { { "i", 1 } }); }, "Flurry event \"e\" (s: x; i: 1)\n" },
        { [] { Flurry::EventStart("e", { { "b", "2" }, { "a", "1" } }, { { "n", -3 }, { "m", 0 } }); },
            "Flurry event \"e\" begin (a: 1; b: 2; m: 0; n: -3)\n" },
        { [] { Flurry::EventEnd("e", {}, { { "i", 7 } }); }, "Flurry event \"e\" end (i: 7)\n" },
        { [] { iPhone::ShowGenericAlert("Title", "Message", "OK"); }, "Generic alert: Title, Message\n" },
    };
    DebugCapture capture;
    for (const Case& c : cases) {
        // The capture is cleared before each call, so every case is compared with its own line
        // alone.
        capture.Clear();
        c.call();
        EXPECT_EQ(capture.Text(), c.line);
    }
}

TEST(PlatformServicesTest, QueriesAnswerNotAvailable)
{
    EXPECT_EQ(iPhone::GetCurrentLanguage(), "en");
    EXPECT_EQ(iPhone::GetBundleVersion(), "1.0");
    EXPECT_EQ(iPhone::GetPlatformIdentifier(), "i386");
    EXPECT_EQ(iPhone::GetDeviceOrientation(), iPhone::doUnknown);
    EXPECT_EQ(Android::GetDeviceOrientation(), -1);
    EXPECT_FALSE(iPhone::IsPad());
    EXPECT_FALSE(iPhone::IsImageSaving());

    // Any value set reads back unchanged, even 77, which names no orientation.
    EXPECT_EQ(iPhone::GetViewportOrientation(), iPhone::voLandscapeRight);
    iPhone::SetViewportOrientation(iPhone::voPortrait);
    EXPECT_EQ(iPhone::GetViewportOrientation(), 2);
    iPhone::SetViewportOrientation(77);
    EXPECT_EQ(iPhone::GetViewportOrientation(), 77);
    // The starting value is restored so later tests see landscape-right again.
    iPhone::SetViewportOrientation(iPhone::voLandscapeRight);

    EXPECT_FALSE(Android::IsCustomBackButton());
    Android::SetCustomBackButton(true);
    EXPECT_TRUE(Android::IsCustomBackButton());
    // The flag is reset to its starting false for the same reason.
    Android::SetCustomBackButton(false);

    iPhoneGC gameCenter;
    EXPECT_FALSE(gameCenter.IsGameKitAPIAvailable());
    // Every game-service call here reports 0 or false.
    EXPECT_EQ(gameCenter.AuthenticateLocalPlayer(), 0);
    EXPECT_FALSE(gameCenter.SetGameKitScore(10));
    EXPECT_FALSE(gameCenter.SetGameKitScoreEx(10, "c"));
    EXPECT_FALSE(gameCenter.SetGameKitAchievement("a", 100.0, true));
    EXPECT_FALSE(gameCenter.OpenGameKitLeaderboard());
    EXPECT_FALSE(gameCenter.OpenGameKitAchievements());
}

TEST(PlatformServicesTest, StoreServicesAreSingletonsThatUnlockNothing)
{
    // GetInstance before Create ends the process with a message naming the singleton; EXPECT_EXIT
    // runs it in a child process.
    EXPECT_EXIT(Steam::GetInstance(), testing::ExitedWithCode(1), "Trying to access non-existent Zobrel::Steam singleton");
    // The two singletons are created before use and destroyed in reverse order at the end.
    SubSystemSingleton<Steam, Steam>::Create();
    SubSystemSingleton<PlayHaven, PlayHaven>::Create();
    Steam* steam = Steam::GetInstance();
    EXPECT_FALSE(steam->IsInitialized());
    steam->TryUnlockAchievement("first");
    // An unlock attempt leaves the achievement unchecked while the service is not initialised.
    EXPECT_FALSE(steam->CheckAchievement("first"));
    EXPECT_FALSE(PlayHaven::GetInstance()->HasEnabled());
    SubSystemSingleton<PlayHaven, PlayHaven>::Destroy();
    SubSystemSingleton<Steam, Steam>::Destroy();
}

} // namespace
} // namespace AppTest
