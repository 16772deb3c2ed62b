/*
 * Keeps the list of devices that present into a window and tells each of them when the window goes
 * away.
 */
#include "Platforms/Direct3D8/DeviceWindow.h"

#include "Platforms/Direct3D8/DeviceBase.h"

#include <algorithm>

namespace Zobrel {

DeviceWindow::~DeviceWindow() { DetachAll(); }

// A device attached twice is listed twice; Detach removes every entry for it.
void DeviceWindow::Attach(Detail::DeviceBase* device) { devices_.push_back(device); }

void DeviceWindow::Detach(Detail::DeviceBase* device)
{
    devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
}

void DeviceWindow::DetachAll()
{
    // The device's handler detaches it; work on a copy.
    const auto devices = devices_;
    // The list is emptied before the handlers run, so a Detach called from a handler finds nothing
    // to remove and cannot disturb the loop.
    devices_.clear();
    for (Detail::DeviceBase* device : devices)
        device->OnWindowDestroyed();
}

} // namespace Zobrel
