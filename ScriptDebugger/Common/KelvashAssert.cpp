/*
 * Counts failed checks in an atomic counter, so checks on several threads may report at once, and
 * prints each failure to the debug output.
 */
#include "ScriptDebugger/Common/KelvashAssert.h"

#include "Common/Core/DebugOutput.h"

#include <atomic>
#include <string>

namespace Kelvash {

namespace {
std::atomic<int> failureCount { 0 };
}

void ReportAssertion(const char* expression, const char* file, int line)
{
    ++failureCount;
    Zobrel::DebugPrintString(std::string("Assertion failed: ") + expression + ", file " + file
        + ", line " + std::to_string(line) + "\n");
}

int AssertionFailureCount()
{
    return failureCount.load();
}

} // namespace Kelvash
