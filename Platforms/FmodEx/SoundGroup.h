#pragma once

namespace Zobrel::FmodEx {

class System;

// The master sound group: one volume over every sound of a system.
class SoundGroup {
public:
    explicit SoundGroup(System& system)
        : system_(system)
    {
    }

    System& OwnerSystem() const { return system_; }
    float Volume() const { return volume_; }
    void SetVolume(float volume);

private:
    System& system_;
    float volume_ = 1.0f;
};

} // namespace Zobrel::FmodEx
