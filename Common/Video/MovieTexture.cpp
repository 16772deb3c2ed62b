/*
 * Holds the one process-wide maker of movie textures that the platform installs, and sends every
 * MovieTexture::Create through it. Creating before any maker is installed is fatal.
 */
#include "Common/Video/MovieTexture.h"

#include "Common/Core/Fatal.h"

namespace Zobrel {

namespace {

MovieTextureMaker g_movieTextureMaker = nullptr;

} // namespace

MovieTextureMaker SetMovieTextureMaker(MovieTextureMaker maker) {
    const MovieTextureMaker previous = g_movieTextureMaker;
    g_movieTextureMaker = maker;
    return previous;
}

std::unique_ptr<MovieTexture> MovieTexture::Create(const std::string& path, bool looped) {
    if (g_movieTextureMaker == nullptr) {
        PanicError(__FILE__, __LINE__, "Zobrel::MovieTexture: no maker of movie textures is installed");
    }
    return g_movieTextureMaker(path, looped);
}

} // namespace Zobrel
