// Device textures and render-target framebuffers of the OpenGL device.
#include "Platforms/Direct3D8/OpenGLDevice.h"

#include "Platforms/Direct3D8/OpenGL.h"
#include "Platforms/Direct3D8/PixelFormats.h"

#include <algorithm>
#include <iterator>

namespace Zobrel::Detail {
namespace {

struct UploadFormat {
    GLint internalFormat;
    GLenum format;
    GLenum type;
    bool compressed;
};

UploadFormat UploadFormatOf(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_X8R8G8B8:
        return {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, false};
    case D3DFMT_R8G8B8:
        return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, false};
    case D3DFMT_R5G6B5:
        return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false};
    case D3DFMT_A4R4G4B4:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
    // DXT1 keeps its transparent texels, as Direct3D decodes it.
    case D3DFMT_DXT1:
        return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true};
    case D3DFMT_DXT3:
        return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true};
    case D3DFMT_DXT5:
        return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true};
    // Unsized, so that the driver may store the BGRA bytes as they come: Mesa
    // then copies the rows of an upload instead of reordering every pixel.
    default:
        return {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, false};
    }
}

// Only the changed rectangle of the level goes to the driver: a movie frame
// fills part of its padded texture, and the rest never changes.
void UploadArea(const D3DTexture::Level& level, GLenum format, GLenum type, UINT index)
{
    const RECT& area = level.dirtyArea;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(level.width));
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, GLint(area.left));
    glPixelStorei(GL_UNPACK_SKIP_ROWS, GLint(area.top));
    glTexSubImage2D(GL_TEXTURE_2D, GLint(index), GLint(area.left), GLint(area.top),
        GLsizei(area.right - area.left), GLsizei(area.bottom - area.top), format, type, level.pixels.Data());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
}

} // namespace

void OpenGLDevice::UploadTexture(D3DTexture& texture)
{
    const UploadFormat upload = UploadFormatOf(texture.StorageFormat());
    const bool create = !texture.uploaded;
    if (texture.glTexture == 0)
        glGenTextures(1, &texture.glTexture);
    glBindTexture(GL_TEXTURE_2D, texture.glTexture);
    units_[0].texture = units_[1].texture = AppliedTextureUnit::UNKNOWN_TEXTURE; // the binding moved
    if (create) {
        // A texture with fewer levels than a full chain is still complete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(texture.LevelCount() - 1));
        std::fill(std::begin(texture.appliedSampler), std::end(texture.appliedSampler), 0xFFFFFFFFu);
    }
    for (UINT index = 0; index < texture.LevelCount(); ++index) {
        D3DTexture::Level& level = texture.GetLevel(index);
        const bool hasPixels = !level.pixels.Empty();
        if (!create && !level.dirty)
            continue;
        const void* pixels = hasPixels ? level.pixels.Data() : nullptr;
        if (upload.compressed && hasPixels) {
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(index), GLenum(upload.internalFormat),
                GLsizei(level.width), GLsizei(level.height), 0, GLsizei(level.pixels.Size()), pixels);
        } else if (upload.compressed) {
            glTexImage2D(GL_TEXTURE_2D, GLint(index), upload.internalFormat, GLsizei(level.width),
                         GLsizei(level.height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        } else if (!create && hasPixels && !level.IsAllDirty()) {
            UploadArea(level, upload.format, upload.type, index);
        } else {
            glTexImage2D(GL_TEXTURE_2D, GLint(index), upload.internalFormat, GLsizei(level.width),
                         GLsizei(level.height), 0, upload.format, upload.type, pixels);
        }
        level.dirty = false;
        // The driver holds the pixels now; memory copies come back on lock.
        if (!level.locked && !level.rewritten) {
            level.pixels.Clear();
        }
    }
    texture.uploaded = true;
}

void OpenGLDevice::EnsureFramebuffer(D3DTexture& texture)
{
    if (!texture.uploaded)
        UploadTexture(texture);
    if (texture.glFramebuffer != 0)
        return;
    glGenFramebuffers(1, &texture.glFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, texture.glFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.glTexture, 0);
    boundFramebuffer_ = texture.glFramebuffer;
}

bool OpenGLDevice::ReadBackLevel(D3DTexture& texture, UINT level, BYTE* pixels)
{
    if (!texture.uploaded || texture.glTexture == 0 || !MakeCurrent())
        return false;
    const UploadFormat upload = UploadFormatOf(texture.StorageFormat());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.glTexture);
    units_[0].texture = AppliedTextureUnit::UNKNOWN_TEXTURE;
    if (upload.compressed)
        glGetCompressedTexImage(GL_TEXTURE_2D, GLint(level), pixels);
    else
        glGetTexImage(GL_TEXTURE_2D, GLint(level), upload.format, upload.type, pixels);
    return true;
}

// A level its owner rewrites with D3DLOCK_DISCARD (a movie frame) goes to the
// driver as soon as it is unlocked, as a dynamic texture does, rather than
// waiting for the next draw.
void OpenGLDevice::OnTextureChanged(D3DTexture& texture)
{
    bool rewritten = false;
    for (UINT index = 0; index < texture.LevelCount(); ++index) {
        const D3DTexture::Level& level = texture.GetLevel(index);
        if (level.dirty && (level.locked || !level.rewritten))
            return;
        rewritten = rewritten || level.dirty;
    }
    if (rewritten && MakeCurrent())
        UploadTexture(texture);
}

void OpenGLDevice::OnTextureDestroyed(D3DTexture& texture)
{
    if ((texture.glTexture == 0 && texture.glFramebuffer == 0) || !MakeCurrent())
        return;
    if (texture.glFramebuffer != 0) {
        if (boundFramebuffer_ == texture.glFramebuffer) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            boundFramebuffer_ = 0;
        }
        glDeleteFramebuffers(1, &texture.glFramebuffer);
    }
    if (texture.glTexture != 0) {
        for (auto& unit : units_) {
            if (unit.texture == texture.glTexture)
                unit.texture = AppliedTextureUnit::UNKNOWN_TEXTURE;
        }
        glDeleteTextures(1, &texture.glTexture);
    }
}

} // namespace Zobrel::Detail
