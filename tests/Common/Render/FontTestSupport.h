#pragma once

// A font made from an archive text and a blank page image, with page
// textures kept in memory instead of on a device.

#include "Common/Render/Font.h"
#include "Common/Render/PlainTexture.h"
#include "Common/Render/PlainTextureMaker.h"

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace RenderTest {

// An image texture in memory, padded to powers of two as device textures are.
class MemoryPageTexture : public Zobrel::PlainTexture {
public:
    bool HasPixelAccess() const override { return false; }
    void Upload(const Zobrel::MemoryTexture& source, int flags) override;
    void* GetSystemHandle() override { return this; }

    int uploadFlags = -1;
};

// Installs the in-memory page maker for the life of the object.
class ScopedMemoryPages {
public:
    ScopedMemoryPages();
    ~ScopedMemoryPages();

private:
    Zobrel::PlainTextureMaker previous_;
};

// A transparent RGBA PNG of the given size.
std::string MakePng(int width, int height);
// An RGBA PNG of the pixels (0xAARRGGBB, row by row).
std::string MakePng(int width, int height, const std::vector<std::uint32_t>& pixels);

// A font read from `archive` (text archive) with one blank page.
std::unique_ptr<Zobrel::Font> MakeFont(const std::string& archive, int pageWidth = 64, int pageHeight = 32);

// A font structure holding `characters` and `pairs` (archive text of items).
std::string FontArchive(const std::string& characters, const std::string& pairs = "",
                        const std::string& fields = "");
std::string Glyph(int code, float x, float y, float width, float height, float before, float after,
                  int page = 0);
std::string Pair(int left, int right, float delta);

} // namespace RenderTest
