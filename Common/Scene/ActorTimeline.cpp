// The timeline of Actor: markers, the play state and the animation of the
// children, at 20 frames per second.

#include "Common/Scene/Actor.h"

#include "Common/Animation/AnimationTime.h"
#include "Common/Core/EaseCurve.h"
#include "Common/Core/StackHeadroom.h"
#include "Common/Scene/Marker.h"

#include <climits>

namespace Zobrel {

namespace {

    // The largest step: just under one frame, so that a step holds at most
    // one frame start.
    constexpr int MAX_STEP = 49;

} // namespace

void Actor::Update(int timeDelta)
{
    if (timeDelta < 0)
        PanicError(__FILE__, __LINE__, "Negative timeDelta");
    if (timeDelta > MAX_STEP)
        PanicError(__FILE__, __LINE__, "timeDelta too large");
    StackHeadroom::Check("updating the actor", name.c_str());
    // The walk holds the children; the actor it starts from may be the root.
    const BusyHold busy(this);
    PrefetchChildren();
    AdvanceTime(timeDelta);
    actors.ForEachActiveReversed([timeDelta](Actor* child) { child->Update(timeDelta); }, PrefetchFrameState);
}

void Actor::SafeUpdate(int timeDelta)
{
    if (timeDelta < 0)
        PanicError(__FILE__, __LINE__, "Negative timeDelta");
    const BusyHold busy(this);
    if (timeDelta > MAX_STEP) {
        const int fullSteps = (timeDelta - (MAX_STEP + 1)) / MAX_STEP + 1;
        for (int i = 0; i < fullSteps; ++i)
            Update(MAX_STEP);
        Update(timeDelta - MAX_STEP * fullSteps);
    } else {
        Update(timeDelta);
    }
}

void Actor::PrefetchChildren() const
{
    // In a large tree every child is a cache miss, and the animators and keys
    // of each child a chain of them. Asking for all the children, and
    // following their chains when the timeline is about to apply them, before
    // the timeline and the updates reach them lets the misses of different
    // children overlap, where the walk would otherwise wait for them one
    // child after another.
    if (!playing) {
        actors.ForEachActive(PrefetchFrameState);
        return;
    }
    actors.ForEachActive([](Actor* child) {
        PrefetchFrameState(child);
        child->PrefetchAnimators();
    });
}

void Actor::AdvanceTime(int timeDelta)
{
    if (!playing)
        return;
    const int oldTime = currentTime;
    // A script may set any time: the timeline holds at the largest one
    // rather than wrapping into the past.
    const int newTime = oldTime > INT_MAX - timeDelta ? INT_MAX : oldTime + timeDelta;
    const int frame = GetFrameOfTime(newTime);
    const int frameStart = GetTimeOfFrame(frame);
    currentTime = newTime;
    const bool frameReached = oldTime <= frameStart && frameStart <= newTime && frame != lastProcessedFrame;
    if (frameReached) {
        lastProcessedFrame = frame;
        if (!GetAttribute(ATTRIBUTE_IGNORE_MARKERS))
            ProcessMarkersOfFrame(frame);
    }
    ApplyChildAnimators(CalcEasedTime(currentTime));
    if (frameReached) {
        const int hookFrame = GetFrameOfTime(currentTime);
        actors.ForEachActive([hookFrame](Actor* child) { child->FireKeyHooks(hookFrame); });
    }
}

void Actor::ProcessMarkersOfFrame(int frame)
{
    const Marker* marker = markers.FindForFrame(frame);
    if (!marker)
        return;
    switch (marker->GetCommand()) {
    case MARKER_STOP:
        lastProcessedFrame = -1;
        playing = false;
        currentTime = GetFrameStartTime(currentTime);
        break;
    case MARKER_GOTO:
        if (const Marker* target = markers.FindByName(marker->GetOtherMarkerName()))
            currentTime = GetTimeOfFrame(target->GetFrame());
        break;
    case MARKER_DESTROY:
        lastProcessedFrame = -1;
        playing = false;
        Kill();
        break;
    default:
        break;
    }
}

void Actor::ApplyChildAnimators(int time)
{
    actors.ForEachActive([time](Actor* child) { child->ApplyAnimators(time); });
}

int Actor::CalcEasedTime(int time) const
{
    const int frame = GetFrameOfTime(time);
    const Marker* from = nullptr;
    const Marker* to = nullptr;
    const int count = markers.GetCount();
    for (int i = 0; i < count; ++i) {
        const Marker* marker = markers.Get(i);
        if (!marker)
            continue;
        if (marker->GetFrame() > frame) {
            to = marker;
            break;
        }
        from = marker;
    }
    if (!from || !to || !from->GetEaseInterpolation())
        return time;
    const int start = GetTimeOfFrame(from->GetFrame());
    const int end = GetTimeOfFrame(to->GetFrame());
    const float span = static_cast<float>(end - start);
    const float t = static_cast<float>(time - start) / span;
    return static_cast<int>(EaseCurve(from->GetEaseParameters()).Evaluate(t) * span + static_cast<float>(start));
}

void Actor::PlayAnimation(int frame)
{
    // The step below runs the whole update of this actor, whose children's
    // scripts may delete it while the update still works on it.
    const BusyHold busy(this);
    playing = true;
    lastProcessedFrame = -1;
    currentTime = GetTimeOfFrame(frame);
    ApplyChildAnimators(CalcEasedTime(currentTime));
    // A step of 0 ms starts exactly at the frame, so its markers act.
    Update(0);
}

void Actor::PlayAnimation(const std::string& markerName)
{
    if (const Marker* marker = markers.FindByName(markerName))
        PlayAnimation(marker->GetFrame());
}

void Actor::StopAnimation()
{
    lastProcessedFrame = -1;
    playing = false;
}

void Actor::ResumeAnimation()
{
    playing = true;
    lastProcessedFrame = -1;
    Update(0);
}

void Actor::SetCurrentTime(int time)
{
    currentTime = time;
    ApplyChildAnimators(CalcEasedTime(time));
}

int Actor::GetCurrentFrame() const { return GetFrameOfTime(currentTime); }

void Actor::SetCurrentFrame(int frame) { SetCurrentTime(GetTimeOfFrame(frame)); }

void Actor::OnTriggerKey(AnimableObject* target, Animator*, int)
{
    Actor* actor = DynamicCast<Actor>(target);
    if (!actor)
        return;
    const std::string trigger = actor->GetTrigger();
    if (trigger.empty())
        actor->PlayAnimation(0);
    else
        actor->PlayAnimation(trigger);
}

} // namespace Zobrel
