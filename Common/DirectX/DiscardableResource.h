#pragma once

namespace Zobrel::wxWidgets {

// A device object that lives in the device's own memory and must be given up
// before every device reset; its owner creates it again on next use.
class DiscardableResource {
public:
    virtual ~DiscardableResource() = default;
    virtual void OnDeviceLost() = 0;
};

} // namespace Zobrel::wxWidgets
