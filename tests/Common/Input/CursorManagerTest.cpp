/*
 * Tests the cursor manager on the scene-input fixture with its fake window host. It covers
 * registration keys, per-player hovering (the old cursor runs its FadeOut while the new one starts
 * at the pointer), the switch between the system cursor and a drawn one, and cursors that destroy
 * themselves or change the manager from inside their own update, render or resource loading. Each
 * cursor comes from MakeCursor, so with the fixture's 50 ms frames a faded cursor stops 250 ms
 * after its fade begins. The host's systemCursors list records every system cursor request the
 * manager makes.
 */
#include "Common/Input/CursorManager.h"

#include "tests/Common/Input/CursorFixtures.h"
#include "tests/Common/Input/SceneInputFixture.h"
#include "tests/Common/Storage/StorageFixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

using namespace InputTesting;
using testing::ElementsAre;

class CursorManagerTest : public SceneInputTest {
protected:
    void SetUp() override
    {
        SceneInputTest::SetUp();
        RegisterClasses<StandInImage>();
        // The file and bundle subsystems are created after the base setup and destroyed before the
        // base teardown, so they exist for the whole test.
        SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Create();
        SubSystemSingleton<BundleSystem>::Create();
    }
    void TearDown() override
    {
        // The manager drops its cursors here, while the file and bundle subsystems still exist.
        cursors.Clear();
        SubSystemSingleton<BundleSystem>::Destroy();
        SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Destroy();
        SceneInputTest::TearDown();
    }

    // Registers a cursor made by MakeCursor; the manager keeps its own copy.
    int Register(const std::string& name, bool withImage = true)
    {
        // The unique_ptr deletes the made cursor as soon as registration returns.
        std::unique_ptr<Graphic> cursor(MakeCursor(name, withImage));
        return cursors.RegisterCursor(cursor.get());
    }

    std::vector<std::string> ActiveNames(int player) const
    {
        std::vector<std::string> names;
        for (const auto& cursor : cursors.GetActiveCursors(player))
            names.push_back(cursor->GetName());
        return names;
    }

    static bool IsVisible(const Graphic& cursor, const char* child)
    {
        // Assumes that the child exists and is a Graphic; both named children come from MakeCursor
        // with an image.
        return static_cast<Graphic*>(cursor.FindChild(child))->GetVisible();
    }

    CursorManager cursors;
};

// Key 0 stands for no cursor. A null cursor gets 0, and unregistering 0 or an unknown key such as
// 99 changes nothing.
TEST_F(CursorManagerTest, KeysCountUpAndAreNeverReused)
{
    EXPECT_EQ(cursors.RegisterCursor(nullptr), 0);
    EXPECT_EQ(Register("K"), 1);
    EXPECT_EQ(Register("L"), 2);
    cursors.UnregisterCursor(2);
    cursors.UnregisterCursor(0);
    cursors.UnregisterCursor(99);
    // Key 2 was freed, yet the count goes on to 3.
    EXPECT_EQ(Register("M"), 3);
    EXPECT_EQ(cursors.FindRegisteredCursor(2), nullptr);
    EXPECT_EQ(cursors.FindRegisteredCursor(3)->GetName(), "M");
    EXPECT_EQ(cursors.FindRegisteredCursor(0), nullptr);
}

TEST_F(CursorManagerTest, NewCursorStartsAtThePlayersCursorAndTheOldOneFadesOut)
{
    const int k = Register("K");
    const int l = Register("L");
    GetMouse().SetPosition(40, 30);
    Input().Update(true);
    cursors.SetHoveredCursor(0, k);
    ASSERT_THAT(ActiveNames(0), ElementsAre("K"));
    // The hover places the new cursor at the mouse position read by the preceding Input().Update.
    EXPECT_EQ(cursors.GetActiveCursors(0)[0]->GetPosition(), Vector2(40, 30));

    // 1000 ms is 20 frames, but the goto at LoopEnd (frame 10) keeps K inside frames 0..9.
    cursors.Update(1000); // loops, never stops
    EXPECT_THAT(ActiveNames(0), ElementsAre("K"));
    cursors.SetHoveredCursor(0, l);
    EXPECT_THAT(ActiveNames(0), ElementsAre("K", "L"));
    // The hover change jumps K straight to its FadeOut frame 20, and L starts at frame 0.
    EXPECT_EQ(cursors.GetActiveCursors(0)[0]->GetCurrentFrame(), 20);
    EXPECT_EQ(cursors.GetActiveCursors(0)[1]->GetCurrentFrame(), 0);

    GetMouse().SetPosition(41, 31);
    Input().Update(true);
    // 300 ms is 6 frames, which carries K past its stop at frame 25 (20 + 5), so K leaves; L keeps
    // looping and follows the mouse to (41, 31).
    cursors.Update(300);
    EXPECT_THAT(ActiveNames(0), ElementsAre("L"));
    EXPECT_EQ(cursors.GetActiveCursors(0)[0]->GetPosition(), Vector2(41, 31));

    // Nothing hovered: the current cursor fades and none follows.
    cursors.SetHoveredCursor(0, 0);
    // With nothing hovered, L runs FadeOut and stops within these 6 frames.
    cursors.Update(300);
    EXPECT_THAT(ActiveNames(0), ElementsAre());
    // The system cursor kept the last image it was given.
    EXPECT_THAT(host.systemCursors, ElementsAre("cursors/k@8,8", "cursors/l@8,8"));
}

// With system cursors on, the drawn cursor hides both of its children. The host gets the image
// path with hotspot (8, 8), from the 32 x 16 size times the pivot (0.25, 0.5).
TEST_F(CursorManagerTest, SystemCursorSwitchTogglesTheDrawnCursor)
{
    cursors.SetHoveredCursor(0, Register("K"));
    const Graphic& shown = *cursors.GetActiveCursors(0).back();
    cursors.Update(0);
    EXPECT_FALSE(IsVisible(shown, "SystemCursor"));
    EXPECT_FALSE(IsVisible(shown, "StandardCursor"));

    // Turning system cursors off shows StandardCursor and sends the host an empty image at (0, 0).
    cursors.SetSystemCursorsEnabled(false);
    cursors.Update(0);
    const Graphic& drawn = *cursors.GetActiveCursors(0).back();
    EXPECT_TRUE(IsVisible(drawn, "StandardCursor"));
    EXPECT_FALSE(IsVisible(drawn, "SystemCursor"));

    cursors.SetSystemCursorsEnabled(true);
    // The second enable adds no record, so only a real change reaches the host.
    cursors.SetSystemCursorsEnabled(true);
    cursors.Update(0);
    EXPECT_FALSE(IsVisible(*cursors.GetActiveCursors(0).back(), "StandardCursor"));
    EXPECT_THAT(host.systemCursors, ElementsAre("cursors/k@8,8", "@0,0", "cursors/k@8,8"));
}

TEST_F(CursorManagerTest, OnlyPlayerZeroDrivesTheSystemCursor)
{
    // Player 1's cursor has an image but sends nothing to the host. Player 0's cursor has no
    // image, so the only record is the empty "@0,0".
    cursors.SetHoveredCursor(1, Register("K"));
    cursors.SetHoveredCursor(0, Register("Plain", false));
    EXPECT_THAT(ActiveNames(1), ElementsAre("K"));
    EXPECT_THAT(host.systemCursors, ElementsAre("@0,0"));
}

TEST_F(CursorManagerTest, ClearDropsEverythingButKeepsCounting)
{
    // Clear empties both the active lists and the registrations, but the key counter is kept, so
    // the next key is 2.
    cursors.SetHoveredCursor(0, Register("K"));
    cursors.Clear();
    EXPECT_THAT(ActiveNames(0), ElementsAre());
    EXPECT_EQ(cursors.FindRegisteredCursor(1), nullptr);
    EXPECT_EQ(Register("L"), 2);
}

// A cursor whose "Loop" (at frame 0) or "FadeOut" (at frame 20) destroys it.
Graphic* MakeSelfDestroyingCursor(const std::string& name, const std::string& destroyingMarker)
{
    // This cursor has no LoopEnd, so nothing jumps back, and the marker it is asked for destroys
    // it.
    auto* cursor = new Graphic();
    cursor->SetName(name);
    for (const auto& [marker, frame] : { std::pair<std::string, int> { "Loop", 0 }, { "FadeOut", 20 } })
        AddMarker(*cursor, marker, frame, marker == destroyingMarker ? MARKER_DESTROY : MARKER_PLAY);
    return cursor;
}

// Killed cursors leave the manager at once: the frame's deletion of killed
// actors comes before the manager's update.
TEST_F(CursorManagerTest, ACursorThatDestroysItselfLeavesItsSlotAtOnce)
{
    const int k = Register("K");
    struct Case {
        const char* destroyingMarker;
        // Hovered in turn; the last hover change runs the destroying marker.
        std::vector<std::string> hovered;
        std::vector<std::string> remaining;
    } cases[] = {
        { "FadeOut", { "D", "K" }, { "K" } },
        { "Loop", { "K", "D" }, { "K" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destroyingMarker);
        std::unique_ptr<Graphic> destroying(MakeSelfDestroyingCursor("D", c.destroyingMarker));
        const int d = cursors.RegisterCursor(destroying.get());
        for (const std::string& name : c.hovered)
            cursors.SetHoveredCursor(0, name == "K" ? k : d);
        // No active cursor is dead yet, so the removal checked below happens in the update that
        // follows.
        for (const auto& cursor : cursors.GetActiveCursors(0))
            ASSERT_TRUE(cursor->IsAlive()) << cursor->GetName();
        // Deletes killed actors first, in the same order as a real frame.
        Actor::DeleteKilledActors();
        cursors.Update(10);
        EXPECT_EQ(ActiveNames(0), c.remaining);
        // Clearing the hover and letting 1000 ms pass fades K out, so the next case starts with no
        // active cursor.
        cursors.SetHoveredCursor(0, 0);
        cursors.Update(1000);
    }
}

// An actor in a cursor copy that runs an action from inside the copy's
// code, as a script object in a cursor may.
class CursorMeddler : public RTTIClass<CursorMeddler, Actor> {
public:
    void Update(int timeDelta) override
    {
        Actor::Update(timeDelta);
        Meddle();
    }
    void LoadResources() override
    {
        Actor::LoadResources();
        Meddle();
    }
    void RenderInContext(const RenderContext& context) override
    {
        Actor::RenderInContext(context);
        Meddle();
    }

    std::function<void()> action;

private:
    void Meddle()
    {
        // The action is taken out before it runs, so a call that reenters this hook from inside
        // run() finds it empty and does not run it again.
        if (auto run = std::exchange(action, nullptr))
            run();
    }
};

// Whatever a cursor copy's code does to the cursors (clears them all, or
// hovers others in) while the manager runs it, the manager finishes with
// that copy and walks on safely.
TEST_F(CursorManagerTest, ACursorsCodeMayChangeTheCursorsWhileItRuns)
{
    const std::function<void()> runs[] = {
        [&] { cursors.Update(10); },
        [&] { cursors.Render(); },
        [&] { cursors.LoadResources(); },
    };
    // Every run kind is paired with every action, giving six combinations.
    for (const auto& run : runs) {
        const std::function<void()> actions[] = {
            [&] { cursors.Clear(); },
            [&] {
                for (int i = 0; i < 8; ++i)
                    cursors.SetHoveredCursor(0, Register("N" + std::to_string(i)));
            },
        };
        for (const auto& action : actions) {
            // Each combination starts from an empty manager with nothing hovered.
            cursors.Clear();
            cursors.SetHoveredCursor(0, 0);
            cursors.SetHoveredCursor(0, Register("K"));
            auto* meddler = new CursorMeddler();
            meddler->action = action;
            // The meddler goes into the active copy of the cursor, because that copy is what
            // Update, Render and LoadResources walk.
            cursors.GetActiveCursors(0).back()->GetActors().Add(meddler);
            // The first run fires the action in the middle of the walk; the second run checks that
            // the manager still works afterwards.
            run();
            run();
        }
    }
}

using CursorManagerDeathTest = CursorManagerTest;

TEST_F(CursorManagerDeathTest, CursorsNeedBothMarkers)
{
    std::unique_ptr<Graphic> noFade(MakeCursor("K", true, false));
    // A cursor without FadeOut is refused even though it has Loop.
    EXPECT_EXIT(cursors.RegisterCursor(noFade.get()), testing::ExitedWithCode(1),
                "Marker 'FadeOut' not found in cursor");
    // The bare graphic has neither marker, and the reported name is Loop.
    std::unique_ptr<Graphic> noLoop(SceneTest::MakeGraphic("Bare"));
    EXPECT_EXIT(cursors.RegisterCursor(noLoop.get()), testing::ExitedWithCode(1), "Marker 'Loop' not found in cursor");
}

} // namespace
