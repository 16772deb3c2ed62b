#pragma once

#include <string>

namespace Zobrel::Detail {

// What the machine's OpenGL offers, found once with a small off-screen
// context on the default X display.
struct OpenGLCapabilities {
    bool usable = false;
    std::string reason; // why not usable
    bool s3tc = false;
    int maxClipPlanes = 0;
    int maxTextureSize = 0;
    int maxLights = 0;
};

// The first call probes on the main thread, unless a probe was begun.
const OpenGLCapabilities& ProbeOpenGL();

// Opens the probe's display connection, on the main thread (see
// OpenDisplay), and starts the probe on another thread, which only uses that
// connection; the first ProbeOpenGL then takes its outcome.
void BeginProbingOpenGL();

} // namespace Zobrel::Detail
