#pragma once

#include "Bindings/ToluaBase.h"
#include "Bindings/ToluaHelpers.h"
#include "Common/Scene/Actor.h"

namespace Zobrel {

// The actor operations a script may take over, on top of any actor class:
// each runs the bound value's method of the same name when it has one, else
// `Base`'s own. Shared by the callback classes of the actor, graphic, control
// and scene, which differ only in the base they fall back on.
template <class Base>
class ScriptActor : public Base {
public:
    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }

    void ToLuaEnforceClassWrapper() override { instance_.CallMethod("ToLuaEnforceClassWrapper"); }

    void Assign(const Actor* source) override
    {
        if (!instance_.PushMethod("Assign"))
            return Base::Assign(source);
        instance_.PushObject(const_cast<Actor*>(source));
        instance_.Call(1);
    }

    void AssignRecursive(const Actor* source) override
    {
        if (!instance_.PushMethod("AssignRecursive"))
            return Base::AssignRecursive(source);
        instance_.PushObject(const_cast<Actor*>(source));
        instance_.Call(1);
    }

    void Update(int timeDelta) override
    {
        if (!instance_.PushMethod("Update"))
            return Base::Update(timeDelta);
        instance_.PushInteger(timeDelta);
        instance_.Call(1);
    }

    bool HitTestInContext(const RenderContext& context, const Vector2& point) override
    {
        if (!instance_.PushMethod("HitTestInContext"))
            return Base::HitTestInContext(context, point);
        ToluaPushCopy(instance_.GetState(), context, "const Zobrel::RenderContext");
        ToluaPushCopy(instance_.GetState(), point, "const Zobrel::Vector2");
        return instance_.CallForTruth(2);
    }

    void RenderInContext(const RenderContext& context) override
    {
        if (!instance_.PushMethod("RenderInContext"))
            return Base::RenderInContext(context);
        ToluaPushCopy(instance_.GetState(), context, "const Zobrel::RenderContext");
        instance_.Call(1);
    }

    void OnBasePathChanged() override
    {
        if (!instance_.CallMethod("OnBasePathChanged"))
            Base::OnBasePathChanged();
    }

protected:
    ToluaBase instance_;
};

} // namespace Zobrel
