#pragma once

#include "Common/Core/Vector2.h"
#include "Common/Render/TextureManager.h"
#include "Common/Storage/TextureAtlasEntry.h"

#include <optional>
#include <string>

namespace Zobrel {

class Actor;

// A texture named by a path in a scene: the path as written, where it lies
// (its own file or a rectangle of an atlas texture) and the texture held
// between loading and unloading. Every textured actor keeps one per path, so
// that paths resolve one way everywhere.
class TexturePath {
public:
    TexturePath() = default;
    ~TexturePath() { Unload(); }
    TexturePath(const TexturePath&) = delete;
    TexturePath& operator=(const TexturePath&) = delete;

    const std::string& GetPath() const { return path_; }
    // A different path is stored and resolved against the owner at once; the
    // texture held stays until the next Unload and Load. An equal path does
    // nothing.
    void SetPath(const Actor& owner, const std::string& path);
    // Resolves the path again, as the owner's base path changed.
    void Resolve(const Actor& owner);

    const TextureAtlasEntry& GetAtlasEntry() const { return atlasEntry_; }
    // A coordinate of the picture as a coordinate of the texture file.
    Vector2 MapTexCoord(const Vector2& uv) const;

    // Takes the texture of the resolved entry, letting go of one still held
    // (scripts may load twice before unloading).
    void Load();
    void Unload();
    ManagedTexture* GetLoaded() const { return loaded_; }

    // A reference of its own on the texture of the resolved entry, for
    // reading sizes and texels without loading.
    ManagedTexturePtr Peek() const;
    // The texture is the manager's stand-by for names without a file.
    bool IsMissing() const;
    // The texture's image size in drawn units; none when the manager has no
    // texture for it.
    std::optional<Vector2> GetTextureSize() const;

private:
    std::string path_;
    TextureAtlasEntry atlasEntry_;
    ManagedTexture* loaded_ = nullptr;
    std::string reportedMissing_; // the texture file last found missing
};

// For a hit test on a picture's contents: a texture that keeps no pixels
// hits all over, which the debug output says once for each such texture.
void NoteContentsHitTest(const ManagedTexture& sampled);

} // namespace Zobrel
