#pragma once

#include "Platforms/Direct3D8/Direct3D8.h"
#include "Platforms/Direct3D8/GlxWindow.h"

#include <functional>
#include <map>
#include <string>

namespace Zobrel {
class Actor;
}

namespace VandrilBench {

// The engine's drawing services on an OpenGL device in a benchmark-sized
// window, with the classes registered and a folder mounted that holds the
// sprite picture as "sprite.png". Valid() is false when no device could be
// made (the reason went to stderr).
class BenchEngine {
public:
    explicit BenchEngine(const std::string& name);
    ~BenchEngine();
    BenchEngine(const BenchEngine&) = delete;
    BenchEngine& operator=(const BenchEngine&) = delete;

    bool Valid() const { return device_ != nullptr; }

    // The engine's frame: begin, clear, draw, end, present, finish.
    void RenderFrame(const std::function<void()>& draw);
    // The game loop's order: update by 16 ms, load, render, unload.
    void SceneFrame(Zobrel::Actor& root);

private:
    std::string folder_;
    Zobrel::GlxWindow window_;
    Zobrel::IDirect3D8* direct3D_ = nullptr;
    Zobrel::IDirect3DDevice8* device_ = nullptr;
};

// Runs a yardstick program and echoes its output; its figures by name.
std::map<std::string, double> RunReferenceFigures(const std::string& command);

} // namespace VandrilBench
