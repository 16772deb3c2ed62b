#include "Common/Input/FocusManager.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Input/InputEvent.h"
#include "Common/Input/InputSystem.h"
#include "Common/Objects/BusyHold.h"
#include "Common/Scene/Control.h"
#include "Common/Scene/Scene.h"

#include <algorithm>

namespace Zobrel {

namespace {

// Numbers focus changes: the control focused last carries the highest stamp.
int focusCounter = 0;

// Asking a control whether it wants the focus or input runs its script,
// which may delete it (and any other control). A control the manager keeps
// using past such a question is held busy meanwhile (Common/Objects/
// BusyHold.h); one deleted while held is done with, and freed when let go.
bool Gone(const Control* control) { return !control || control->GetBusyMark().IsDeleted(); }

bool WantsFocus(Control* control)
{
    const BusyHold<Control> held(control);
    return !Gone(control) && control->WantFocus() && !Gone(control);
}

// Most scenes hold fewer controls, so a build allocates once.
constexpr size_t RESERVED_CONTROLS = 256;

// A control that is shown and not transparent takes part in input, and so
// may its children; anything else keeps input from its whole subtree.
Control* TakingPart(Actor* actor)
{
    if (!actor->IsPresented())
        return nullptr;
    Control* control = DynamicCast<Control>(actor);
    return control && !control->GetTransparent() ? control : nullptr;
}

void Collect(Actor* actor, std::vector<Control*>& list)
{
    Control* control = TakingPart(actor);
    if (!control)
        return;
    // Children before their parent, so the deepest control comes first.
    actor->GetActors().ForEachActive([&list](Actor* child) { Collect(child, list); });
    list.push_back(control);
}

// The reachable part ends at the first modal control.
int FindReachableEnd(const std::vector<Control*>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->GetModal())
            return static_cast<int>(i);
    return static_cast<int>(list.size()) - 1;
}

Control* PickDefaultFocus(const std::vector<Control*>& list)
{
    const int end = FindReachableEnd(list);
    // By place: a later question may delete the best so far, which then
    // leaves the list.
    int best = -1;
    int bestScore = -1;
    for (int i = 0; i <= end; ++i) {
        Control* control = list[i];
        if (!WantsFocus(control))
            continue;
        const int score = (control->GetDefaultFocus() ? 1 : 0) + control->GetFocusStamp();
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best < 0 || Gone(list[best]) ? nullptr : list[best];
}

// Cycles through the reachable part, wrapping around, back to the current
// control itself when nothing else wants the focus.
Control* FindNeighbour(const std::vector<Control*>& list, Control* current, bool forward)
{
    const int end = FindReachableEnd(list);
    if (end < 0)
        return nullptr;
    auto found = std::find(list.begin(), list.end(), current);
    if (found == list.end())
        return nullptr;
    const int i = static_cast<int>(found - list.begin());
    const int count = end + 1;
    for (int k = 0; k <= end; ++k) {
        Control* candidate = forward ? list[(i + k + 1) % count] : list[(i + end - k) % count];
        if (WantsFocus(candidate))
            return candidate;
    }
    return nullptr;
}

Control* ControlAt(const std::vector<Control*>& list, const Vector2& point)
{
    const int end = FindReachableEnd(list);
    for (int i = 0; i <= end; ++i) {
        Control* control = list[i];
        const BusyHold<Control> held(control);
        if (WantsFocus(control) && control->HitTest(point) && !Gone(control))
            return control;
    }
    return nullptr;
}

bool IsReachable(const std::vector<Control*>& list, Control* control)
{
    const int end = FindReachableEnd(list);
    return std::find(list.begin(), list.begin() + (end + 1), control) != list.begin() + (end + 1)
        && WantsFocus(control);
}

Vector2 CursorOf(int player) { return InputSystem::GetInstance()->GetVirtualDevice(player)->GetCursorPos(); }

} // namespace

FocusManager::FocusManager() = default;

FocusManager::~FocusManager() = default;

Control* FocusManager::GetHovered(int player) const
{
    if (player < 0 || player >= VirtualInputDevice::PLAYER_COUNT)
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Zobrel::FocusManager.GetHovered(): player %d is outside 0..%d", player,
                VirtualInputDevice::PLAYER_COUNT - 1));
    return hovered[player];
}

void FocusManager::SetFocus(Control* control)
{
    const BusyHold<Control> held(control);
    if (control && (control == focused || !WantsFocus(control)))
        return;
    if (control == focused)
        return;
    focusing = control;
    if (Control* previous = focused) {
        const BusyHold<Control> heldPrevious(previous);
        previous->OnFocusLost();
        // A focus handler moved the focus itself or deleted the control that
        // was to get it.
        if (focusing != control || focused != previous || (control && Gone(control))) {
            focusing = nullptr;
            return;
        }
    }
    focusing = nullptr;
    focused = control;
    if (control) {
        control->SetFocusStamp(focusCounter++);
        control->OnFocusGained();
    }
}

void FocusManager::ForgetControl(Control* control)
{
    if (focused == control)
        focused = nullptr;
    if (focusing == control)
        focusing = nullptr;
    std::replace(hovered.begin(), hovered.end(), control, static_cast<Control*>(nullptr));
    // A handler that deletes a control (a dialog closing on a click) must not
    // leave it in the list still being delivered to.
    for (ControlList* list : dispatching)
        std::replace(list->begin(), list->end(), control, static_cast<Control*>(nullptr));
}

bool FocusManager::HandsInputTo(Control* control) const
{
    // The way Collect goes down, walked up.
    for (Actor* actor = control; rootScene && actor && TakingPart(actor); actor = actor->GetParent()) {
        Actor* parent = actor->GetParent();
        // The root's own children count even when marked ignored.
        if (parent == rootScene)
            return true;
        const int index = parent ? parent->GetActors().IndexOf(actor) : -1;
        if (index < 0 || parent->GetActors().IsIgnored(index))
            return false;
    }
    return false;
}

void FocusManager::BuildControlList(ControlList& list) const
{
    list.clear();
    list.reserve(RESERVED_CONTROLS);
    // The root's own children count even when marked ignored.
    rootScene->GetActors().ForEachPresent([&list](Actor* child) { Collect(child, list); });
}

void FocusManager::DispatchFrameEvents()
{
    if (inputBlockTime > 0 || !rootScene)
        return;
    for (const InputEvent& event : InputSystem::GetInstance()->GetFrameEvents())
        DispatchEvent(event);
}

void FocusManager::DispatchEvent(const InputEvent& event)
{
    ControlList list;
    BuildControlList(list);
    dispatching.push_back(&list);
    for (Control*& entry : hovered)
        if (entry && std::find(list.begin(), list.end(), entry) == list.end())
            entry = nullptr;
    Navigate(list, event);
    if (Control* control = focused) {
        const BusyHold<Control> held(control);
        if (control->WantInput() && !Gone(control) && control == focused)
            control->DoFocusedInput(event);
    }
    Deliver(list, event);
    dispatching.pop_back();
}

void FocusManager::Navigate(const ControlList& list, const InputEvent& event)
{
    const int player = event.deviceIndex;
    if (player < 0 || player >= VirtualInputDevice::PLAYER_COUNT)
        return;
    const bool next = event.IsVirtualButtonDownOrRepeat("NEXT");
    if (next || event.IsVirtualButtonDownOrRepeat("PREVIOUS")) {
        SetFocus(focused ? FindNeighbour(list, focused, next) : PickDefaultFocus(list));
    } else if (event.IsVirtualButtonDown("BUTTON_A")) {
        Control* control = ControlAt(list, CursorOf(player));
        const BusyHold<Control> held(control);
        if (control)
            SetFocus(control);
        hovered[player] = Gone(control) ? nullptr : control;
    } else if (event.IsVirtualAnyOf2AxesChange("X", "Y")) {
        Control* control = ControlAt(list, CursorOf(player));
        if (control == hovered[player])
            return;
        const BusyHold<Control> held(control);
        SetFocus(control);
        hovered[player] = Gone(control) ? nullptr : control;
    }
}

void FocusManager::Deliver(ControlList& list, const InputEvent& event)
{
    bool modalPhase = true;
    // Entries turn null when a handler destroys their control; the control
    // being delivered to is held, so its handlers may delete it.
    for (size_t i = 0; i < list.size(); ++i) {
        Control* control = list[i];
        const BusyHold<Control> held(control);
        if (!control || !control->WantInput() || Gone(control))
            continue;
        if (modalPhase)
            control->DoModalInput(event);
        if (Gone(control))
            continue;
        if (control->GetModal())
            modalPhase = false;
        control->DoOtherInput(event);
    }
}

void FocusManager::Update(int elapsedMilliseconds)
{
    if (!rootScene)
        return;
    if (inputBlockTime > 0)
        inputBlockTime -= elapsedMilliseconds;
    if (!focused)
        return;
    ControlList list;
    BuildControlList(list);
    if (IsReachable(list, focused) || !focused)
        return;
    Control* lost = focused;
    const BusyHold<Control> held(lost);
    lost->OnFocusLost();
    if (focused == lost)
        focused = nullptr;
}

} // namespace Zobrel
