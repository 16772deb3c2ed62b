#pragma once

#include "Common/Render/SystemFontData.h"

namespace Zobrel::wxWidgets {

// The program's icon "VANDRIL_ICON" (PNG), built into the program from
// Program/Icon.
Detail::EmbeddedBytes GetProgramIcon();

} // namespace Zobrel::wxWidgets
