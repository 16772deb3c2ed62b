#pragma once

#include "Common/Input/InputDevice.h"

#include <set>
#include <string>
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

    // Lets go of every button the device holds, with the event each release
    // gives: a window that has lost the focus hears no release of a key or
    // button let go meanwhile, and the next press would pass for a repeat.
    // A button still down is the pause's from then on (see TakesButton), so
    // that its own release, if it comes, is not a second one.
    void ReleaseHeldButtons(InputDevice& device)
    {
        for (const std::string& name : device.GetPressedButtonNames()) {
            device.SetButtonState(name, false);
            Push({ INPUT_BUTTON_UP, device.GetDeviceType(), device.GetDeviceIndex(), name });
            pausedPresses.insert(name);
        }
    }

    // While the game is paused (its window has no focus) it takes no input:
    // what is pressed, turned or typed meanwhile is dropped, not handed to
    // it when it comes back. Only the releases of what the device held
    // still arrive.
    void SetPaused(bool state) { paused = state; }
    bool IsPaused() const { return paused; }

    // Whether a device is to take a change of one of its buttons now. A
    // button pressed while paused stays the pause's until it is let go: its
    // release is dropped too, whenever it comes.
    bool TakesButton(const InputDevice& device, const std::string& name, bool pressed)
    {
        if (pressed) {
            if (paused)
                pausedPresses.insert(name);
            else
                pausedPresses.erase(name);
            return !paused;
        }
        if (pausedPresses.erase(name) > 0)
            return false;
        return !paused || device.IsButtonPressed(name);
    }
    // Whether a turn of a wheel belongs to the game. One turned while a
    // button pressed during the pause is held belongs to the pause: the
    // toolkit may hand it over only once the window has the focus again.
    bool TakesTurns() const { return !paused && pausedPresses.empty(); }
    // For a button the platform reports up: a release that went to another
    // window (one hidden while the button was down) ends its press as well.
    void ForgetPausedPress(const std::string& name) { pausedPresses.erase(name); }

private:
    std::vector<InputEvent> events;
    bool paused = false;
    // The buttons pressed while paused, or let go of at the focus loss,
    // whose release has not come since.
    std::set<std::string> pausedPresses;
};

} // namespace Zobrel::wxWidgets
