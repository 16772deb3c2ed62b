#include "Common/DirectX/DxMovieTexture.h"

#include "Common/Core/DebugOutput.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/Paths.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileOpenFlags.h"
#include "Common/Storage/FileStream.h"
#include "Common/Video/TheoraVideo.h"
#include "Common/Video/YuvConversion.h"

#include <new>

namespace Zobrel::wxWidgets {

namespace {

constexpr int kMovieOpenFlags = OPEN_READ | OPEN_THROUGH;

bool FileExists(const std::string& path) { return BundleSystem::GetInstance()->PathExists(path, FIND_FILE); }

bool HasFrames(const TheoraVideo* video) { return video != nullptr && video->HasVideo(); }

// The grey-scale companion that lends a movie its alpha.
std::string AlphaNameOf(const std::string& fileName)
{
    return ExtractPathWithoutExtension(fileName) + "_alpha." + ExtractFileExtension(fileName);
}

} // namespace

MovieTexture::MovieTexture(const std::string& fileName, bool looping) : looping_(looping), fileName_(fileName) {
    if (!IsTextureFormatSupported(TEXTURE_FORMAT_A8R8G8B8)) {
        PanicError(__FILE__, __LINE__, "Sorry, but your video card doesn't support required texture format");
    }
    if (ExtractFileExtension(fileName) != "ogv" || !FileExists(fileName) || !OpenStreams() || !StartVideos()) {
        return;
    }
    open_ = true;
    format_ = TEXTURE_FORMAT_A8R8G8B8;
    deviceTexture_.Upload(MemoryTexture(width_, height_, TEXTURE_FORMAT_A8R8G8B8, 1), 0);
    textureWidth_ = deviceTexture_.GetTextureWidth();
    textureHeight_ = deviceTexture_.GetTextureHeight();
}

MovieTexture::~MovieTexture() = default;

bool MovieTexture::OpenStreams() {
    try {
        colourStream_ = std::make_unique<FileStream>(fileName_, kMovieOpenFlags);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::string alphaName = AlphaNameOf(fileName_);
    if (FileExists(alphaName)) {
        try {
            alphaStream_ = std::make_unique<FileStream>(alphaName, kMovieOpenFlags);
        } catch (const std::bad_alloc&) {
            alphaStream_.reset();
        }
    }
    return true;
}

// The colour movie must be 4:2:0, which the conversion expects; the alpha
// companion only lends its luma, so any format of the same size will do.
bool MovieTexture::StartVideos() {
    Rewind();
    // An empty or damaged file holds no video; it is named, as it would
    // otherwise only show as a movie that never plays.
    if (!HasFrames(colourVideo_.get())) {
        DebugPrintString("Movie has no Theora video: " + fileName_ + "\n");
        return false;
    }
    if (alphaStream_ && !HasFrames(alphaVideo_.get())) {
        DebugPrintString("Movie has no Theora video: " + AlphaNameOf(fileName_) + "\n");
        return false;
    }
    const th_info& info = colourVideo_->GetInfo();
    if (info.pixel_fmt != TH_PF_420) {
        DebugPrintString("Movie is not Y'CbCr 4:2:0: " + fileName_ + "\n");
        return false;
    }
    width_ = static_cast<int>(info.frame_width);
    height_ = static_cast<int>(info.frame_height);
    if (alphaVideo_) {
        const th_info& alphaInfo = alphaVideo_->GetInfo();
        return static_cast<int>(alphaInfo.frame_width) == width_ && static_cast<int>(alphaInfo.frame_height) == height_;
    }
    return true;
}

void MovieTexture::Rewind() {
    colourStream_->Seek(0, 0);
    colourVideo_.reset();
    colourVideo_ = TheoraVideo::Open(*colourStream_);
    if (alphaStream_) {
        alphaStream_->Seek(0, 0);
        alphaVideo_.reset();
        alphaVideo_ = TheoraVideo::Open(*alphaStream_);
    }
}

void MovieTexture::Update(int elapsedMs) {
    if (!open_ || paused_ || stopped_) {
        return;
    }
    playTime_ += elapsedMs;
    if (playTime_ < nextFrameTime_) {
        return;
    }
    // Late frames are decoded and skipped: only the last due one is shown.
    do {
        if (!colourVideo_->DecodeNextFrame()) {
            if (!looping_) {
                stopped_ = true;
                framePending_ = true;
                return;
            }
            Rewind();
            nextFrameTime_ = 0;
            playTime_ = 0;
            colourVideo_->DecodeNextFrame();
        }
        if (alphaVideo_) {
            alphaVideo_->DecodeNextFrame();
        }
        nextFrameTime_ = static_cast<int>(colourVideo_->GetFrameTime() * 1000.0);
    } while (nextFrameTime_ < playTime_);
    framePending_ = true;
}

void* MovieTexture::GetSystemHandle() {
    if (framePending_ && open_) {
        UploadFrame();
        framePending_ = false;
    }
    return deviceTexture_.GetSystemHandle();
}

// Locks only the frame's rectangle, so that the device uploads those rows
// and never the padding.
void MovieTexture::UploadFrame() {
    auto* texture = static_cast<IDirect3DTexture8*>(deviceTexture_.GetSystemHandle());
    const RECT frameRect = {0, 0, width_, height_};
    D3DLOCKED_RECT locked{};
    if (texture == nullptr || FAILED(texture->LockRect(0, &locked, &frameRect, D3DLOCK_DISCARD))) {
        PanicError(__FILE__, __LINE__, "Failed to lock D3D texture");
    }
    const th_ycbcr_buffer& colour = colourVideo_->GetFrame();
    // Before the first decode the planes are empty and nothing is written;
    // an alpha movie shorter than its colour movie keeps its last frame.
    if (alphaVideo_ && alphaVideo_->GetFrame()[0].data != nullptr) {
        ConvertYuv420ToArgbWithAlpha(colour, alphaVideo_->GetFrame(), locked.pBits, locked.Pitch);
    } else if (!alphaVideo_) {
        ConvertYuv420ToArgb(colour, locked.pBits, locked.Pitch);
    }
    texture->UnlockRect(0);
}

} // namespace Zobrel::wxWidgets
