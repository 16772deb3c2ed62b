// Sprites through the Direct3D 8 device on OpenGL, drawn the way the engine's
// renderer draws a turned image: a world matrix per sprite and one fan of
// two triangles from memory.
#include "BenchDevice.h"
#include "RenderSystemFrames.h"
#include "SpriteScene.h"

#include "Platforms/Direct3D8/D3DX8.h"
#include "Platforms/Direct3D8/GlxWindow.h"
#include "Platforms/Direct3D8/OpenGL.h"

#include <cstdio>
#include <cstring>

using namespace Zobrel;
using namespace VandrilBench;

namespace {

// Laid out to match the vertex format set in SetStates (XYZ, DIFFUSE, TEX1): position, packed
// colour, then one texture coordinate. The field order must stay in step with that format.
struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};

// Makes a one-level managed texture of SPRITE_SIZE square and copies the sprite pixels in row by
// row. The locked Pitch can be wider than a row's SPRITE_SIZE * 4 bytes.
IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device)
{
    IDirect3DTexture8* texture = nullptr;
    D3DXCreateTexture(device, SPRITE_SIZE, SPRITE_SIZE, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    const std::vector<uint32_t> pixels = MakeSpritePixels();
    for (int y = 0; y < SPRITE_SIZE; ++y)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &pixels[size_t(y * SPRITE_SIZE)],
                    SPRITE_SIZE * 4);
    texture->UnlockRect(0);
    return texture;
}

// Set once before every frame: no lighting, culling or depth test, source-alpha-over blending,
// texture colour and alpha modulated by the vertex colour, and linear filtering.
void SetStates(IDirect3DDevice8* device)
{
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    D3DXMATRIX projection, identity;
    // An orthographic projection with top and bottom swapped, so y grows downward as the sprite
    // coordinates do, and both edges shifted by half a pixel.
    D3DXMatrixOrthoOffCenterRH(&projection, 0.5f, WIDTH + 0.5f, HEIGHT + 0.5f, 0.5f, 1, -1);
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
}

void DrawSprites(IDirect3DDevice8* device, IDirect3DTexture8* texture, const std::vector<Sprite>& sprites)
{
    // Each frame is cleared to dark grey before any sprite is drawn.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202020u, 1.0f, 0);
    device->BeginScene();
    const float half = SPRITE_SIZE / 2.0f;
    for (const Sprite& sprite : sprites) {
        // As the renderer does for a turned rectangle: about its centre.
        D3DXMATRIX toOrigin, turn, back;
        D3DXMatrixTranslation(&toOrigin, -sprite.x, -sprite.y, 0);
        D3DXMatrixRotationZ(&turn, sprite.angle);
        D3DXMatrixTranslation(&back, sprite.x, sprite.y, 0);
        // Applied to row vectors left to right, this moves the sprite centre to the origin, turns
        // it by the angle, then moves it back. The quad below can therefore stay unturned around
        // the centre.
        const D3DXMATRIX world = toOrigin * turn * back;
        device->SetTransform(D3DTS_WORLD, &world);
        // The texture is set for every sprite, as the engine's renderer does per draw.
        device->SetTexture(0, texture);
        const float x0 = sprite.x - half, y0 = sprite.y - half, x1 = sprite.x + half, y1 = sprite.y + half;
        const Vertex quad[4] = {{x0, y0, 0, sprite.tint, 0, 0}, {x1, y0, 0, sprite.tint, 1, 0},
                                {x1, y1, 0, sprite.tint, 1, 1}, {x0, y1, 0, sprite.tint, 0, 1}};
        // Two triangles as a fan from user memory, one draw call per sprite.
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex));
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // glFinish makes each timed frame include the GPU's work, not only its submission.
    glFinish();
}

} // namespace

int main()
{
    GlxWindow window(WIDTH, HEIGHT);
    if (!window.Valid()) {
        std::fprintf(stderr, "%s\n", window.Error().c_str());
        return 1;
    }
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) {
        std::fprintf(stderr, "%s\n", Direct3DUnavailableReason().c_str());
        return 1;
    }
    // No depth buffer is asked for, since depth testing is off.
    IDirect3DDevice8* device = CreateBenchDevice(d3d, window);
    if (!device)
        return 1;
    SetStates(device);
    IDirect3DTexture8* texture = MakeTexture(device);
    // Each sprite count gets its median frame time, printed against the raw OpenGL figure of the
    // same count.
    for (int count : SpriteCounts()) {
        const std::vector<Sprite> sprites = MakeSprites(count);
        const double median = MedianFrameMilliseconds([&] { DrawSprites(device, texture, sprites); });
        PrintFigure("Direct3D 8 device sprites N=" + std::to_string(count), median, "ms", RawOpenGLFigure(count));
    }
    // The render system's figures follow on the same device and texture unit.
    MeasureRenderSystemFrames(d3d, device);
    // The texture is unbound from the device before both are released.
    device->SetTexture(0, nullptr);
    texture->Release();
    device->Release();
    d3d->Release();
    return 0;
}
