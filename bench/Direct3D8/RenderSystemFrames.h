#pragma once

#include "Platforms/Direct3D8/Direct3D8.h"

namespace VandrilBench {

// The sprite frames again, drawn by the engine's render system on the given
// device, then a frame of text in the built-in font; prints a median frame
// time for each, as figures against the raw-OpenGL frames.
void MeasureRenderSystemFrames(Zobrel::IDirect3D8* direct3D, Zobrel::IDirect3DDevice8* device);

} // namespace VandrilBench
