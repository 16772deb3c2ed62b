/*
 * Holds the one platform maker for image textures and builds new ones through it; whoever installs
 * a maker gets the previous one back.
 */
#include "Common/Render/PlainTextureMaker.h"

#include "Common/Core/Fatal.h"
#include "Common/Render/PlainTexture.h"

namespace Zobrel {

namespace {

PlainTextureMaker installedMaker = nullptr;

} // namespace

PlainTextureMaker SetPlainTextureMaker(PlainTextureMaker maker)
{
    PlainTextureMaker previous = installedMaker;
    installedMaker = maker;
    return previous;
}

std::unique_ptr<PlainTexture> MakePlainTexture()
{
    // Fatal rather than null, so callers never check the result.
    if (!installedMaker)
        PanicError(__FILE__, __LINE__, "No platform image texture is available");
    return installedMaker();
}

} // namespace Zobrel
