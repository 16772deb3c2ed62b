/*
 * Each function forwards its arguments, and any result, to the Actor member named by
 * qualification; that qualification is what keeps a call from landing back in the script's
 * override.
 */
#include "Bindings/Lua__Actor.h"

namespace Zobrel {

void Lua__Actor::Actor__Assign(const Actor* source) { Actor::Assign(source); }

void Lua__Actor::Actor__AssignRecursive(const Actor* source) { Actor::AssignRecursive(source); }

void Lua__Actor::Actor__Update(int timeDelta) { Actor::Update(timeDelta); }

bool Lua__Actor::Actor__HitTestInContext(const RenderContext& context, const Vector2& point)
{
    return Actor::HitTestInContext(context, point);
}

void Lua__Actor::Actor__RenderInContext(const RenderContext& context) { Actor::RenderInContext(context); }

void Lua__Actor::Actor__OnBasePathChanged() { Actor::OnBasePathChanged(); }

} // namespace Zobrel
