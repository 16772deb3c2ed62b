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
        CallScriptMethod("ToLuaEnforceClassWrapper");
    }

    void Assign(const Actor* source) override
    {
        const BusyHold busy(this);
        const BusyHold busySource(source);
        if (!instance_.PushMethod("Assign"))
            return Base::Assign(source);
        instance_.PushObject(const_cast<Actor*>(source));
        CallScript(1);
    }

    void AssignRecursive(const Actor* source) override
    {
        const BusyHold busy(this);
        const BusyHold busySource(source);
        if (!instance_.PushMethod("AssignRecursive"))
            return Base::AssignRecursive(source);
        instance_.PushObject(const_cast<Actor*>(source));
        CallScript(1);
    }

    void Update(int timeDelta) override
    {
        const BusyHold busy(this);
        if (!instance_.PushMethod("Update"))
            return Base::Update(timeDelta);
        instance_.PushInteger(timeDelta);
        CallScript(1);
    }

    bool HitTestInContext(const RenderContext& context, const Vector2& point) override
    {
        const BusyHold busy(this);
        if (!instance_.PushMethod("HitTestInContext"))
            return Base::HitTestInContext(context, point);
        instance_.PushConstReference(&context, "const Zobrel::RenderContext");
        instance_.PushConstReference(&point, "const Zobrel::Vector2");
        return CallScriptForTruth(2);
    }

    void RenderInContext(const RenderContext& context) override
    {
        const BusyHold busy(this);
        if (!instance_.PushMethod("RenderInContext"))
            return Base::RenderInContext(context);
        instance_.PushConstReference(&context, "const Zobrel::RenderContext");
        CallScript(1);
    }

    void OnBasePathChanged() override
    {
        const BusyHold busy(this);
        if (!CallScriptMethod("OnBasePathChanged"))
            Base::OnBasePathChanged();
    }

protected:
    // The calls of what instance_.PushMethod pushed, made while the
    // operation holds the actor.
    void CallScript(int argumentCount) const { instance_.Call(argumentCount); }
    bool CallScriptForTruth(int argumentCount) const { return instance_.CallForTruth(argumentCount); }
    lua_State* CallScriptForResult(int argumentCount) const { return instance_.CallForResult(argumentCount); }
    bool CallScriptMethod(const char* name) const { return instance_.CallMethod(name); }

    ToluaBase instance_;
};

} // namespace Zobrel
