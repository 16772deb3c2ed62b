// Frames of a 40 x 40 distortion mesh over the window whose 1,681 points are
// skinned by four animated bones, updated, loaded, rendered and unloaded
// through the scene graph each frame, set against the raw OpenGL program
// drawing the same four-colour quads from positions computed once
// (RawOpenGLFrameBenchmark's mesh figure). The update alone is measured as
// well; the points are skinned when the mesh draws them, so it is small. The bone table is written here each frame, as bone actors would
// write it in their update.
#include "ActorBenchEngine.h"
#include "MeshGrid.h"
#include "SpriteScene.h"

#include "Common/Actors/DistortionMesh.h"
#include "Common/Actors/MeshPoint.h"

#include <cmath>
#include <cstdio>
#include <memory>

using namespace Zobrel;
using namespace VandrilBench;

namespace {

constexpr int kBones = 4;
constexpr int kFrameMilliseconds = 16;

// Bone k pivots about the window corner it owns, swinging a few degrees.
void PoseBones(Actor& container, int time)
{
    const Vector2 pivots[kBones] = { { 0.0f, 0.0f }, { float(WIDTH), 0.0f }, { 0.0f, float(HEIGHT) },
        { float(WIDTH), float(HEIGHT) } };
    for (int k = 0; k < kBones; ++k) {
        const float angle = 0.08f * std::sin(float(time) * 0.002f + float(k));
        Matrix32& m = container.GetBones().GetBone(k + 1).matrix;
        m.MakeRotation(angle);
        const Vector2 c = pivots[k];
        m.SetTranslation(Vector2(c.x - (c.x * m._11 + c.y * m._21), c.y - (c.x * m._12 + c.y * m._22)));
    }
}

// Each point follows the four corner bones, weighted by its nearness to
// their corners.
SkinningWeights CornerWeights(float u, float v)
{
    SkinningWeights weights;
    const float w[kBones] = { (1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v };
    for (int k = 0; k < kBones; ++k)
        weights.pairs[size_t(k)] = { k + 1, w[k] };
    return weights;
}

std::unique_ptr<Graphic> MakeMeshScene()
{
    auto root = std::make_unique<Graphic>();
    root->SetCompound(true);
    root->SetSize(Vector2(float(WIDTH), float(HEIGHT)));
    auto* mesh = new DistortionMesh();
    mesh->SetTexturePath("sprite.png");
    mesh->SetSize(Vector2(float(WIDTH), float(HEIGHT)));
    mesh->SetNumRows(MESH_CELLS);
    mesh->SetNumCols(MESH_CELLS);
    mesh->RestoreConsistency();
    const std::vector<MeshVertex> grid = MakeMeshGrid();
    for (size_t i = 0; i < grid.size(); ++i) {
        auto* point = static_cast<MeshPoint*>(mesh->GetActors().Get(int(i)));
        point->SetColor(Color(grid[i].colour));
        point->SetSkinningWeights(CornerWeights(grid[i].u, grid[i].v));
    }
    root->GetActors().Add(mesh);
    return root;
}

} // namespace

int main()
{
    ActorBenchEngine engine;
    if (!engine.Error().empty()) {
        std::fprintf(stderr, "%s\n", engine.Error().c_str());
        return 1;
    }
    std::unique_ptr<Graphic> scene = MakeMeshScene();
    int time = 0;
    const double frame = MedianFrameMilliseconds([&] {
        PoseBones(*scene, time += kFrameMilliseconds);
        engine.SceneFrame(*scene);
    });
    const std::string name = "skinned mesh " + std::to_string(MESH_CELLS) + "x" + std::to_string(MESH_CELLS);
    PrintFigure(name + " frame", frame, "ms", RawOpenGLMeshFigure());
    const double update = MedianFrameMilliseconds([&] {
        PoseBones(*scene, time += kFrameMilliseconds);
        scene->SafeUpdate(kFrameMilliseconds);
    });
    // Against the whole frame: the share the update takes.
    PrintFigure(name + " update", update, "ms", name + " frame");
    return 0;
}
