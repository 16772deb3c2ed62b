#pragma once

namespace Zobrel::wxWidgets {

// Registers wxWidgets' PNG image handler unless it already is; the program
// registers no image handlers otherwise.
void EnsurePngImageHandler();

} // namespace Zobrel::wxWidgets
