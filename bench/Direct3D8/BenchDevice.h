#pragma once

#include "Platforms/Direct3D8/Direct3D8.h"
#include "Platforms/Direct3D8/GlxWindow.h"

namespace VandrilBench {

// A windowed device of the benchmark size on the window, with a 16-bit depth
// buffer when asked; null when none could be made.
Zobrel::IDirect3DDevice8* CreateBenchDevice(Zobrel::IDirect3D8* direct3D, Zobrel::GlxWindow& window,
    bool depth = false);

} // namespace VandrilBench
