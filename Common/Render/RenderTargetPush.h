#pragma once

#include "Common/Render/RenderSystem.h"

namespace Zobrel {

// Draws go into `texture` for as long as the scope lives, and to the target
// below once it is left by any way, an error included; the pushed target
// holds a reference to the texture until then.
class RenderTargetPush {
public:
    RenderTargetPush(RenderSystem& render, Texture& texture)
        : render_(render)
    {
        render_.PushRenderTargetTexture(&texture);
    }
    ~RenderTargetPush() { render_.PopRenderTargetTexture(); }
    RenderTargetPush(const RenderTargetPush&) = delete;
    RenderTargetPush& operator=(const RenderTargetPush&) = delete;

private:
    RenderSystem& render_;
};

} // namespace Zobrel
