/*
 * Makes a failed Direct3D result fatal. The panic message names the failed action and the D3DX
 * error text. A successful result is returned unchanged.
 */
#include "Common/DirectX/DxResult.h"

#include "Common/Core/Fatal.h"
#include "Platforms/Direct3D8/D3DX8.h"

#include <string>

namespace Zobrel::wxWidgets {

HRESULT CheckD3DResult(const char* what, HRESULT result)
{
    if (SUCCEEDED(result))
        return result;
    char name[128];
    // The error text is cut to fit the 128-byte buffer.
    D3DXGetErrorStringA(result, name, sizeof name);
    PanicErrorString(__FILE__, __LINE__, std::string("Failed to ") + what + ". \nDirectX Error: " + name);
}

} // namespace Zobrel::wxWidgets
