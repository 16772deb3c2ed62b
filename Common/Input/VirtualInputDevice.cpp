/*
 * Implements each player's virtual device: it claims a player slot, creates two axes and eight
 * buttons, and binds them to the mouse on desktop platforms or to the finger on touch platforms.
 * Each update copies the state of the bound physical components that the input system finds for
 * the same player. When events are processed, it then rewrites each pending event of those devices
 * into one VIRTUAL event per matching binding, keeping the physical source so that a hold can
 * follow it. A binding whose physical component is missing or of the other kind ends the program.
 */
#include "Common/Input/VirtualInputDevice.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Platform.h"
#include "Common/Core/Strings.h"
#include "Common/Input/InputHost.h"
#include "Common/Input/InputSystem.h"

#include <algorithm>
#include <map>

namespace Zobrel {

namespace {

// Which players have a device; a player index can be owned once at a time.
bool playerSlotInUse[VirtualInputDevice::PLAYER_COUNT] = {};

bool IsDesktopPlatform(int platform)
{
    return platform == PLATFORM_WIN32 || platform == PLATFORM_MACOSX || platform == PLATFORM_LINUX;
}

bool IsTouchPlatform(int platform) { return platform == PLATFORM_IPHONE || platform == PLATFORM_ANDROID; }

const char* KindName(int kind) { return kind == VirtualBinding::BUTTON ? "button" : "axis"; }

bool HasComponentOfKind(const InputDevice& device, const std::string& name, int kind)
{
    return kind == VirtualBinding::BUTTON ? device.GetButton(name) != nullptr
                                          : device.GetAxis(name) != nullptr;
}

// A binding whose physical component is missing or of the other kind could
// never follow its device; `operation` names the call that found it.
void CheckPhysicalComponent(const char* operation, const VirtualBinding& binding, const InputDevice& device)
{
    if (HasComponentOfKind(device, binding.physicalComponent, binding.kind))
        return;
    PanicErrorString(__FILE__, __LINE__,
        Sprintf("Zobrel::VirtualInputDevice.%s(): device \"%s\" has no %s \"%s\" for \"%s\"", operation,
            binding.deviceType.c_str(), KindName(binding.kind), binding.physicalComponent.c_str(),
            binding.virtualComponent.c_str()));
}

// An empty or inverted extent, for example mins 10 and maxs 5, has size zero, so every pixel maps
// onto its minimum.
float ExtentSize(float min, float max) { return max > min ? max - min : 0.0f; }

// A window with no drawing area maps every pixel onto the extent's minimum.
float ToExtent(float min, float size, float pixels, int clientSize)
{
    // For example, an extent from 0 to 1600 over a client 800 pixels wide maps pixel 200 to 0 +
    // (1600 / 800) * 200 = 400.
    return clientSize > 0 ? min + (size / static_cast<float>(clientSize)) * pixels : min;
}

} // namespace

VirtualInputDevice::VirtualInputDevice(int playerIndex, InputSystem* inputSystem)
    : InputDevice("VIRTUAL", playerIndex)
    , inputSystem(inputSystem)
{
    // The range is checked before the index is used on playerSlotInUse.
    if (playerIndex < 0 || playerIndex >= PLAYER_COUNT)
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Zobrel::VirtualInputDevice: player %d is outside 0..%d", playerIndex, PLAYER_COUNT - 1));
    if (playerSlotInUse[playerIndex])
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Zobrel::VirtualInputDevice: player %d already has a virtual device", playerIndex));
    // The slot stays claimed until the destructor clears it, so a new device for this index can
    // only be made after the old one is destroyed.
    playerSlotInUse[playerIndex] = true;
    AddAxis("X", 0.0f, 0.0f, 0.0f);
    AddAxis("Y", 0.0f, 0.0f, 0.0f);
    for (const char* name : { "BUTTON_A", "BUTTON_B", "OK", "CANCEL", "NEXT", "PREVIOUS", "INCREASE", "DECREASE" })
        AddButton(name);
    // Bindings made here are checked only against the devices the input system already has;
    // devices that appear later are checked by Update.
    SetupStandardBindings();
}

VirtualInputDevice::~VirtualInputDevice() { playerSlotInUse[GetPlayerIndex()] = false; }

VirtualInputDevice* VirtualInputDevice::Get(int playerIndex)
{
    return InputSystem::GetInstance()->GetVirtualDevice(playerIndex);
}

bool VirtualInputDevice::IsPlugged() const
{
    const int platform = GetCurrentPlatform();
    // A player counts as plugged only while the input system has a mouse (desktop) or a finger
    // (touch) with the same index; on any other platform it never does.
    if (IsDesktopPlatform(platform))
        return inputSystem->FindDevice("MOUSE", GetPlayerIndex()) != nullptr;
    if (IsTouchPlatform(platform))
        return inputSystem->FindDevice("FINGER", GetPlayerIndex()) != nullptr;
    return false;
}

void VirtualInputDevice::Bind(const std::string& virtualComponent, const std::string& deviceType,
                              const std::string& physicalComponent)
{
    int kind;
    // The virtual component's own kind decides the binding's kind, with buttons looked up first;
    // the physical component must then be of the same kind.
    if (GetButton(virtualComponent))
        kind = VirtualBinding::BUTTON;
    else if (GetAxis(virtualComponent))
        kind = VirtualBinding::AXIS;
    else
        PanicError(__FILE__, __LINE__, "Zobrel::VirtualInputDevice.Bind(): unrecognized input component type");
    VirtualBinding binding { kind, virtualComponent, deviceType, physicalComponent };
    // A device that is not there yet is checked when an update finds it.
    if (const InputDevice* device
        = inputSystem ? inputSystem->FindDevice(deviceType, GetPlayerIndex()) : nullptr)
        CheckPhysicalComponent("Bind", binding, *device);
    // Duplicate bindings are kept: Update copies state from the last one whose device is present,
    // and TranslateEvent emits an event for each one that matches.
    bindings.push_back(std::move(binding));
}

void VirtualInputDevice::SetupStandardBindings()
{
    const int platform = GetCurrentPlatform();
    if (IsDesktopPlatform(platform)) {
        Bind("X", "MOUSE", "X");
        Bind("Y", "MOUSE", "Y");
        Bind("BUTTON_A", "MOUSE", "LEFT_BUTTON");
        Bind("BUTTON_B", "MOUSE", "RIGHT_BUTTON");
        Bind("INCREASE", "MOUSE", "WHEEL_UP");
        Bind("DECREASE", "MOUSE", "WHEEL_DOWN");
    } else if (IsTouchPlatform(platform)) {
        Bind("X", "FINGER", "X");
        Bind("Y", "FINGER", "Y");
        Bind("BUTTON_A", "FINGER", "TOUCH");
    }
}

InputDevice* VirtualInputDevice::GetAssociatedDevice(const std::string& deviceType) const
{
    return inputSystem->FindDevice(deviceType, GetPlayerIndex());
}

Vector2 VirtualInputDevice::GetCursorPos() const
{
    const Vector2 pixels(GetAxisValue("X"), GetAxisValue("Y"));
    // With no host installed, the raw pixel values are returned unchanged.
    const InputHost* host = InputHost::GetInstalled();
    if (!host)
        return pixels;
    const Aabb2 extent = host->GetWindowVirtualExtent();
    const IntVector2 client = host->GetWindowClientSize();
    return { ToExtent(extent.mins.x, ExtentSize(extent.mins.x, extent.maxs.x), pixels.x, client.x),
             ToExtent(extent.mins.y, ExtentSize(extent.mins.y, extent.maxs.y), pixels.y, client.y) };
}

void VirtualInputDevice::Update(bool processEvents)
{
    // Events are cleared even when the device is disabled, so a disabled device reports no events,
    // while its axes and buttons keep the values from the last update.
    ClearEvents();
    if (!IsEnabled())
        return;

    // A later binding of the same virtual component wins; names come out in
    // ascending order.
    std::map<std::string, std::pair<const VirtualBinding*, InputDevice*>> recorded;
    // Each present device is listed once, in the order of its first binding, so that its pending
    // events are translated once.
    std::vector<InputDevice*> boundDevices;
    for (const VirtualBinding& binding : bindings) {
        InputDevice* device = inputSystem->FindDevice(binding.deviceType, GetPlayerIndex());
        if (!device)
            continue;
        // The check runs on every update because a device may first appear after Bind.
        CheckPhysicalComponent("Update", binding, *device);
        recorded[binding.virtualComponent] = { &binding, device };
        if (std::find(boundDevices.begin(), boundDevices.end(), device) == boundDevices.end())
            boundDevices.push_back(device);
    }
    for (const auto& [name, source] : recorded)
        CopyBoundState(*source.first, *source.second);

    if (!processEvents)
        return;
    // Events come from every bound device that is present, including one whose binding lost to a
    // later one for the same component: with BUTTON_A bound to the mouse and then to a key, the
    // state follows the key, but a mouse click still produces BUTTON_A events.
    for (const InputDevice* device : boundDevices)
        for (const InputEvent& event : device->GetPendingEvents())
            TranslateEvent(event);
}

void VirtualInputDevice::CopyBoundState(const VirtualBinding& binding, const InputDevice& device)
{
    if (binding.kind == VirtualBinding::AXIS) {
        // Update has just checked the physical component's presence and kind, and Bind derived the
        // kind from this device's own component.
        const InputAxis* physical = device.GetAxisSafe(binding.physicalComponent);
        InputAxis* axis = GetAxisSafe(binding.virtualComponent);
        axis->SetValue(physical->value);
        axis->SetRange(physical->rangeMin, physical->rangeMax);
    } else {
        GetButtonSafe(binding.virtualComponent)->SetPressed(device.GetButtonSafe(binding.physicalComponent)->pressed);
    }
}

void VirtualInputDevice::TranslateEvent(const InputEvent& event)
{
    // Update only takes events from devices found for this player's index, so any other index is
    // treated as fatal.
    if (event.deviceIndex != GetPlayerIndex())
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Zobrel::VirtualInputDevice.TranslateEvent(): event of \"%s\" %d reached player %d",
                event.deviceType.c_str(), event.deviceIndex, GetPlayerIndex()));
    for (const VirtualBinding& binding : bindings) {
        if (!StringEquals(binding.deviceType, event.deviceType)
            || !StringEquals(binding.physicalComponent, event.componentId))
            continue;
        // The copy keeps every other field of the physical event, and the source fields let
        // VirtualButtonHold match the release against the physical button that made the press.
        InputEvent translated = event;
        translated.deviceType = "VIRTUAL";
        translated.componentId = binding.virtualComponent;
        translated.sourceDeviceType = event.deviceType;
        translated.sourceComponentId = event.componentId;
        PushEvent(translated);
    }
}

} // namespace Zobrel
