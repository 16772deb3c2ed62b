#pragma once

#include "Bindings/ToluaBase.h"
#include "Bindings/ToluaHelpers.h"
#include "Common/Scene/Actor.h"
#include "Common/Objects/BusyHold.h"

namespace Zobrel {

// The actor operations a script may take over, on top of any actor class:
// each runs the bound value's method of the same name when it has one, else
// `Base`'s own. Shared by the callback classes of the actor, graphic, control
// and scene, which differ only in the base they fall back on.
//
// Each operation holds the actor busy (Common/Objects/BusyHold.h) from before
// it looks the method up, since the look-up itself may run script code (an
// instance table's __index), until it returns: whatever the script deletes,
// the actor lives until the engine code around the call is done with it.
template <class Base>
class ScriptActor : public Base {
public:
    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }

    void ToLuaEnforceClassWrapper() override
    {
        const BusyHold busy(this);
        instance_.CallMethod("ToLuaEnforceClassWrapper");
    }

    void Assign(const Actor* source) override
    {
        const BusyHold busy(this);
        const BusyHold busySource(source);
        ScriptMethodCall call = instance_.PushMethod("Assign");
        if (!call)
            return Base::Assign(source);
        call.PushObject(const_cast<Actor*>(source));
        call.Call(1);
    }

    void AssignRecursive(const Actor* source) override
    {
        const BusyHold busy(this);
        const BusyHold busySource(source);
        ScriptMethodCall call = instance_.PushMethod("AssignRecursive");
        if (!call)
            return Base::AssignRecursive(source);
        call.PushObject(const_cast<Actor*>(source));
        call.Call(1);
    }

    void Update(int timeDelta) override
    {
        const BusyHold busy(this);
        ScriptMethodCall call = instance_.PushMethod("Update");
        if (!call)
            return Base::Update(timeDelta);
        call.PushInteger(timeDelta);
        call.Call(1);
    }

    bool HitTestInContext(const RenderContext& context, const Vector2& point) override
    {
        const BusyHold busy(this);
        ScriptMethodCall call = instance_.PushMethod("HitTestInContext");
        if (!call)
            return Base::HitTestInContext(context, point);
        call.PushConstReference(&context, "const Zobrel::RenderContext");
        call.PushConstReference(&point, "const Zobrel::Vector2");
        return call.CallForTruth(2);
    }

    void RenderInContext(const RenderContext& context) override
    {
        const BusyHold busy(this);
        ScriptMethodCall call = instance_.PushMethod("RenderInContext");
        if (!call)
            return Base::RenderInContext(context);
        call.PushConstReference(&context, "const Zobrel::RenderContext");
        call.Call(1);
    }

    void OnBasePathChanged() override
    {
        const BusyHold busy(this);
        if (!instance_.CallMethod("OnBasePathChanged"))
            Base::OnBasePathChanged();
    }

protected:
    ToluaBase instance_;
};

} // namespace Zobrel
