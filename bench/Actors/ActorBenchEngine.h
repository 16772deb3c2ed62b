#pragma once

#include "Platforms/Direct3D8/Direct3D8.h"
#include "Platforms/Direct3D8/GlxWindow.h"

#include <functional>
#include <string>

namespace Zobrel {
class Actor;
} // namespace Zobrel

namespace VandrilBench {

// The engine as the program sets it up for drawing actors: files and
// bundles, the actor classes, an OpenGL device in a benchmark window, device
// textures, the texture manager, the render system and fonts. A content
// folder of its own is mounted, holding the sprite picture as "sprite.png".
class ActorBenchEngine {
public:
    ActorBenchEngine();
    ~ActorBenchEngine();
    ActorBenchEngine(const ActorBenchEngine&) = delete;
    ActorBenchEngine& operator=(const ActorBenchEngine&) = delete;

    // Empty when the engine is ready to draw, else why not.
    const std::string& Error() const { return error; }

    // The engine's frame: begin, clear, draw, end, present, finish.
    void RenderFrame(const std::function<void()>& draw);
    // The game loop's order: update, load, render, unload.
    void SceneFrame(Zobrel::Actor& root);

private:
    void StartServices();

    std::string folder;
    std::string error;
    Zobrel::GlxWindow window;
    Zobrel::IDirect3D8* direct3D = nullptr;
    Zobrel::IDirect3DDevice8* device = nullptr;
    bool started = false;
};

} // namespace VandrilBench
