// Frames of one particle emitter holding 10,000 live particles in a root
// scene, updated by 16 ms and drawn each frame, with particles of 16 and of
// 64 pixels. The raw OpenGL program, started by this run, draws 10,000 quads
// of the same sizes, picture, blending, turns and tints as the yardstick.
#include "ActorBenchEngine.h"
#include "SpriteScene.h"

#include "Common/Actors/ParticleEmitter.h"
#include "Common/Actors/ParticleTemplate.h"

#include <cstdio>
#include <memory>

using namespace Zobrel;
using namespace VandrilBench;

namespace {

// The frame times a comparable 2-D engine's particle system takes for the
// same scene on this machine class (8 llvmpipe threads, Xvfb).
double AnchorMilliseconds(int size) { return size <= 16 ? 27.0 : 73.0; }

// Yellow to red to transparent over each particle's life.
void AddColourRamp(ParticleTemplate& templ)
{
    templ.GetAnimators().Create("Color");
    const Color keys[] = { Color(0xFFFFFF40u), Color(0xC0FF6000u), Color(0x00802000u) };
    for (int i = 0; i < 3; ++i) {
        templ.SetColor(keys[i]);
        templ.CaptureAll(i * 20);
    }
}

std::unique_ptr<Graphic> MakeParticleScene(int size)
{
    auto root = std::make_unique<Graphic>();
    root->SetCompound(true);
    root->SetSize(Vector2(float(WIDTH), float(HEIGHT)));
    auto* emitter = new ParticleEmitter();
    emitter->SetShape(EMITTER_AREA);
    emitter->SetPosition(Vector2(10.0f, 10.0f));
    emitter->SetSize(Vector2(780.0f, 580.0f));
    emitter->SetLife({ 2.0f, 0.0f });
    emitter->SetNumber(float(PARTICLE_COUNT) / 2.0f);
    emitter->SetFPSIndependent(true);
    emitter->SetTimeShift(2.5f);
    emitter->SetVelocity({ 60.0f, 40.0f });
    emitter->SetSpin({ 0.0f, 180.0f });
    emitter->SetGravityAmount({ 40.0f, 20.0f });
    emitter->SetZoom({ float(size) / float(SPRITE_SIZE), 0.0f });
    auto* templ = new ParticleTemplate();
    templ->SetTexturePath("sprite.png");
    AddColourRamp(*templ);
    emitter->GetActors().Add(templ);
    root->GetActors().Add(emitter);
    return root;
}

} // namespace

int main()
{
    const std::map<std::string, double> raw = RunReferenceFigures(std::string(RAW_OPENGL_BENCHMARK) + " particles");
    ActorBenchEngine engine;
    if (!engine.Error().empty())
        return 1;
    for (int size : ParticleSizes()) {
        std::unique_ptr<Graphic> scene = MakeParticleScene(size);
        const double median = MedianFrameMilliseconds([&] { engine.SceneFrame(*scene); });
        const auto* emitter = static_cast<const ParticleEmitter*>(scene->GetActors().Get(0));
        const std::string name = "particles N=" + std::to_string(PARTICLE_COUNT) + " size=" + std::to_string(size);
        PrintFigure(name, median, "ms", RawOpenGLParticleFigure(size));
        const auto reference = raw.find(RawOpenGLParticleFigure(size));
        const double yardstick = reference != raw.end() ? reference->second : 0.0;
        std::printf("%s: %d live, median %.2f ms per frame; raw OpenGL %.2f ms (%.2fx, target 1.2x); anchor %.0f ms\n",
            name.c_str(), emitter->GetParticleCount(), median, yardstick, yardstick > 0.0 ? median / yardstick : 0.0,
            AnchorMilliseconds(size));
    }
    // The simulation alone, without drawing: what the emitter itself costs.
    std::unique_ptr<Graphic> scene = MakeParticleScene(ParticleSizes().front());
    const double update = MedianFrameMilliseconds([&] { scene->SafeUpdate(16); });
    PrintFigure("particles N=" + std::to_string(PARTICLE_COUNT) + " update only", update, "ms", "");
    return 0;
}
