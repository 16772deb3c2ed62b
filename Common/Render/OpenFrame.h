#pragma once

#include "Common/Render/RenderSystem.h"

namespace Zobrel {

// A frame of the render system, begun with the scope and ended on every way
// out of it: a frame left open would refuse the next one and keep the screen
// surfaces the frame holds.
class OpenFrame {
public:
    explicit OpenFrame(RenderSystem& render)
        : render_(render)
    {
        render_.BeginFrame();
    }
    ~OpenFrame() { render_.EndFrame(); }
    OpenFrame(const OpenFrame&) = delete;
    OpenFrame& operator=(const OpenFrame&) = delete;

private:
    RenderSystem& render_;
};

} // namespace Zobrel
