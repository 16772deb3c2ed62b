/*
 * Holds a tree of groups through raw parent and child pointers that each side keeps in step. Any
 * change to volume, pause or parentage asks the system to refresh the mix.
 */
#include "Platforms/FmodEx/ChannelGroup.h"

#include "Platforms/FmodEx/System.h"

#include <algorithm>

namespace Zobrel::FmodEx {

ChannelGroup::ChannelGroup(System& system)
    : system_(system)
{
}

ChannelGroup::~ChannelGroup()
{
    // Leaves its parent, then turns its children into roots that keep their own subtrees.
    Detach();
    for (ChannelGroup* child : children_)
        child->parent_ = nullptr;
}

bool ChannelGroup::AddGroup(ChannelGroup& child)
{
    // Refused when this group is the child or lies inside the child's subtree, since that would
    // make a cycle.
    if (IsWithin(child))
        return false;
    // Leaves the old parent first, so a group is listed under one parent at most.
    child.Detach();
    child.parent_ = this;
    children_.push_back(&child);
    system_.RefreshMix();
    return true;
}

void ChannelGroup::Detach()
{
    if (!parent_)
        return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

bool ChannelGroup::IsWithin(const ChannelGroup& ancestor) const
{
    for (const ChannelGroup* group = this; group; group = group->parent_) {
        if (group == &ancestor)
            return true;
    }
    return false;
}

void ChannelGroup::SetVolume(float volume)
{
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    system_.RefreshMix();
}

void ChannelGroup::SetPaused(bool paused)
{
    paused_ = paused;
    system_.RefreshMix();
}

} // namespace Zobrel::FmodEx
