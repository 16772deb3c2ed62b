/*
 * Resolves a scene path to an atlas entry and holds that entry's texture between Load and Unload.
 * SetPath and Resolve only change the entry. Load takes the entry's texture from the texture
 * manager, lets go of any texture held before and reports a missing file. Peek, IsMissing and
 * GetTextureSize look the texture up through a reference of their own, without touching the one
 * that is held.
 */
#include "Common/Actors/TexturePath.h"

#include "Common/Core/DebugOutput.h"
#include "Common/Core/Strings.h"
#include "Common/Scene/Actor.h"
#include "Common/Storage/BundleSystem.h"

#include <unordered_set>

namespace Zobrel {

void TexturePath::SetPath(const Actor& owner, const std::string& path)
{
    // An equal path does not trigger a second resolution.
    if (path == path_)
        return;
    path_ = path;
    Resolve(owner);
}

void TexturePath::Resolve(const Actor& owner)
{
    atlasEntry_ = BundleSystem::GetInstance()->FindAtlasEntry(owner.GetCompletePath(path_));
}

Vector2 TexturePath::MapTexCoord(const Vector2& uv) const
{
    const TextureAtlasEntry& e = atlasEntry_;
    // Example: an entry with u0 = 0.5 and u1 = 0.75 maps uv.x = 0.5 to 0.625, and (0, 0) and (1,
    // 1) give the entry's corners.
    return Vector2(e.u0 + (e.u1 - e.u0) * uv.x, e.v0 + (e.v1 - e.v0) * uv.y);
}

void TexturePath::Load()
{
    TextureManager& textures = TextureManager::GetInstance();
    ManagedTexture* taken = textures.GetTexture(atlasEntry_.textureFile);
    // The manager stands in for a missing file without a word; the author
    // of the path hears of it once (resources load again every frame).
    const bool missing = taken && taken == textures.GetStubTexture() && !path_.empty();
    if (missing && reportedMissing_ != atlasEntry_.textureFile)
        DebugPrintString(Sprintf("Error: Texture file not found: \"%s\" (no %s.dds, .pvr or .png)\n", path_.c_str(),
            atlasEntry_.textureFile.c_str()));
    // Only the last missing file is remembered, so the message comes again after a load that finds
    // its file, or after another file went missing.
    reportedMissing_ = missing ? atlasEntry_.textureFile : std::string();
    Unload();
    loaded_ = taken;
}

void TexturePath::Unload()
{
    if (loaded_)
        loaded_->Release();
    loaded_ = nullptr;
}

ManagedTexturePtr TexturePath::Peek() const
{
    return ManagedTexturePtr(TextureManager::GetInstance().GetTexture(atlasEntry_.textureFile));
}

bool TexturePath::IsMissing() const
{
    const ManagedTexturePtr texture = Peek();
    // True only when the manager hands back its stub. A null texture does not count as missing
    // here, unless the stub is null too.
    return texture.Get() == TextureManager::GetInstance().GetStubTexture();
}

std::optional<Vector2> TexturePath::GetTextureSize() const
{
    const ManagedTexturePtr texture = Peek();
    if (!texture.Get())
        return std::nullopt;
    // Example: a 256 by 128 texture with both scales at 2 reports 128 by 64.
    return Vector2(float(texture->GetWidth()) / texture->GetScaleX(), float(texture->GetHeight()) / texture->GetScaleY());
}

void NoteContentsHitTest(const ManagedTexture& sampled)
{
    // The stub stands for a missing file, not for a texture without pixels, so it is not noted
    // here.
    if (sampled.HasPixelAccess() || &sampled == TextureManager::GetInstance().GetStubTexture())
        return;
    // Hit tests run on the main thread only.
    static std::unordered_set<std::string> reported;
    // insert returns true only for a name not seen before, so each texture name is printed once
    // per run.
    if (reported.insert(sampled.GetName()).second)
        DebugPrintString(Sprintf("Texture \"%s\" has no pixel access: contents hit tests hit its whole rectangle "
                                 "(PixelAccess \"true\" in an .attributes file gives it)\n",
            sampled.GetName().c_str()));
}

} // namespace Zobrel
