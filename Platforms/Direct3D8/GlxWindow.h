#pragma once

#include "Platforms/Direct3D8/DeviceWindow.h"

#include <memory>
#include <string>

namespace Zobrel {

// A plain X window with its own OpenGL context, for the devices of tests and
// benchmarks that run without the wxWidgets canvas.
class GlxWindow final : public DeviceWindow {
public:
    // Opens the window on the default display; Valid() tells whether that
    // worked, Error() why not.
    GlxWindow(int width, int height);
    ~GlxWindow() override;

    bool Valid() const;
    const std::string& Error() const { return error_; }

    bool MakeContextCurrent() override;
    void PresentFrame() override;
    void GetDrawableSize(int& width, int& height) const override;

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
    std::string error_;
    int width_, height_;
};

} // namespace Zobrel
