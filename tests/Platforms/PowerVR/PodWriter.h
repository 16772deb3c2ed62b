#pragma once

#include "Platforms/PowerVR/PodScene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VandrilTest {

// The bytes of a POD file holding the scene, as an exporter writes it. A
// record of an interleaved mesh keeps its offset; others keep their array.
std::string WritePod(const Zobrel::PowerVR::PodScene& scene);

// A mesh of triangles over interleaved vertices of the given layout: position
// (3 floats), then an optional normal (3 floats), colour word and UV set
// (2 floats). `positions` holds three floats per vertex; normals, colours and
// UVs are zero, or 0xFFFFFFFF for colours, until the test fills them in.
struct MeshLayout {
    bool normals = false;
    bool colours = false;
    bool uvs = false;
};
Zobrel::PowerVR::PodMesh MakeTriangleMesh(const std::vector<float>& positions, const std::vector<std::uint16_t>& faces,
    MeshLayout layout = {});

// A node of the scene with a static position.
Zobrel::PowerVR::PodNode MakeNode(const std::string& name, int index, int material = -1,
    Zobrel::Vector3 position = {});

} // namespace VandrilTest
