/*
 * Creates the benchmarks' Direct3D 8 device on the given window: a windowed HAL device of WIDTH x
 * HEIGHT, with one discarded X8R8G8B8 back buffer and software vertex processing. An automatic
 * 16-bit depth buffer is added only when depth is true, and a failed creation returns null.
 */
#include "BenchDevice.h"

#include "SpriteScene.h"

using namespace Zobrel;

namespace VandrilBench {

IDirect3DDevice8* CreateBenchDevice(IDirect3D8* direct3D, GlxWindow& window, bool depth)
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = WIDTH;
    parameters.BackBufferHeight = HEIGHT;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = &window;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = depth ? TRUE : FALSE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    IDirect3DDevice8* device = nullptr;
    if (FAILED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &window,
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device)))
        return nullptr;
    return device;
}

} // namespace VandrilBench
