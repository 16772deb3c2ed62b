#pragma once

#include <vector>

namespace Zobrel {

namespace Detail {
class DeviceBase;
}

// A window an OpenGL device draws into: the canvas in the program, a plain
// GLX window in tests and benchmarks. Its context may be unavailable for a
// while (a canvas that is not yet realized); devices then keep their work in
// memory.
class DeviceWindow {
public:
    DeviceWindow() = default;
    DeviceWindow(const DeviceWindow&) = delete;
    DeviceWindow& operator=(const DeviceWindow&) = delete;
    // Devices still attached are told, so that they stop touching the window.
    virtual ~DeviceWindow();

    // Makes the window's OpenGL context current on the calling thread; false
    // while there is none yet.
    virtual bool MakeContextCurrent() = 0;
    virtual void PresentFrame() = 0;
    virtual void GetDrawableSize(int& width, int& height) const = 0;

    // The devices that present into this window register here.
    void Attach(Detail::DeviceBase* device);
    void Detach(Detail::DeviceBase* device);

protected:
    // A derived window whose context goes away before the window object does
    // (wxWidgets destroys its children first) calls this first.
    void DetachAll();

private:
    std::vector<Detail::DeviceBase*> devices_;
};

} // namespace Zobrel
