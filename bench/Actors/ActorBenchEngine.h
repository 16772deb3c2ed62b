#pragma once

#include "Common/DirectX/DxCanvas.h"
#include "Platforms/Direct3D8/Direct3D8.h"
#include "Platforms/Direct3D8/GlxWindow.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zobrel {
class Actor;
}

namespace VandrilBench {

// The engine's drawing services on the OpenGL device of a benchmark window,
// as the program starts them, with the actor classes registered and a fresh
// content folder mounted; the destructor stops them and removes the folder.
class ActorBenchEngine {
public:
    explicit ActorBenchEngine(const std::string& name);
    ~ActorBenchEngine();
    ActorBenchEngine(const ActorBenchEngine&) = delete;
    ActorBenchEngine& operator=(const ActorBenchEngine&) = delete;

    // False, with the reason on stderr, when no window or device was made.
    bool IsRunning() const { return device_ != nullptr; }

    // Writes an RGBA PNG of the pixels (0xAARRGGBB) into the content folder.
    void WritePng(const std::string& name, int width, int height, const std::vector<uint32_t>& pixels) const;
    // The engine's frame: begin, clear, draw, end, present, and wait for it.
    void RenderFrame(const std::function<void()>& draw) const;
    // The game loop's frame: update, load, render, unload.
    void SceneFrame(Zobrel::Actor& root) const;

private:
    std::string folder_;
    Zobrel::GlxWindow window_;
    Zobrel::IDirect3D8* direct3D_ = nullptr;
    Zobrel::IDirect3DDevice8* device_ = nullptr;
    Zobrel::wxWidgets::DxCanvas canvas_;
};

} // namespace VandrilBench
