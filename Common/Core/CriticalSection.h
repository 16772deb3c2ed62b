#pragma once

#include "Common/Core/ThreadSync.h"

namespace Zobrel {

// A recursive lock: the owning thread may take it again and releases it as
// often as it took it.
class CriticalSection : public Detail::ThreadSync {
};

} // namespace Zobrel
