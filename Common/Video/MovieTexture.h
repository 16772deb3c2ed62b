#pragma once

#include "Common/Render/Texture.h"

#include <memory>
#include <string>

namespace Zobrel {

// A texture showing the current frame of an Ogg/Theora movie, optionally
// with alpha from a grey "_alpha." companion. The platform makes them.
class MovieTexture : public Texture {
public:
    // Makes a movie texture with the maker the platform installed; the
    // result may be a texture that is not open.
    static std::unique_ptr<MovieTexture> Create(const std::string& path, bool looped);

    virtual bool IsOpen() const = 0;
    // Advances play time by `elapsedMs` and decodes the frames due by then.
    virtual void Update(int elapsedMs) = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // Leaves pause; a stopped movie stays stopped.
    virtual void Resume() = 0;
    virtual bool IsPaused() const = 0;
    virtual bool IsStopped() const = 0;
    virtual std::string GetFileName() const = 0;
};

using MovieTextureMaker = std::unique_ptr<MovieTexture> (*)(const std::string& path, bool looped);
// Movie textures are device objects made by the platform; returns the maker
// installed before.
MovieTextureMaker SetMovieTextureMaker(MovieTextureMaker maker);

} // namespace Zobrel
