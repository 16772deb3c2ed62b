#pragma once

#include "Common/Scene/Graphic.h"

namespace Zobrel {

class FocusService;
struct InputEvent;

// The graphic that takes part in focus and input. The focus manager reads
// its flags when it collects the controls of the scene tree and hands them
// each frame's input events; its own input operations do nothing, the
// skinned controls and script classes override them. Hiding, disabling or
// making transparent the focused control takes the focus away.
class Control : public AnimableClass<Control, Graphic> {
public:
    Control() = default;
    ~Control() override;

    static void RegisterProperties();

    void SetVisible(bool value) override;

    // Operations Control adds, in the order of the engine's virtual table.
    virtual void DoFocusedInput(const InputEvent& event);
    virtual void DoModalInput(const InputEvent& event);
    virtual void DoOtherInput(const InputEvent& event);
    virtual bool WantFocus();
    virtual bool WantInput();
    virtual void SetEnabled(bool value);
    virtual void OnFocusGained() {}
    virtual void OnFocusLost() {}

    // The application's focus manager, or null before it has one.
    static FocusService* GetFocusManager();
    void SetFocus();
    void KillFocus();
    bool HasFocus() const;
    bool IsHovered(int deviceSlot) const;

    bool GetTransparent() const { return transparent; }
    void SetTransparent(bool value);
    bool GetEnabled() const { return enabled; }
    bool GetDefaultFocus() const { return defaultFocus; }
    void SetDefaultFocus(bool value) { defaultFocus = value; }
    bool GetFocusable() const { return focusable; }
    void SetFocusable(bool value) { focusable = value; }
    bool GetModal() const { return modal; }
    void SetModal(bool value) { modal = value; }
    int GetFocusStamp() const { return focusStamp; }
    void SetFocusStamp(int value) { focusStamp = value; }

private:
    void TakeFocusAway();
    // Every control from this one up to the root is enabled; actors that are
    // not controls neither stop nor disable.
    bool IsEnabledInHierarchy() const;

    bool transparent = false;
    bool enabled = true;
    bool defaultFocus = false;
    bool focusable = false;
    bool modal = false;
    int focusStamp = 0;
};

template <>
inline constexpr const char* RegisteredClassName<Control> = "Zobrel::Control";

} // namespace Zobrel
