/*
 * Counts the live PanicRecovery objects per thread. Recovery is allowed only while one lives and
 * no exception is unwinding.
 */
#include "Common/Core/PanicRecovery.h"

#include <exception>

namespace Zobrel {

namespace {

thread_local int RecoveryDepth = 0;

} // namespace

PanicRecovery::PanicRecovery() { ++RecoveryDepth; }

PanicRecovery::~PanicRecovery() { --RecoveryDepth; }

bool PanicRecovery::CanRecover() { return RecoveryDepth > 0 && std::uncaught_exceptions() == 0; }

} // namespace Zobrel
