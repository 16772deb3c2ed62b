#pragma once

#include "Common/Core/SubSystemSingleton.h"
#include "Common/Input/InputHost.h"
#include "Platforms/wxWidgets/InputSystem.h"
#include "Platforms/wxWidgets/PlatformInput.h"
#include "Platforms/wxWidgets/Keyboard.h"
#include "Platforms/wxWidgets/Mouse.h"

#include <gtest/gtest.h>

#include <wx/event.h>

#include <string>
#include <vector>

namespace InputTesting {

using namespace Zobrel;

// Stands in for the application's window: a fixed extent and client size,
// and a record of system cursor requests.
class FakeInputHost : public InputHost {
public:
    Aabb2 GetWindowVirtualExtent() const override { return extent; }
    IntVector2 GetWindowClientSize() const override { return clientSize; }
    void SetSystemCursor(const std::string& image, int hotspotX, int hotspotY) override
    {
        systemCursors.push_back(image + "@" + std::to_string(hotspotX) + "," + std::to_string(hotspotY));
    }

    Aabb2 extent { { 0.0f, 0.0f }, { 1024.0f, 768.0f } };
    IntVector2 clientSize { 1024, 768 };
    std::vector<std::string> systemCursors;
};

// The desktop input system as the program makes it, with a fake window.
class DesktopInputTest : public testing::Test {
protected:
    void SetUp() override
    {
        wxWidgets::InstallPlatformInput();
        SubSystemSingleton<InputSystem, wxWidgets::InputSystem>::Create();
        InputHost::Install(&host);
    }
    void TearDown() override
    {
        InputHost::Install(nullptr);
        SubSystemSingleton<InputSystem, wxWidgets::InputSystem>::Destroy();
    }

    static InputSystem& Input() { return *InputSystem::GetInstance(); }
    static wxWidgets::Mouse& GetMouse() { return static_cast<wxWidgets::Mouse&>(*Input().GetDevice("MOUSE", 0)); }
    static wxWidgets::Keyboard& GetKeyboard()
    {
        return static_cast<wxWidgets::Keyboard&>(*Input().GetDevice("KEYBOARD", 0));
    }

    static void Click(wxEventType type)
    {
        wxMouseEvent event(type);
        GetMouse().OnMouseEvent(event);
    }
    static void Key(wxEventType type, int code)
    {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        // The toolkit leaves an event made by hand without raw flags; none
        // is a platform that gives no hardware key code.
        event.m_rawFlags = 0;
        GetKeyboard().OnKeyEvent(event);
    }

    // The frame's events as "DEVICE index COMPONENT type" lines.
    static std::vector<std::string> FrameEvents()
    {
        std::vector<std::string> lines;
        for (const InputEvent& event : Input().GetFrameEvents())
            lines.push_back(event.deviceType + " " + std::to_string(event.deviceIndex) + " " + event.componentId
                            + " " + std::to_string(event.type));
        return lines;
    }

    FakeInputHost host;
};

} // namespace InputTesting
