/*
 * Owns the output device, a fixed set of channels, and the sounds, reverb units and channel groups
 * made through it; each is held by unique_ptr and handed out as a raw pointer. Init opens the
 * output, creates the master group as groups_[0] and then the channels; CreateSound is refused
 * until the output is open. Update feeds every active channel, ends the finished ones, and only
 * then runs their end callbacks. Releasing a sound or group first detaches the channels and groups
 * that refer to it, and most calls make the output current before touching audio objects.
 */
#include "Platforms/FmodEx/System.h"

#include <algorithm>

namespace Zobrel::FmodEx {

namespace {

// Removes and destroys the element that owns `item`, found by address; an item not in the vector
// leaves it unchanged.
template <class T> void EraseOwned(std::vector<std::unique_ptr<T>>& owned, const T& item)
{
    owned.erase(std::remove_if(owned.begin(), owned.end(), [&](const auto& p) { return p.get() == &item; }),
        owned.end());
}

constexpr int MAX_CHANNELS = 4096;

} // namespace

System::System() = default;

System::~System() { ReleaseEverything(); }

void System::ReleaseEverything()
{
    output_.MakeCurrent();
    // Sources let go of their buffers before sounds delete them.
    channels_.clear();
    sounds_.clear();
    dsps_.clear();
    // masterGroup_ points into groups_, so it is reset before groups_ destroys that group.
    masterGroup_ = nullptr;
    groups_.clear();
    output_.Close();
}

FMOD_RESULT System::SetOutput(FMOD_OUTPUTTYPE output)
{
    if (output != FMOD_OUTPUTTYPE_AUTODETECT && output != FMOD_OUTPUTTYPE_NOSOUND)
        return FMOD_ERR_INVALID_PARAM;
    outputType_ = output;
    return FMOD_OK;
}

FMOD_RESULT System::Init(int maxChannels)
{
    // A second Init is refused, because an open output counts as initialised; channel counts
    // outside 1 to 4096 are refused as well.
    if (maxChannels < 1 || maxChannels > MAX_CHANNELS || IsInitialised())
        return FMOD_ERR_INVALID_PARAM;
    if (outputType_ == FMOD_OUTPUTTYPE_NOSOUND)
        output_.OpenWithoutDevice();
    else if (!output_.OpenDefaultDevice())
        return FMOD_ERR_OUTPUT_INIT;
    groups_.push_back(std::make_unique<ChannelGroup>(*this));
    masterGroup_ = groups_.back().get();
    for (int index = 0; index < maxChannels; ++index)
        channels_.push_back(std::make_unique<Channel>(*this, index));
    return FMOD_OK;
}

void System::Update()
{
    output_.MakeCurrent();
    // On a loopback output the channels are also fed from within RenderElapsed, before the regular
    // feed below.
    if (output_.IsLoopback())
        output_.RenderElapsed([this] { FeedChannels(); });
    FeedChannels();
    std::vector<Channel*> ended;
    for (auto& channel : channels_) {
        if (channel->Finished()) {
            channel->End();
            ended.push_back(channel.get());
        }
    }
    // A notification may start new sounds; each ended channel is told once.
    for (Channel* channel : ended) {
        // Channels without a callback are skipped, and both data arguments are always null.
        if (FMOD_CHANNEL_CALLBACK callback = channel->Callback())
            callback(channel, FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
    }
}

void System::FeedChannels()
{
    for (auto& channel : channels_) {
        if (channel->IsActive())
            channel->Feed();
    }
}

FMOD_RESULT System::CreateSound(const char* name, FMOD_MODE mode, Sound*& sound)
{
    if (!IsInitialised() || !name)
        return FMOD_ERR_INVALID_PARAM;
    output_.MakeCurrent();
    std::unique_ptr<Sound> created;
    // On failure nothing is stored and `sound` is left unchanged.
    FMOD_RESULT result = Sound::Create(*this, fileSystem_, name, mode, created);
    if (result != FMOD_OK)
        return result;
    sound = created.get();
    sounds_.push_back(std::move(created));
    return FMOD_OK;
}

void System::ReleaseSound(Sound& sound)
{
    output_.MakeCurrent();
    // Channels playing the sound are ended before it is destroyed, so none keeps a pointer to it.
    for (auto& channel : channels_) {
        if (channel->CurrentSound() == &sound)
            channel->End();
    }
    EraseOwned(sounds_, sound);
}

FMOD_RESULT System::PlaySound(int channelIndex, Sound& sound, bool paused, Channel*& channel)
{
    output_.MakeCurrent();
    Channel* picked = PickChannel(channelIndex);
    if (!picked)
        return FMOD_ERR_INVALID_PARAM;
    // The serial is raised before use, so the first start gets 1; PickChannel compares serials to
    // find the oldest channel.
    picked->Begin(sound, *masterGroup_, paused, ++startSerial_);
    channel = picked;
    return FMOD_OK;
}

Channel* System::PickChannel(int channelIndex)
{
    if (channelIndex != FMOD_CHANNEL_FREE)
        return GetChannel(channelIndex);
    Channel* victim = nullptr;
    for (auto& channel : channels_) {
        // The first idle channel is taken at once, without stealing.
        if (!channel->IsActive())
            return channel.get();
        // The least important channel gives way: the highest priority
        // number, and among equals the one started first.
        if (!victim || channel->Priority() > victim->Priority()
            || (channel->Priority() == victim->Priority() && channel->StartSerial() < victim->StartSerial()))
            victim = channel.get();
    }
    // For example, priorities 128, 200 and 200 with serials 5, 3 and 9 pick the 200 with serial 3.
    // With no channels at all the result is null.
    return victim;
}

Channel* System::GetChannel(int index)
{
    if (index < 0 || index >= static_cast<int>(channels_.size()))
        return nullptr;
    return channels_[static_cast<std::size_t>(index)].get();
}

ChannelGroup* System::CreateChannelGroup()
{
    groups_.push_back(std::make_unique<ChannelGroup>(*this));
    ChannelGroup* group = groups_.back().get();
    masterGroup_->AddGroup(*group);
    return group;
}

bool System::ReleaseChannelGroup(ChannelGroup& group)
{
    if (&group == masterGroup_)
        return false;
    output_.MakeCurrent();
    // The children are copied out and each is moved under the master group, so they survive this
    // group's release.
    std::vector<ChannelGroup*> children = group.Children();
    for (ChannelGroup* child : children)
        masterGroup_->AddGroup(*child);
    for (auto& channel : channels_) {
        if (channel->Group() == &group)
            channel->SetGroup(*masterGroup_);
    }
    if (Dsp* reverb = group.Reverb())
        reverb->AttachTo(nullptr);
    EraseOwned(groups_, group);
    // Channels moved to the master group need their mix recomputed.
    RefreshMix();
    return true;
}

void System::StopChannelsWithin(const ChannelGroup& group)
{
    output_.MakeCurrent();
    for (auto& channel : channels_) {
        // Unlike CountChannelsIn, this tests IsWithin rather than exact group membership.
        if (channel->IsActive() && channel->Group()->IsWithin(group))
            channel->End();
    }
}

int System::CountChannelsIn(const ChannelGroup& group) const
{
    return static_cast<int>(std::count_if(channels_.begin(), channels_.end(),
        [&](const auto& channel) { return channel->IsActive() && channel->Group() == &group; }));
}

Dsp* System::CreateReverb()
{
    output_.MakeCurrent();
    dsps_.push_back(std::make_unique<Dsp>(*this));
    return dsps_.back().get();
}

void System::ReleaseDsp(Dsp& dsp)
{
    output_.MakeCurrent();
    EraseOwned(dsps_, dsp);
}

void System::RefreshMix()
{
    // An ApplyMix that leads back here returns at once instead of recursing.
    if (refreshing_)
        return;
    refreshing_ = true;
    output_.MakeCurrent();
    for (auto& channel : channels_)
        channel->ApplyMix();
    refreshing_ = false;
}

void SoundGroup::SetVolume(float volume)
{
    // Negative volumes become 0, and there is no upper limit.
    volume_ = std::max(volume, 0.0f);
    system_.RefreshMix();
}

} // namespace Zobrel::FmodEx
