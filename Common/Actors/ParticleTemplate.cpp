/*
 * Styles an emitter's particles: resolves TexturePath into atlas frames, bakes the animator keys
 * into time-sorted snapshots and gives each particle a snapshot interpolated at the fraction of
 * its life spent. Snapshots are rebuilt lazily on the next Evaluate after the texture path or base
 * path changes. LoadResources takes one texture per resolved frame and UnloadResources releases
 * them, so the two must stay paired. When the template leaves an emitter or is destroyed, that
 * emitter drops the particles that refer to it.
 */
#include "Common/Actors/ParticleTemplate.h"

#include "Common/Actors/ParticleEmitter.h"
#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Core/Strings.h"
#include "Common/Render/TextureManager.h"
#include "Common/Scene/ClassMetadata.h"
#include "Common/Storage/BundleSystem.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace Zobrel {

namespace {

    // Animator keys are frames of the 20 frames-per-second time line.
    int KeyFrameToMilliseconds(int frame) { return static_cast<int>(static_cast<long long>(frame) * 1000 / 20); }

    // The unsigned char cast keeps negative chars out of std::isdigit, where they are undefined.
    bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

    // A file name that starts a numbered sequence: longer than one
    // character, not only digits, ending in two digits.
    bool StartsNumberedSequence(const std::string& stem)
    {
        // 'fire01' qualifies; '7', '1234' and 'fire1a' do not.
        if (stem.size() < 2 || std::all_of(stem.begin(), stem.end(), IsDigit))
            return false;
        return IsDigit(stem[stem.size() - 1]) && IsDigit(stem[stem.size() - 2]);
    }

    // Counts the two final digits up by one; false past 99.
    bool IncrementTwoDigits(std::string& name)
    {
        // Needs at least two characters, which StartsNumberedSequence ensures; 'x09' becomes
        // 'x10', while 'x99' returns false.
        char& low = name[name.size() - 1];
        char& high = name[name.size() - 2];
        if (low != '9') {
            ++low;
            return true;
        }
        low = '0';
        if (high == '9')
            return false;
        ++high;
        return true;
    }

    // True when the texture manager has a file of that name.
    bool TextureFileExists(const std::string& name)
    {
        TextureManager& manager = TextureManager::GetInstance();
        ManagedTexture* texture = manager.GetTexture(name);
        if (!texture)
            return false;
        // A missing file can come back as the stub texture, which counts as absent; the reference
        // GetTexture took is released either way.
        const bool stub = texture == manager.GetStubTexture();
        texture->Release();
        return !stub;
    }

} // namespace

void ParticleTemplate::RegisterProperties()
{
    using T = ParticleTemplate;
    RegisterProperty<T, std::string>("TexturePath", &T::GetTexturePath, &T::SetTexturePath);
    RegisterAnimatableProperty<T, int>("FirstFrame", &T::GetFirstFrame, &T::SetFirstFrame);
    RegisterAnimatableProperty<T, int>("LastFrame", &T::GetLastFrame, &T::SetLastFrame);
    RegisterAnimatableProperty<T, bool>("LoopedAnimation", &T::GetLoopedAnimation, &T::SetLoopedAnimation);
    RegisterAnimatableProperty<T, float>("AnimationFPS", &T::GetAnimationFPS, &T::SetAnimationFPS);
    RegisterAnimatableProperty<T, float>("Scale", &T::GetScale, &T::SetScale);
    RegisterAnimatableProperty<T, float>("AspectRatio", &T::GetAspectRatio, &T::SetAspectRatio);
    RegisterAnimatableProperty<T, float>("Velocity", &T::GetVelocity, &T::SetVelocity);
    RegisterAnimatableProperty<T, float>("WindAmount", &T::GetWindAmount, &T::SetWindAmount);
    RegisterAnimatableProperty<T, float>("GravityAmount", &T::GetGravityAmount, &T::SetGravityAmount);
    RegisterAnimatableProperty<T, float>("MagnetAmount", &T::GetMagnetAmount, &T::SetMagnetAmount);
    RegisterAnimatableProperty<T, float>("Spin", &T::GetSpin, &T::SetSpin);
    RegisterAnimatableProperty<T, float>("AngularVelocity", &T::GetAngularVelocity, &T::SetAngularVelocity);
    // The two retired properties go through the obsolete registration and get no metadata entry
    // below.
    RegisterObsoleteAnimatableProperty<T, float>("RandMotionRadius", &T::GetRetired, &T::SetRetired);
    RegisterObsoleteAnimatableProperty<T, float>("RandMotionSpeed", &T::GetRetired, &T::SetRetired);
    RegisterAnimatableProperty<T, Color>("Color", &T::GetColor, &T::SetColor);
    SetClassMetadata<T>(MakeClassMetadata({
        "'Metadata::PathProperty' { Name 'TexturePath' Wildcard 'Image files (*.png, *.dds)|*.*;*.png;*.dds' }",
        "'Metadata::IntProperty' { Name 'FirstFrame' Group 1 }",
        "'Metadata::IntProperty' { Name 'LastFrame' Group 1 }",
        "'Metadata::BoolProperty' { Name 'LoopedAnimation' Group 1 }",
        "'Metadata::FloatProperty' { Name 'AnimationFPS' Group 1 }",
        "'Metadata::FloatProperty' { Name 'Scale' Step 0.01 Group 2 }",
        "'Metadata::FloatProperty' { Name 'AspectRatio' Step 0.01 Group 3 }",
        "'Metadata::FloatProperty' { Name 'Velocity' Step 0.01 Group 4 }",
        "'Metadata::FloatProperty' { Name 'WindAmount' Step 0.01 Group 5 }",
        "'Metadata::FloatProperty' { Name 'GravityAmount' Step 0.01 Group 6 }",
        "'Metadata::FloatProperty' { Name 'MagnetAmount' Step 0.01 Group 7 }",
        "'Metadata::FloatProperty' { Name 'Spin' Step 0.01 Group 8 }",
        "'Metadata::FloatProperty' { Name 'AngularVelocity' Step 0.01 Group 9 }",
        "'Metadata::ColorProperty' { Name 'Color' Group 11 }",
    }));
}

ParticleTemplate::ParticleTemplate() = default;

ParticleTemplate::~ParticleTemplate()
{
    // Textures are released first, then the parent emitter drops this template's particles.
    UnloadResources();
    ForgetParticles(GetParent());
}

void ParticleTemplate::SetParent(Actor* newParent)
{
    // The old parent is told before Actor::SetParent replaces it; reparenting to the same parent
    // keeps the particles.
    if (newParent != GetParent())
        ForgetParticles(GetParent());
    Actor::SetParent(newParent);
}

void ParticleTemplate::ForgetParticles(Actor* formerParent)
{
    // Particles point at the template that styles them: an emitter that
    // loses a template loses that template's particles with it.
    if (auto* emitter = DynamicCast<ParticleEmitter>(formerParent))
        emitter->ForgetTemplate(this);
}

void ParticleTemplate::SetTexturePath(std::string path)
{
    // An unchanged path keeps the baked snapshots and frames.
    if (path == texturePath)
        return;
    texturePath = std::move(path);
    snapshotsValid = false;
}

void ParticleTemplate::LoadResources()
{
    // Scripts may load twice before unloading; the earlier textures go.
    UnloadResources();
    TextureManager& manager = TextureManager::GetInstance();
    // One loaded frame per atlas entry, null textures included, so indexes match frames.
    loadedFrames.reserve(frames.size());
    for (const TextureAtlasEntry& entry : frames)
        loadedFrames.push_back(
            { manager.GetTexture(entry.textureFile), Vector2(entry.u0, entry.v0), Vector2(entry.u1, entry.v1) });
}

void ParticleTemplate::UnloadResources()
{
    for (const LoadedFrame& frame : loadedFrames)
        if (frame.texture)
            frame.texture->Release();
    loadedFrames.clear();
}

void ParticleTemplate::OnBasePathChanged()
{
    // The base path feeds GetCompletePath, so the frames must be resolved again.
    snapshotsValid = false;
    Actor::OnBasePathChanged();
}

bool ParticleTemplate::IsResourceMissing() const
{
    // Any frame without its file counts as missing; with no frames nothing is missing.
    return std::any_of(frames.begin(), frames.end(),
        [](const TextureAtlasEntry& entry) { return !TextureFileExists(entry.textureFile); });
}

void ParticleTemplate::InitializeDefaults()
{
    // The default Color keys go transparent, opaque, transparent at frames 0, 30 and 60, that is
    // 0, 1500 and 3000 ms; since Evaluate scales by the last key time, a particle fades in and out
    // over its life.
    GetAnimators().Create("Color");
    const Color transparentWhite(0x00FFFFFF);
    const Color opaqueWhite(0xFFFFFFFF);
    SetColor(transparentWhite);
    CaptureAll(0);
    SetColor(opaqueWhite);
    CaptureAll(30);
    SetColor(transparentWhite);
    CaptureAll(60);
}

ParticleTemplateSnapshot ParticleTemplate::Evaluate(float lifeFraction)
{
    if (!snapshotsValid) {
        RebuildSnapshots();
        snapshotsValid = true;
    }
    // With fewer than two keys there is nothing to interpolate, and current is returned.
    if (snapshots.size() < 2)
        return current;
    // Outside the int range (a life line walked far past its end) the last
    // snapshot holds, as it does past the last key.
    const float scaled = static_cast<float>(snapshots.back().time) * lifeFraction;
    // scaled is the life fraction times the last key time, so 0.25 with a last key of 3000 ms
    // gives 750; NaN fails this test too.
    if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f))
        return snapshots.back();
    const int t = static_cast<int>(scaled);
    const auto next = std::upper_bound(snapshots.begin(), snapshots.end(), t,
        [](int time, const ParticleTemplateSnapshot& s) { return time < s.time; });
    // begin means t lies before the first key, and end means at or past the last; both take the
    // last snapshot.
    if (next == snapshots.begin() || next == snapshots.end())
        return snapshots.back();
    const ParticleTemplateSnapshot& a = *(next - 1);
    const ParticleTemplateSnapshot& b = *next;
    // With keys 0, 1500 and 3000 and t 750, a is 0, b is 1500 and the weight is 0.5.
    return ParticleTemplateSnapshot::Lerp(a, b, float(t - a.time) / float(b.time - a.time));
}

std::vector<int> ParticleTemplate::CollectKeyTimes() const
{
    // The set sorts and deduplicates the times, which upper_bound needs and which keeps b.time -
    // a.time above zero in Evaluate.
    std::set<int> times;
    const AnimatorCollection& animators = GetAnimators();
    for (int i = 0; i < animators.GetCount(); ++i) {
        const Animator* animator = animators.Get(i);
        if (!animator)
            continue;
        for (unsigned k = 0; k < animator->GetKeyCount(); ++k)
            times.insert(KeyFrameToMilliseconds(animator->GetFrameNumber(static_cast<int>(k))));
    }
    return std::vector<int>(times.begin(), times.end());
}

void ParticleTemplate::RebuildSnapshots()
{
    const std::vector<int> times = CollectKeyTimes();
    snapshots.clear();
    // Frames are resolved on every rebuild, before the snapshots are captured.
    ResolveFrames();
    for (int time : times) {
        // Each snapshot is a copy of current after the animators are applied at that time.
        ApplyAnimators(time);
        current.time = time;
        snapshots.push_back(current);
    }
}

void ParticleTemplate::ResolveFrames()
{
    frames.clear();
    BundleSystem* bundles = BundleSystem::GetInstance();
    // Each ';'-separated piece is completed against the base path and looked up as an atlas entry.
    for (const std::string& piece : SplitString(texturePath, ';'))
        frames.push_back(bundles->FindAtlasEntry(GetCompletePath(piece)));
    // Only a single path starts the search for a numbered sequence.
    if (frames.size() == 1)
        AppendNumberedFrames();
}

void ParticleTemplate::AppendNumberedFrames()
{
    // Copied, not referenced, because emplace_back below may reallocate frames.
    const TextureAtlasEntry first = frames.front();
    const std::string::size_type slash = first.textureFile.find_last_of('/');
    // The folder keeps its trailing slash; the sequence test reads the last two characters of the
    // rest.
    const std::string folder = slash == std::string::npos ? "" : first.textureFile.substr(0, slash + 1);
    std::string stem = first.textureFile.substr(folder.size());
    if (!StartsNumberedSequence(stem))
        return;
    // From 'fx/spark01' it adds spark02, spark03 and so on until a file is missing or 99 is
    // passed, each with the first frame's texture coordinates.
    while (IncrementTwoDigits(stem) && TextureFileExists(folder + stem))
        frames.emplace_back(folder + stem, first.u0, first.v0, first.u1, first.v1);
}

} // namespace Zobrel
