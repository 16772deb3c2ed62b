#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VandrilBench {

// A grid of MESH_CELLS x MESH_CELLS four-colour quads over the whole
// benchmark window, the picture of the mesh benchmarks.
constexpr int MESH_CELLS = 40;
constexpr int MESH_POINTS_PER_ROW = MESH_CELLS + 1;

struct MeshVertex {
    float x, y;      // pixels
    float u, v;      // normalised texture coordinate
    uint32_t colour; // 0xAARRGGBB
};

// The grid's points row by row, each with its own colour.
std::vector<MeshVertex> MakeMeshGrid();
// The name of the raw-OpenGL figure of the grid, the mesh benchmarks'
// yardstick.
std::string RawOpenGLMeshFigure();

} // namespace VandrilBench
