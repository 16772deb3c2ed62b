#pragma once

#include "Common/Objects/BusyHold.h"
#include "Common/Objects/ObjectOwner.h"

namespace Zobrel {

// How the application tells the game about frames, closing and focus. Every
// notification does nothing here; the game's script overrides the ones it
// wants.
//
// A listener is no engine object, but it follows the same two rules: the
// application's listener slot owns the installed one (no script deletes it
// while it is installed), and a listener whose notification runs script
// code holds itself busy for the call, so that a script deleting it there
// frees it only when the notification returns.
class ApplicationListener {
public:
    ApplicationListener() = default;
    // One that goes while installed leaves the application's slot first.
    virtual ~ApplicationListener() { ownerRecord.Release(this); }
    ApplicationListener(const ApplicationListener&) = delete;
    ApplicationListener& operator=(const ApplicationListener&) = delete;

    virtual void OnUpdate(int milliseconds) { (void)milliseconds; }
    virtual void OnClose() {}
    virtual void OnInputDeviceListChange() {}
    virtual void OnGainFocus() {}
    virtual void OnLoseFocus() {}

    OwnerRecord& GetOwnerRecord() { return ownerRecord; }
    const OwnerRecord& GetOwnerRecord() const { return ownerRecord; }
    BusyMark& GetBusyMark() const { return busyMark; }

private:
    OwnerRecord ownerRecord;
    mutable BusyMark busyMark;
};

} // namespace Zobrel
