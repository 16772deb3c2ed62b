#include "Common/Scene/Control.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Scene/ClassMetadata.h"
#include "Common/Scene/SceneServices.h"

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

bool Control::IsEnabledInHierarchy() const
{
    for (const Actor* actor = this; actor; actor = actor->GetParent()) {
        const Control* control = DynamicCast<Control>(actor);
        if (control && !control->enabled)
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

bool Control::IsHovered(int deviceSlot) const
{
    const FocusService* focus = GetFocusManager();
    return focus && focus->GetHovered(deviceSlot) == this;
}

} // namespace Zobrel
