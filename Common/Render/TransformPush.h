#pragma once

#include "Common/Render/RenderSystem.h"

namespace Zobrel {

// Holds a pushed world transform, or with `withCamera` the pushed view and
// projection, and pops it on every way out of the scope: a script run inside
// may leave it with an error, and the next draw must not land through the
// transform of a drawing that was cut short. (Inline: actors take one for
// every draw.)
class TransformPush {
public:
    TransformPush(RenderSystem& render, bool withCamera)
        : render_(render)
        , withCamera_(withCamera)
    {
        render_.PushTransform(withCamera_);
    }
    ~TransformPush() { render_.PopTransform(withCamera_); }
    TransformPush(const TransformPush&) = delete;
    TransformPush& operator=(const TransformPush&) = delete;

private:
    RenderSystem& render_;
    const bool withCamera_;
};

} // namespace Zobrel
