#pragma once

#include "Platforms/Direct3D8/D3D8Types.h"

namespace Zobrel {

// Which texture formats the devices accept (CheckDeviceFormat,
// CreateTexture). The OpenGL object clears the compressed formats when the
// driver cannot upload S3TC; tests switch formats off to reach the engine's
// fallbacks.
bool IsTextureFormatAccepted(D3DFORMAT format);
void SetTextureFormatAccepted(D3DFORMAT format, bool accepted);
// Back to the defaults: every format of the subset accepted.
void ResetTextureFormatTable();

} // namespace Zobrel
