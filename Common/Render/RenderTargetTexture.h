#pragma once

#include "Common/Render/Texture.h"

namespace Zobrel {

// A texture the renderer can draw into; platforms create the device side.
class RenderTargetTexture : public Texture {
};

} // namespace Zobrel
