#pragma once

#include "Platforms/FmodEx/Fmod.h"

#include <string>

namespace Zobrel {

// One sound file loaded into the sound library, whole or as a stream.
class SoundInstance {
public:
    // Null, with a line on the debug output, when no file under the name
    // or its fallback extensions can be played.
    static SoundInstance* Create(FMOD_SYSTEM* system, const std::string& fileName, bool stream, bool is3D);

    bool Play(FMOD_SYSTEM* system, FMOD_CHANNEL** channel);
    void Release();

    FMOD_SOUND* GetSound() const { return sound_; }
    // The file the sound was finally created from.
    const std::string& GetName() const { return name_; }

private:
    SoundInstance(FMOD_SOUND* sound, std::string name);

    FMOD_SOUND* sound_;
    std::string name_;
};

} // namespace Zobrel
