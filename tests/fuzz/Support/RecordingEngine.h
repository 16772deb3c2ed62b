#pragma once

namespace VandrilFuzz {

// The engine's drawing services over a recording device, as the program
// starts them: platform files, bundles, variables, device textures, the
// texture manager, the render system and fonts. Once per process; later
// calls do nothing.
void StartRecordingEngine();

// Forgets the device calls recorded so far, so that a long run stays small.
void ClearRecordedCalls();

} // namespace VandrilFuzz
