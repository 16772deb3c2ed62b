#pragma once

#include "Platforms/FmodEx/Fmod.h"

#include <vector>

namespace Zobrel::FmodEx {

class Dsp;
class System;

// A node of a system's group tree. Volumes multiply down the tree, a pause
// holds the whole subtree, and each group may carry one reverb unit.
class ChannelGroup {
public:
    explicit ChannelGroup(System& system);
    ~ChannelGroup();
    ChannelGroup(const ChannelGroup&) = delete;
    ChannelGroup& operator=(const ChannelGroup&) = delete;

    System& OwnerSystem() const { return system_; }
    ChannelGroup* Parent() const { return parent_; }
    const std::vector<ChannelGroup*>& Children() const { return children_; }
    // Moves `child` with its subtree under this group. A group cannot go
    // under itself or its own subtree.
    bool AddGroup(ChannelGroup& child);
    void Detach();
    bool IsWithin(const ChannelGroup& ancestor) const;

    float Volume() const { return volume_; }
    void SetVolume(float volume);
    bool Paused() const { return paused_; }
    void SetPaused(bool paused);

    Dsp* Reverb() const { return reverb_; }
    void SetReverb(Dsp* reverb) { reverb_ = reverb; }

private:
    System& system_;
    ChannelGroup* parent_ = nullptr;
    std::vector<ChannelGroup*> children_;
    Dsp* reverb_ = nullptr;
    float volume_ = 1.0f;
    bool paused_ = false;
};

} // namespace Zobrel::FmodEx
