#include "Common/Scene/Control.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Scene/ClassMetadata.h"
#include "Common/Scene/SceneServices.h"

#include <array>
#include <typeinfo>

namespace Zobrel {

void Control::RegisterProperties()
{
    RegisterAnimatableProperty<Control, bool>("Transparent", &Control::GetTransparent, &Control::SetTransparent);
    RegisterAnimatableProperty<Control, bool>("Enabled", &Control::GetEnabled, &Control::SetEnabled);
    RegisterProperty<Control, bool>("DefaultFocus", &Control::GetDefaultFocus, &Control::SetDefaultFocus);
    RegisterProperty<Control, bool>("Modal", &Control::GetModal, &Control::SetModal);
    SetClassMetadata<Control>(MakeClassMetadata({
        "'Metadata::BoolProperty' { Name 'Transparent' }",
        "'Metadata::BoolProperty' { Name 'Enabled' }",
        "'Metadata::BoolProperty' { Name 'DefaultFocus' }",
        "'Metadata::BoolProperty' { Name 'Modal' }",
    }));
}

Control::~Control()
{
    // The focus manager must not keep pointing at a deleted control.
    if (FocusService* focus = GetFocusManager())
        focus->ForgetControl(this);
}

FocusService* Control::GetFocusManager() { return SceneServices::GetFocusService(); }

void Control::DoFocusedInput(const InputEvent&) {}
void Control::DoModalInput(const InputEvent&) {}
void Control::DoOtherInput(const InputEvent&) {}

namespace {

// The input dispatch asks every control of a scene for every event whether it
// and its ancestors are enabled, so the ancestor walk must not pay a full
// dynamic cast per ancestor. Whether an actor really is a Control depends on
// its dynamic type alone, and a scene holds few distinct types: the answers
// for the last types met are remembered.
class ControlTypeCache {
public:
    bool IsControl(const Actor* actor)
    {
        const std::type_info* type = &typeid(*actor);
        for (const Entry& entry : entries)
            if (entry.type == type)
                return entry.isControl;
        Entry& entry = entries[next];
        next = (next + 1) % entries.size();
        entry = { type, dynamic_cast<const Control*>(actor) != nullptr };
        return entry.isControl;
    }

private:
    struct Entry {
        const std::type_info* type = nullptr;
        bool isControl = false;
    };
    std::array<Entry, 8> entries {};
    size_t next = 0;
};

thread_local ControlTypeCache controlTypes;

} // namespace

bool Control::IsEnabledInHierarchy() const
{
    // As DynamicCast<Control> on every actor up to the root: the class
    // description must say Control and the object must really be one (this
    // one is). The cheap tests come first, so that enabled controls never
    // need their class description read.
    if (!enabled && IsKindOf(GetClassInfo()))
        return false;
    ControlTypeCache& cache = controlTypes;
    for (const Actor* actor = GetParent(); actor; actor = actor->GetParent()) {
        if (cache.IsControl(actor) && !static_cast<const Control*>(actor)->enabled
            && actor->IsKindOf(GetClassInfo()))
            return false;
    }
    return true;
}

bool Control::WantFocus() { return focusable && IsEnabledInHierarchy() && IsPresentedInHierarchy(); }

bool Control::WantInput() { return IsEnabledInHierarchy(); }

void Control::TakeFocusAway()
{
    FocusService* focus = GetFocusManager();
    if (focus && focus->GetFocus() == this)
        focus->SetFocus(nullptr);
}

void Control::SetEnabled(bool value)
{
    if (value == enabled)
        return;
    TakeFocusAway();
    enabled = value;
}

void Control::SetVisible(bool value)
{
    if (value == GetVisible())
        return;
    TakeFocusAway();
    Graphic::SetVisible(value);
}

void Control::SetTransparent(bool value)
{
    TakeFocusAway();
    transparent = value;
}

void Control::SetFocus()
{
    if (FocusService* focus = GetFocusManager())
        focus->SetFocus(this);
}

void Control::KillFocus() { TakeFocusAway(); }

bool Control::HasFocus() const
{
    const FocusService* focus = GetFocusManager();
    return focus && focus->GetFocus() == this;
}

// Scripts may ask about any slot; only the players' slots can be hovered.
bool Control::IsHovered(int deviceSlot) const
{
    const FocusService* focus = GetFocusManager();
    return focus && IsDeviceSlot(deviceSlot) && focus->GetHovered(deviceSlot) == this;
}

} // namespace Zobrel
