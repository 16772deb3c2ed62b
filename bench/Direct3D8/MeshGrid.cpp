/*
 * Builds the mesh grid row by row: (MESH_CELLS + 1)² points spread evenly over the window. Red
 * rises across the columns and green down the rows, on an opaque blue base; for example c = 20
 * gives red 20 * 255 / 40 = 127. It also names the grid's raw-OpenGL figure.
 */
#include "MeshGrid.h"

#include "SpriteScene.h"

namespace VandrilBench {

std::vector<MeshVertex> MakeMeshGrid()
{
    std::vector<MeshVertex> grid;
    grid.reserve(size_t(MESH_POINTS_PER_ROW * MESH_POINTS_PER_ROW));
    for (int r = 0; r <= MESH_CELLS; ++r) {
        for (int c = 0; c <= MESH_CELLS; ++c) {
            const float u = float(c) / float(MESH_CELLS);
            const float v = float(r) / float(MESH_CELLS);
            const uint32_t red = uint32_t(c * 255 / MESH_CELLS);
            const uint32_t green = uint32_t(r * 255 / MESH_CELLS);
            grid.push_back({ u * float(WIDTH), v * float(HEIGHT), u, v, 0xFF000080u | red << 16 | green << 8 });
        }
    }
    return grid;
}

std::string RawOpenGLMeshFigure() { return "raw OpenGL mesh " + std::to_string(MESH_CELLS) + "x" + std::to_string(MESH_CELLS); }

} // namespace VandrilBench
