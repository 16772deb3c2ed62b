#include "Common/Objects/RecordScriptValues.h"

namespace Zobrel::RecordScriptValues {

namespace {

    // Main thread only, like the records' own lifetimes.
    Forgetter installed = nullptr;

} // namespace

void SetForgetter(Forgetter forgetter) { installed = forgetter; }

void Forget(const void* record)
{
    if (installed)
        installed(record);
}

} // namespace Zobrel::RecordScriptValues
