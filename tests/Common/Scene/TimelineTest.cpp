#include "tests/Common/Scene/SceneFixtures.h"

#include "Common/Animation/TypedAnimator.h"
#include "Common/Core/DebugOutput.h"
#include "Common/Scene/Marker.h"
#include "Common/Scene/Scene.h"
#include "Common/Scene/SceneServices.h"

#include <climits>
#include <memory>

using namespace Zobrel;
using namespace SceneTest;
using testing::ExitedWithCode;

namespace {

// Records the steps it is updated with; may kill itself on its first one.
class StepRecorder : public RTTIClass<StepRecorder, Actor> {
public:
    void Update(int timeDelta) override
    {
        steps.push_back(timeDelta);
        if (killOnUpdate)
            Kill();
        Actor::Update(timeDelta);
    }
    std::vector<int> steps;
    bool killOnUpdate = false;
};

using TimelineTest = SceneTestBase;
using TimelineDeathTest = SceneTestBase;

// A compound actor with markers at the given frames.
std::unique_ptr<Actor> Timeline(std::initializer_list<std::pair<int, MarkerCommand>> markers)
{
    std::unique_ptr<Actor> actor(MakeCompound("timeline"));
    int number = 0;
    for (const auto& [frame, command] : markers)
        actor->GetMarkers().Create("m" + std::to_string(number++), frame, command);
    return actor;
}

// A graphic whose x position is keyed 0 at frame 0 and 100 at frame 10.
Graphic* SlidingChild()
{
    Graphic* child = MakeGraphic("slider");
    auto* animator = static_cast<TypedAnimator<Vector2>*>(child->GetAnimators().Create("Position"));
    animator->GetKeySequence().SetKey(0, Vector2(0, 0), 0);
    animator->GetKeySequence().SetKey(10, Vector2(100, 0), 0);
    return child;
}

TEST_F(TimelineTest, SafeUpdateCutsStepsOfAtMost49)
{
    struct Case {
        int delta;
        std::vector<int> steps;
    };
    for (const Case& c : std::initializer_list<Case> {
             { 0, { 0 } }, { 49, { 49 } }, { 50, { 49, 1 } }, { 98, { 49, 49 } }, { 99, { 49, 49, 1 } },
             { 120, { 49, 49, 22 } } }) {
        StepRecorder recorder;
        recorder.SafeUpdate(c.delta);
        EXPECT_EQ(recorder.steps, c.steps) << c.delta;
    }
}

TEST_F(TimelineDeathTest, StepsOutOfRangeAreFatal)
{
    EXPECT_EXIT(Actor().Update(-1), ExitedWithCode(1), "Negative timeDelta");
    EXPECT_EXIT(Actor().SafeUpdate(-1), ExitedWithCode(1), "Negative timeDelta");
    EXPECT_EXIT(Actor().Update(50), ExitedWithCode(1), "timeDelta too large");
}

TEST_F(TimelineTest, FramesAndTimes)
{
    Actor actor;
    actor.SetCurrentTime(1049);
    EXPECT_EQ(actor.GetCurrentFrame(), 20);
    actor.SetCurrentFrame(3);
    EXPECT_EQ(actor.GetCurrentTime(), 150);
    // After 30 hours of play the frame is still right: the product is taken
    // in 64 bits.
    actor.SetCurrentTime(110'000'000);
    EXPECT_EQ(actor.GetCurrentFrame(), 2'200'000);
}

TEST_F(TimelineTest, MarkerFramesAreReachedAfterHoursOfPlay)
{
    std::unique_ptr<Actor> actor = Timeline({ { 2'200'000, MARKER_STOP } });
    actor->PlayAnimation(2'199'999);
    actor->SafeUpdate(49);
    EXPECT_TRUE(actor->IsPlaying());
    actor->SafeUpdate(1);
    EXPECT_FALSE(actor->IsPlaying());
    EXPECT_EQ(actor->GetCurrentTime(), 110'000'000);
}

// A script may set any time; the timeline then stops at the largest one
// instead of wrapping into the past.
TEST_F(TimelineTest, TheTimeStopsAtTheLargestItCanHold)
{
    std::unique_ptr<Actor> actor = Timeline({});
    actor->PlayAnimation(0);
    actor->SetCurrentTime(INT_MAX);
    actor->Update(49);
    EXPECT_EQ(actor->GetCurrentTime(), INT_MAX);
    EXPECT_TRUE(actor->IsPlaying());
}

TEST_F(TimelineTest, StopMarkerStopsAtTheStartOfItsFrame)
{
    std::unique_ptr<Actor> actor = Timeline({ { 0, MARKER_PLAY }, { 2, MARKER_STOP } });
    actor->PlayAnimation(0);
    actor->SafeUpdate(90);
    EXPECT_TRUE(actor->IsPlaying());
    actor->SafeUpdate(20); // reaches 110 ms, inside frame 2
    EXPECT_TRUE(actor->IsStopped());
    EXPECT_EQ(actor->GetCurrentTime(), 100);
    actor->SafeUpdate(200);
    EXPECT_EQ(actor->GetCurrentTime(), 100);
    // Resuming processes the marker again: the time sits at its frame start.
    actor->ResumeAnimation();
    EXPECT_TRUE(actor->IsStopped());
}

TEST_F(TimelineTest, MarkerAtTheStartFrameActsWhenPlayingStarts)
{
    std::unique_ptr<Actor> actor = Timeline({ { 0, MARKER_STOP } });
    actor->PlayAnimation(0);
    EXPECT_TRUE(actor->IsStopped());
}

TEST_F(TimelineTest, GotoMarkerLoops)
{
    std::unique_ptr<Actor> actor = Timeline({ { 1, MARKER_PLAY }, { 4, MARKER_GOTO } });
    actor->GetMarkers().Get(0)->SetName("start");
    actor->GetMarkers().Get(1)->SetOtherMarkerName("start");
    actor->GetActors().Add(SlidingChild());
    actor->PlayAnimation(0);
    actor->SafeUpdate(200); // reaches frame 4 and jumps back to frame 1
    EXPECT_TRUE(actor->IsPlaying());
    EXPECT_EQ(actor->GetCurrentTime(), 50);
    EXPECT_FLOAT_EQ(static_cast<Graphic*>(actor->GetActors().Get(0))->GetPosition().x, 10.0f);
    actor->SafeUpdate(100);
    EXPECT_EQ(actor->GetCurrentTime(), 150);

    // A jump to a marker that does not exist goes on playing.
    actor->GetMarkers().Get(1)->SetOtherMarkerName("nowhere");
    actor->SafeUpdate(60);
    EXPECT_EQ(actor->GetCurrentTime(), 210);
}

TEST_F(TimelineTest, DestroyMarkerKillsTheActor)
{
    std::unique_ptr<Actor> root(MakeCompound("root"));
    Actor* doomed = Timeline({ { 1, MARKER_DESTROY } }).release();
    root->GetActors().Add(doomed);
    doomed->PlayAnimation(0);
    root->SafeUpdate(60);
    EXPECT_FALSE(doomed->IsAlive());
    EXPECT_TRUE(doomed->IsStopped());
    Actor::DeleteKilledActors();
    EXPECT_TRUE(root->GetActors().IsEmpty());
}

// The application holds its root scene to the end; a kill of it is refused.
TEST_F(TimelineTest, TheRootSceneIsNeverKilled)
{
    Scene* root = new Scene();
    root->GetMarkers().Create("Gone", 1, MARKER_DESTROY);
    SceneServices::SetRootScene(root);
    DebugCapture capture;
    root->PlayAnimation(0);
    root->SafeUpdate(60);
    root->Kill();
    SceneServices::SetRootScene(nullptr);
    EXPECT_TRUE(root->IsAlive());
    EXPECT_TRUE(root->IsStopped());
    const std::string refused = "Actor::Kill(): the root scene is never killed\n";
    EXPECT_EQ(capture.Text(), refused + refused);
    // Once it is no longer the root, a scene is killed (and deleted) as any
    // actor.
    root->Kill();
    EXPECT_FALSE(root->IsAlive());
    Actor::DeleteKilledActors();
}

TEST_F(TimelineTest, IgnoreMarkersBitLetsTimeAndAnimatorsRun)
{
    std::unique_ptr<Actor> actor = Timeline({ { 2, MARKER_STOP } });
    actor->SetAttribute(Actor::ATTRIBUTE_IGNORE_MARKERS, true);
    actor->GetActors().Add(SlidingChild());
    actor->PlayAnimation(0);
    actor->SafeUpdate(250);
    EXPECT_TRUE(actor->IsPlaying());
    EXPECT_FLOAT_EQ(static_cast<Graphic*>(actor->GetActors().Get(0))->GetPosition().x, 50.0f);
}

TEST_F(TimelineTest, ParentsAnimateTheirChildrenOnlyWhilePlaying)
{
    std::unique_ptr<Actor> actor = Timeline({});
    Graphic* child = SlidingChild();
    actor->GetActors().Add(child);
    actor->SafeUpdate(250);
    EXPECT_EQ(child->GetPosition().x, 0.0f);
    actor->PlayAnimation(0);
    actor->SafeUpdate(250);
    EXPECT_FLOAT_EQ(child->GetPosition().x, 50.0f);
    actor->StopAnimation();
    actor->SafeUpdate(100);
    EXPECT_FLOAT_EQ(child->GetPosition().x, 50.0f);
    actor->SetCurrentTime(100);
    EXPECT_FLOAT_EQ(child->GetPosition().x, 20.0f);
    EXPECT_TRUE(actor->IsStopped());
    // Ignored children are not animated.
    actor->GetActors().SetIgnored(0, true);
    actor->SetCurrentTime(500);
    EXPECT_FLOAT_EQ(child->GetPosition().x, 20.0f);
}

TEST_F(TimelineTest, TriggerKeysStartTheChildsTimeline)
{
    std::unique_ptr<Actor> parent = Timeline({});
    Actor* child = MakeCompound("child");
    child->GetMarkers().Create("go", 6);
    auto* trigger = static_cast<TypedAnimator<std::string>*>(child->GetAnimators().Create("Trigger"));
    trigger->GetKeySequence().SetKey(2, std::string("go"), 0);
    trigger->GetKeySequence().SetKey(4, std::string("missing"), 0);
    trigger->GetKeySequence().SetKey(8, std::string(), 0);
    parent->GetActors().Add(child);
    parent->PlayAnimation(0);

    parent->SafeUpdate(100); // frame 2 in the last step, of 2 ms, which the child then makes too
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_EQ(child->GetCurrentTime(), 302);
    child->StopAnimation();
    parent->SafeUpdate(100); // frame 4 names no marker
    EXPECT_TRUE(child->IsStopped());
    parent->SafeUpdate(200); // frame 8, empty: from frame 0, then the last step of 4 ms
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_EQ(child->GetCurrentTime(), 4);
}

TEST_F(TimelineTest, PlayingAnUnknownMarkerDoesNothing)
{
    std::unique_ptr<Actor> actor = Timeline({ { 3, MARKER_PLAY } });
    actor->PlayAnimation("nowhere");
    EXPECT_TRUE(actor->IsStopped());
    actor->PlayAnimation("m0");
    EXPECT_TRUE(actor->IsPlaying());
    EXPECT_EQ(actor->GetCurrentTime(), 150);
}

TEST_F(TimelineTest, ChildrenAreUpdatedLastToFirstAndMayKillThemselves)
{
    std::unique_ptr<Actor> root(MakeCompound("root"));
    auto* first = new StepRecorder();
    auto* second = new StepRecorder();
    second->killOnUpdate = true;
    root->GetActors().Add(first);
    root->GetActors().Add(second);
    root->SafeUpdate(60);
    EXPECT_EQ(first->steps, (std::vector<int> { 49, 11 }));
    EXPECT_EQ(second->steps, (std::vector<int> { 49, 11 }));
    Actor::DeleteKilledActors();
    EXPECT_EQ(root->GetActors().GetCount(), 1);
}

} // namespace
