/*
 * Answers true for FMOD_OK; any other result goes to PanicErrorString with the call's file and
 * line, the numeric code and the library's error text.
 */
#include "Common/Sound/CheckFmodResult.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"

namespace Zobrel {

bool CheckFmodResult(FMOD_RESULT result, const char* file, int line)
{
    if (result == FMOD_OK)
        return true;
    PanicErrorString(file, line,
        Sprintf("FMOD Error (%d) at file \"%s\", line %d: %s\n", static_cast<int>(result), file, line,
            FMOD_ErrorString(result)));
}

} // namespace Zobrel
