/*
 * Maps each listed result code to a fixed description string.
 */
#include "Platforms/FmodEx/Fmod.h"

const char* FMOD_ErrorString(FMOD_RESULT result)
{
    switch (result) {
    case FMOD_OK:
        return "No errors.";
    case FMOD_ERR_FILE_BAD:
        return "Error loading file. ";
    case FMOD_ERR_FILE_COULDNOTSEEK:
        return "Couldn't perform seek operation.  This is a limitation of the medium (ie netstreams) or the "
               "file "
               "format. ";
    case FMOD_ERR_FILE_EOF:
        return "End of file unexpectedly reached while trying to read essential data (truncated data?). ";
    case FMOD_ERR_FILE_NOTFOUND:
        return "File not found. ";
    case FMOD_ERR_FORMAT:
        return "Unsupported file or audio format. ";
    case FMOD_ERR_INVALID_PARAM:
        return "An invalid parameter was passed to this function. ";
    // FMOD_ERR_OUTPUT_INIT, which the switch does not list, lands here, as does any value outside
    // the enum.
    default:
        return "Unknown error.";
    }
}
