#pragma once

#include "Common/Core/RenderContext.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Render/TransformPush.h"

namespace Zobrel {

// For drawing actors: the context's transform placed on the world
// transform and its blend mode (or another) set, for the scope. The world
// transform comes back on every way out, an error included; the blend mode
// stays set afterwards, as the engine has always left it.
class RenderContextPush {
public:
    explicit RenderContextPush(const RenderContext& context)
        : RenderContextPush(context, static_cast<BlendMode>(context.blendMode))
    {
    }
    RenderContextPush(const RenderContext& context, BlendMode blendMode)
        : RenderContextPush(*RenderSystem::GetInstance(), context, blendMode)
    {
    }
    RenderContextPush(const RenderContextPush&) = delete;
    RenderContextPush& operator=(const RenderContextPush&) = delete;

private:
    RenderContextPush(RenderSystem& render, const RenderContext& context, BlendMode blendMode)
        : world_(render, false)
    {
        render.MultiplyWorldTransform(context.transform);
        render.SetBlendMode(blendMode);
    }

    TransformPush world_;
};

} // namespace Zobrel
