#include "Common/Input/InputHost.h"

namespace Zobrel {

namespace {

// Main thread only, like everything else in input.
InputHost* installedHost = nullptr;

} // namespace

void InputHost::Install(InputHost* host) { installedHost = host; }

InputHost* InputHost::GetInstalled() { return installedHost; }

} // namespace Zobrel
