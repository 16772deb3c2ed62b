#pragma once

#include "Common/Core/ThreadSync.h"

namespace Zobrel {

// A plain (non-recursive) lock.
class Mutex : public Detail::ThreadSync {
};

} // namespace Zobrel
