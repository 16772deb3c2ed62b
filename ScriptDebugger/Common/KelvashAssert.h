#pragma once

// Consistency checks of the debugger client. A failed check prints
// "Assertion failed: <expr>, file <file>, line <line>" to the debug output and
// the code goes on: the client must never take the game down with it.
#define KELVASH_ASSERT(expr) \
    ((expr) ? static_cast<void>(0) : ::Kelvash::ReportAssertion(#expr, __FILE__, __LINE__))

namespace Kelvash {

void ReportAssertion(const char* expression, const char* file, int line);

// Number of failed checks since the process started; tests compare it before
// and after an operation.
int AssertionFailureCount();

} // namespace Kelvash
