#pragma once

#include "Common/Input/InputDevice.h"

#include <vector>

namespace Zobrel::wxWidgets {

// Holds what the platform delivered between two frames, so that a device
// hands its events to the engine once per frame, in delivery order.
class InputEventQueue {
public:
    void Push(const InputEvent& event) { events.push_back(event); }

    void MoveTo(InputDevice& device)
    {
        for (const InputEvent& event : events)
            device.PushEvent(event);
        events.clear();
    }

    void Clear() { events.clear(); }

private:
    std::vector<InputEvent> events;
};

} // namespace Zobrel::wxWidgets
