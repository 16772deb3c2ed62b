#pragma once

#include "Platforms/Direct3D8/D3D8Types.h"

namespace Zobrel::wxWidgets {

// A failed result (negative) is fatal: "Failed to " + what + ". \nDirectX
// Error: " + the error's name. Success passes the result through.
HRESULT CheckD3DResult(const char* what, HRESULT result);

} // namespace Zobrel::wxWidgets
