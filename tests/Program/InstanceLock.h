#pragma once

#include "ProgramDriver.h"

#include <sys/types.h>

namespace VandrilTest {

// Writes the one-instance lock of the program's runs as process `owner`
// would hold it.
void WriteInstanceLock(const ProgramDriver& program, pid_t owner);

// The lock a run that was killed leaves: its process has ended.
void LeaveAStaleInstanceLock(const ProgramDriver& program);

} // namespace VandrilTest
