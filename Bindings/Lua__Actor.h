#pragma once

#include "Bindings/ScriptActor.h"

namespace Zobrel {

// The actor a script implements. The base-call functions run the engine's
// own operation without virtual dispatch, so an override can do the engine
// work without calling itself again.
class Lua__Actor : public ScriptActor<Actor> {
public:
    void Actor__Assign(const Actor* source);
    void Actor__AssignRecursive(const Actor* source);
    void Actor__Update(int timeDelta);
    bool Actor__HitTestInContext(const RenderContext& context, const Vector2& point);
    void Actor__RenderInContext(const RenderContext& context);
    void Actor__OnBasePathChanged();
};

} // namespace Zobrel
