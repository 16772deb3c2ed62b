/*
 * Loads one sound file into the library under a mode built from the stream and 3D flags. When the
 * file is missing it retries under other extensions. The instance holds the library sound until
 * Release, and Play starts it on a free channel.
 */
#include "Common/Sound/SoundInstance.h"

#include "Common/Core/DebugOutput.h"
#include "Common/Core/Paths.h"
#include "Common/Core/Strings.h"
#include "Common/Sound/CheckFmodResult.h"

#include <utility>

namespace Zobrel {

namespace {

// Low memory, software mixing, and normal looping so that the loop count
// decides repetition.
constexpr FMOD_MODE BASE_MODE = FMOD_LOWMEM | FMOD_SOFTWARE | FMOD_LOOP_NORMAL;

FMOD_MODE ModeFor(bool stream, bool is3D)
{
    // Example: 2D music gives BASE_MODE | FMOD_2D | FMOD_CREATESTREAM, while a 3D effect gives
    // BASE_MODE | FMOD_3D | FMOD_CREATECOMPRESSEDSAMPLE.
    return BASE_MODE | (is3D ? FMOD_3D : FMOD_2D) | (stream ? FMOD_CREATESTREAM : FMOD_CREATECOMPRESSEDSAMPLE);
}

} // namespace

SoundInstance::SoundInstance(FMOD_SOUND* sound, std::string name)
    : sound_(sound)
    , name_(std::move(name))
{
}

SoundInstance* SoundInstance::Create(FMOD_SYSTEM* system, const std::string& fileName, bool stream, bool is3D)
{
    const FMOD_MODE mode = ModeFor(stream, is3D);
    std::string name = fileName;
    FMOD_SOUND* sound = nullptr;
    FMOD_RESULT result = FMOD_System_CreateSound(system, name.c_str(), mode, nullptr, &sound);
    // Example: when "a.wav" is missing, "a.mp3" is tried and then "a.ogg". The first result other
    // than not-found ends the search, even if it is another error, and that error is then reported
    // under the candidate's name.
    if (result == FMOD_ERR_FILE_NOTFOUND) {
        // Games ship the same sound in whichever of these formats suits the
        // platform; the name asked for may carry another one.
        const std::string extension = LowerCase(ExtractFileExtension(fileName));
        const std::string base = ExtractPathWithoutExtension(fileName);
        for (const char* fallback : { "wav", "mp3", "ogg" }) {
            if (extension == fallback)
                continue;
            std::string candidate = base + "." + fallback;
            result = FMOD_System_CreateSound(system, candidate.c_str(), mode, nullptr, &sound);
            if (result != FMOD_ERR_FILE_NOTFOUND) {
                name = candidate;
                break;
            }
        }
    }
    if (result != FMOD_OK) {
        DebugPrintString(
            Sprintf("Error: Failed to create sound \"%s\": %s\n", name.c_str(), FMOD_ErrorString(result)));
        return nullptr;
    }
    return new SoundInstance(sound, name);
}

bool SoundInstance::Play(FMOD_SYSTEM* system, FMOD_CHANNEL** channel)
{
    // The paused argument is 1, so the channel starts suspended until it is resumed.
    return CHECK_FMOD(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound_, 1, channel));
}

void SoundInstance::Release()
{
    if (sound_) {
        CHECK_FMOD(FMOD_Sound_Release(sound_));
        sound_ = nullptr;
    }
    name_.clear();
    // Asks for the name's buffer to be freed as well as emptied.
    name_.shrink_to_fit();
}

} // namespace Zobrel
