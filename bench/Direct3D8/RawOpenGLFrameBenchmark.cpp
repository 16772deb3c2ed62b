// The yardstick for the device benchmark: the same sprites drawn by a
// minimal OpenGL program, one client-array fan per sprite, corners turned on
// the CPU. Then the yardstick of the mesh benchmark: the grid of four-colour
// quads, one fan per cell, from positions computed once.
#include "MeshGrid.h"
#include "SpriteScene.h"

#include "Platforms/Direct3D8/GlxWindow.h"
#include "Platforms/Direct3D8/OpenGL.h"

#include <cmath>
#include <cstdio>

using namespace VandrilBench;

namespace {

// Same layout as the device benchmark's vertex; DrawFan points the client arrays into it with this
// stride.
struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Uploads the SPRITE_SIZE square sprite pixels as GL_BGRA, the byte order the device benchmark's
// A8R8G8B8 texture is filled from, with the same linear filtering.
GLuint MakeTexture()
{
    const std::vector<uint32_t> pixels = MakeSpritePixels();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SPRITE_SIZE, SPRITE_SIZE, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    return texture;
}

// Set once for every frame: a top-left-origin projection, blending and modulated texturing as in
// the device benchmark. The three client arrays are enabled here so that DrawFan only has to
// repoint them.
void SetStates()
{
    glViewport(0, 0, WIDTH, HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom HEIGHT and top 0, so y grows downward like the sprite coordinates.
    glOrtho(0, WIDTH, HEIGHT, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void ClearFrame()
{
    glClearColor(0.125f, 0.125f, 0.125f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void DrawFan(const Vertex* quad)
{
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &quad[0].x);
    // GL_BGRA as the size reads each packed 0xAARRGGBB colour as it is laid out in memory.
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex), &quad[0].colour);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &quad[0].u);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

void PresentFrame(Zobrel::GlxWindow& window)
{
    window.PresentFrame();
    // glFinish, as in the device benchmark, so the two timings cover the same work.
    glFinish();
}

void DrawSprites(Zobrel::GlxWindow& window, const std::vector<Sprite>& sprites)
{
    ClearFrame();
    const float half = SPRITE_SIZE / 2.0f;
    // Corners relative to the sprite centre, turned on the CPU instead of by a matrix.
    const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vertex quad[4];
    for (const Sprite& sprite : sprites) {
        const float c = std::cos(sprite.angle), s = std::sin(sprite.angle);
        for (int i = 0; i < 4; ++i) {
            // Corner (cx, cy) turns to (cx·c − cy·s, cx·s + cy·c), then the centre is added; at
            // angle 0 the first corner is (x − half, y − half).
            quad[i] = {sprite.x + corners[i][0] * c - corners[i][1] * s, sprite.y + corners[i][0] * s + corners[i][1] * c,
                       0, sprite.tint, uv[i][0], uv[i][1]};
        }
        DrawFan(quad);
    }
    PresentFrame(window);
}

void DrawMesh(Zobrel::GlxWindow& window, const std::vector<MeshVertex>& grid)
{
    ClearFrame();
    // One four-vertex buffer is refilled for every cell.
    Vertex quad[4];
    for (int r = 0; r < MESH_CELLS; ++r) {
        for (int c = 0; c < MESH_CELLS; ++c) {
            // The cell's corners go clockwise from top left; with 41 points per row, cell (0, 0)
            // uses points 0, 1, 42, 41.
            const int corners[4] = { r * MESH_POINTS_PER_ROW + c, r * MESH_POINTS_PER_ROW + c + 1,
                (r + 1) * MESH_POINTS_PER_ROW + c + 1, (r + 1) * MESH_POINTS_PER_ROW + c };
            for (int i = 0; i < 4; ++i) {
                const MeshVertex& p = grid[size_t(corners[i])];
                quad[i] = {p.x, p.y, 0, p.colour, p.u, p.v};
            }
            DrawFan(quad);
        }
    }
    PresentFrame(window);
}

} // namespace

int main()
{
    Zobrel::GlxWindow window(WIDTH, HEIGHT);
    // A missing window or context stops the run before any GL call.
    if (!window.Valid() || !window.MakeContextCurrent()) {
        std::fprintf(stderr, "%s\n", window.Error().c_str());
        return 1;
    }
    SetStates();
    const GLuint texture = MakeTexture();
    for (int count : SpriteCounts()) {
        const std::vector<Sprite> sprites = MakeSprites(count);
        const double median = MedianFrameMilliseconds([&] { DrawSprites(window, sprites); });
        // The name printed here is the reference that the device and render-system figures of the
        // same count pass.
        PrintFigure(RawOpenGLFigure(count), median, "ms", "");
    }
    const std::vector<MeshVertex> grid = MakeMeshGrid();
    // The mesh figure is drawn from the grid built once, outside the timing.
    PrintFigure(RawOpenGLMeshFigure(), MedianFrameMilliseconds([&] { DrawMesh(window, grid); }), "ms", "");
    glDeleteTextures(1, &texture);
    return 0;
}
