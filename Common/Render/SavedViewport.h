#pragma once

#include "Common/Core/IntVector2.h"
#include "Common/Render/RenderSystem.h"

namespace Zobrel {

// The viewport as it was when the scope began, set again on every way out of
// it, an error included.
class SavedViewport {
public:
    explicit SavedViewport(RenderSystem& render)
        : render_(render)
    {
        render_.GetViewport(position_, size_);
    }
    ~SavedViewport() { render_.SetViewport(position_, size_); }
    SavedViewport(const SavedViewport&) = delete;
    SavedViewport& operator=(const SavedViewport&) = delete;

private:
    RenderSystem& render_;
    IntVector2 position_;
    IntVector2 size_;
};

} // namespace Zobrel
