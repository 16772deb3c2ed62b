#pragma once

#include "Platforms/Direct3D8/D3D8Types.h"

#include <string>

namespace Zobrel::Detail {

// Direct3D's own names of values, for error texts and recorded calls; a
// value without a name is written as its number.
std::string RenderStateName(DWORD state);
std::string StageStateName(DWORD state);
std::string TransformName(DWORD state);
std::string PrimitiveName(DWORD type);
std::string FormatName(DWORD format);
std::string PoolName(DWORD pool);
// Null when the result has no name.
const char* ResultName(HRESULT result);

} // namespace Zobrel::Detail
