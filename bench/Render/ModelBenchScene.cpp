/*
 * Loads POD model fixtures and works out the camera and layout the model frame benchmarks share.
 * ReadPodFixture reads a file whole and ends the process if it does not parse. MakeGridSetup takes
 * the bounds of the mesh nodes' frame-0 positions, lays `count` copies on a square grid, and backs
 * the camera away along +z until the grid fits the vertical field of view. DrawFrame picks a
 * fractional animation frame for each draw, and the figure helpers build the names of the
 * raw-OpenGL references.
 */
#include "ModelBenchScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

using Zobrel::Matrix44;
using Zobrel::Vector3;
using Zobrel::PowerVR::PodMesh;
using Zobrel::PowerVR::PodScene;

namespace VandrilBench {

namespace {

// Centre and radius of the mesh nodes' positions at frame 0.
void Bounds(const PodScene& scene, Vector3& centre, float& radius)
{
    // The extremes are replaced by the first vertex; with no mesh vertices at all the centre ends
    // at 0 and the radius near 1.7e30.
    Vector3 low { 1e30f, 1e30f, 1e30f };
    Vector3 high { -1e30f, -1e30f, -1e30f };
    for (std::uint32_t node = 0; node < scene.meshNodeCount; ++node) {
        const PodMesh& mesh = scene.meshes[std::size_t(scene.nodes[node].index)];
        // Skinned meshes are measured as stored, with identity instead of the node's world matrix.
        const Matrix44 world = mesh.IsSkinned() ? Matrix44() : scene.GetWorldMatrix(int(node));
        const std::uint8_t* positions = mesh.GetElements(mesh.positions);
        for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
            float p[3];
            // Reads x, y and z of vertex v at v times the position stride.
            std::copy_n(reinterpret_cast<const float*>(positions + std::size_t(v) * mesh.positions.stride), 3, p);
            const Vector3 at = world.TransformVector({ p[0], p[1], p[2] });
            low = { std::min(low.x, at.x), std::min(low.y, at.y), std::min(low.z, at.z) };
            high = { std::max(high.x, at.x), std::max(high.y, at.y), std::max(high.z, at.z) };
        }
    }
    // The centre and half-diagonal of the axis-aligned box, a sphere that holds every vertex.
    centre = (low + high) * 0.5f;
    radius = (high - low).CalcLength() * 0.5f;
}

// A right-handed look-at along -z from `eye`.
Matrix44 LookDownZ(const Vector3& eye)
{
    Matrix44 view;
    // Translation only: the camera keeps the default axes and looks along -z.
    view.MakeTranslation(-eye.x, -eye.y, -eye.z);
    return view;
}

} // namespace

std::string PodFixtureFolder()
{
    return VANDRIL_POD_FIXTURES;
}

PodScene ReadPodFixture(const std::string& name)
{
    std::ifstream file(PodFixtureFolder() + "/" + name, std::ios::binary);
    // The whole file is read; a missing file yields no bytes, which ReadFromMemory reports as an
    // error, ending the process.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    PodScene scene;
    std::string error;
    if (!scene.ReadFromMemory(bytes.data(), bytes.size(), error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        std::exit(1);
    }
    return scene;
}

ModelFrameSetup MakeGridSetup(const PodScene& scene, int count)
{
    Vector3 centre;
    float radius = 1.0f;
    Bounds(scene, centre, radius);
    // For count 20, side is ceil(4.47) = 5, filling four rows of five.
    const int side = int(std::ceil(std::sqrt(float(count))));
    const float spacing = radius * 2.0f;
    ModelFrameSetup setup;
    for (int i = 0; i < count; ++i) {
        // Row-major cells centred on the origin; with side 5, columns sit at -2..2 spacings, and
        // spacing is the bounding diameter so copies never overlap.
        const float x = (float(i % side) - float(side - 1) * 0.5f) * spacing;
        const float y = (float(i / side) - float(side - 1) * 0.5f) * spacing;
        Matrix44 placement;
        // Subtracting the centre moves each copy's bounds centre onto its cell, at depth 0.
        placement.MakeTranslation(x - centre.x, y - centre.y, -centre.z);
        setup.placements.push_back(placement);
    }
    const float halfExtent = float(side) * spacing * 0.5f;
    // The grid's half extent fits the half field of view; at 60 degrees with radius 1 and side 5,
    // halfExtent is 5 and distance 5 / 0.577 + 1 = 9.66.
    const float distance = halfExtent / std::tan(setup.fovY * 0.5f) + radius;
    setup.view = LookDownZ({ 0, 0, distance });
    // Near and far bracket the copies' depth by one diameter; the 1% floor keeps near positive,
    // giving 7.66 and 11.66 in the example above.
    setup.nearZ = std::max(distance - radius * 2.0f, distance * 0.01f);
    setup.farZ = distance + radius * 2.0f;
    return setup;
}

float DrawFrame(const PodScene& scene, int frame, int draw)
{
    // At least two frames are assumed, so the divisor is never below 1.
    const float frames = float(std::max<std::uint32_t>(scene.frameCount, 2) - 1);
    // Frame 1, draw 3 gives (20 + 3) * 0.37 = 8.51, wrapped into the animation's range by fmod.
    return std::fmod(float(frame * MAN_DRAWS + draw) * 0.37f, frames);
}

std::string HeadFigure()
{
    return "raw OpenGL " + std::to_string(HEAD_DRAWS) + " lit textured Head.pod";
}

std::string ManFigure()
{
    return "raw OpenGL " + std::to_string(MAN_DRAWS) + " skinned man.pod";
}

} // namespace VandrilBench
