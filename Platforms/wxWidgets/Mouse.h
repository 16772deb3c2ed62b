#pragma once

#include "Common/Input/InputDevice.h"
#include "Platforms/wxWidgets/InputEventQueue.h"

class wxMouseEvent;

namespace Zobrel::wxWidgets {

// The desktop pointer: a position polled once per frame, buttons and the
// wheel from the render canvas's mouse events.
class Mouse : public InputDevice {
public:
    Mouse();

    // The pointer in client pixels of the render canvas.
    void SetPosition(int x, int y);
    void OnMouseEvent(const wxMouseEvent& event);
    // For the window losing the focus; see InputEventQueue.
    void ReleaseHeldButtons() { queuedEvents.ReleaseHeldButtons(*this); }
    // See InputEventQueue.
    void SetPaused(bool paused) { queuedEvents.SetPaused(paused); }

    void Update(bool processEvents) override;

private:
    void QueueButton(const char* name, bool pressed);

    InputEventQueue queuedEvents;
};

} // namespace Zobrel::wxWidgets
