/*
 * Declares the Direct3D movie texture. Update advances play time, decodes the due frames of the
 * colour movie and its optional alpha companion, and sets framePending_. GetSystemHandle converts
 * the last decoded frame into deviceTexture_ only while a frame is pending. When the constructor
 * fails, open_ stays false and Update and the upload do nothing.
 */
#pragma once

#include "Common/DirectX/DxTexture.h"
#include "Common/Video/MovieTexture.h"

#include <memory>
#include <string>

namespace Zobrel {
class FileStream;
class TheoraVideo;
} // namespace Zobrel

namespace Zobrel::wxWidgets {

// A movie on a device texture: frames are decoded as play time advances and
// converted into the texture only when it is drawn.
class MovieTexture final : public Zobrel::MovieTexture {
public:
    MovieTexture(const std::string& fileName, bool looping);
    ~MovieTexture() override;

    void* GetSystemHandle() override;
    bool IsOpen() const override { return open_; }
    void Update(int elapsedMs) override;
    void Pause() override { paused_ = true; }
    void Stop() override { stopped_ = true; }
    void Resume() override { paused_ = false; }
    bool IsPaused() const override { return paused_; }
    bool IsStopped() const override { return stopped_; }
    std::string GetFileName() const override { return fileName_; }

private:
    bool OpenStreams();
    bool StartVideos();
    void Rewind();
    void DecodeFrame();
    void UploadFrame();

    bool open_ = false;
    std::unique_ptr<FileStream> colourStream_;
    std::unique_ptr<FileStream> alphaStream_;
    std::unique_ptr<TheoraVideo> colourVideo_;
    std::unique_ptr<TheoraVideo> alphaVideo_;
    // Milliseconds at which the next frame is due; reset together with playTime_ on each loop.
    int nextFrameTime_ = 0;
    int playTime_ = 0;
    PlainTexture deviceTexture_;
    bool paused_ = false;
    bool stopped_ = false;
    bool looping_;
    // Starts true so that the first draw uploads, even before any frame has been decoded.
    bool framePending_ = true;
    std::string fileName_;
};

} // namespace Zobrel::wxWidgets
