#pragma once

namespace Zobrel {

// Scripts hold class, property and collection records by address, in values
// the script interface keeps. A record's class may free it while a script
// still holds it (a class frees its descriptors when it goes), so each
// record tells the script interface as it goes: its script values then name
// nothing, and a script using one gets a script error, never freed memory.
namespace RecordScriptValues {

    using Forgetter = void (*)(const void* record);

    // Installed by the script interface when it opens; null uninstalls.
    void SetForgetter(Forgetter forgetter);
    // Called by the records' destructors.
    void Forget(const void* record);

} // namespace RecordScriptValues

} // namespace Zobrel
