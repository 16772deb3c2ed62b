/*
 * TryLock is the platform critical section's only out-of-line method, and it raises a panic error.
 */
#include "Common/Core/StdThreads/CriticalSection.h"

#include "Common/Core/Fatal.h"

namespace Zobrel::wxWidgets {

bool CriticalSection::TryLock()
{
    PanicError(__FILE__, __LINE__, "wxWidgets::CriticalSection::TryLock() not supported");
}

} // namespace Zobrel::wxWidgets
