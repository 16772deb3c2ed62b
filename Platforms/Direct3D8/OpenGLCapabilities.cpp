#include "Platforms/Direct3D8/OpenGLCapabilities.h"

#include "Common/Core/DetachedTask.h"
#include "Platforms/Direct3D8/OpenGL.h"
#include "Platforms/Direct3D8/X11Connection.h"
#include "Platforms/Direct3D8/X11ErrorWatch.h"

#include <GL/glx.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace Zobrel::Detail {
namespace {

bool HasExtension(const char* extensions, const char* name)
{
    const size_t length = std::strlen(name);
    for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends)
            return true;
    }
    return false;
}

void ReadCapabilities(OpenGLCapabilities& result)
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!version || !extensions) {
        result.reason = "the OpenGL driver answers no version";
        return;
    }
    const int major = std::atoi(version);
    const bool framebuffers = major >= 3 || HasExtension(extensions, "GL_ARB_framebuffer_object");
    if (major < 2 || !framebuffers) {
        result.reason = std::string("OpenGL 2.0 with framebuffer objects is needed, the driver offers ") + version;
        return;
    }
    result.usable = true;
    result.s3tc = HasExtension(extensions, "GL_EXT_texture_compression_s3tc");
    glGetIntegerv(GL_MAX_CLIP_PLANES, &result.maxClipPlanes);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &result.maxTextureSize);
    glGetIntegerv(GL_MAX_LIGHTS, &result.maxLights);
}

void ProbeOn(Display* display, OpenGLCapabilities& result)
{
    const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                              GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (!configs || count == 0) {
        result.reason = "no OpenGL visual with 8-bit colour channels";
    } else {
        const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 4, GLX_PBUFFER_HEIGHT, 4, None};
        GLXPbuffer pbuffer = glXCreatePbuffer(display, configs[0], pbufferAttributes);
        GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        GLXContext previous = glXGetCurrentContext();
        GLXDrawable previousDrawable = glXGetCurrentDrawable();
        Display* previousDisplay = glXGetCurrentDisplay();
        if (context && pbuffer && glXMakeContextCurrent(display, pbuffer, pbuffer, context)) {
            ReadCapabilities(result);
            glXMakeContextCurrent(display, None, None, nullptr);
        } else {
            result.reason = "cannot create an OpenGL context";
        }
        if (previous && previousDisplay)
            glXMakeCurrent(previousDisplay, previousDrawable, previous);
        if (context)
            glXDestroyContext(display, context);
        if (pbuffer)
            glXDestroyPbuffer(display, pbuffer);
    }
    if (configs)
        XFree(configs);
}

// Probes on `display` and closes it; any thread may do this.
OpenGLCapabilities ProbeThrough(Display* display)
{
    OpenGLCapabilities result;
    if (!display) {
        result.reason = "cannot open the X display";
        return result;
    }
    {
        // A driver short of memory falls back to a kind of context the
        // server may refuse with an X error, which would end the process.
        const X11ErrorWatch watch(display);
        ProbeOn(display, result);
        const std::string error = watch.FirstError();
        if (!result.usable && !error.empty())
            result.reason += " (X error " + error + ")";
    }
    XCloseDisplay(display);
    return result;
}

// How long after its beginning a probe that no device took is waited for at
// exit: long enough for a probe that is merely slow to leave the driver
// before the process is torn down, never for ever.
constexpr std::chrono::seconds EARLY_PROBE_EXIT_LIMIT { 4 };

// The probe begun ahead of the first device; begun and taken on the main
// thread. The process may end (exit) on any thread, also from inside an Xlib
// call made here, so no lock is held across an Xlib call or a wait.
class EarlyProbe {
public:
    using Task = DetachedTask<OpenGLCapabilities>;

    ~EarlyProbe()
    {
        if (const std::shared_ptr<Task> pending = Pending())
            pending->TakeInTime();
    }

    void Begin()
    {
        {
            const std::lock_guard lock(mutex_);
            if (taken_ || pending_)
                return;
        }
        // The connection is opened here, on the main thread, and the probe's
        // thread only uses it (see OpenDisplay).
        Display* display = OpenDisplay();
        auto task = std::make_shared<Task>([display] { return ProbeThrough(display); }, EARLY_PROBE_EXIT_LIMIT);
        const std::lock_guard lock(mutex_);
        pending_ = std::move(task);
    }

    OpenGLCapabilities TakeOrProbe()
    {
        std::shared_ptr<Task> pending;
        {
            const std::lock_guard lock(mutex_);
            taken_ = true;
            pending = pending_;
        }
        if (!pending)
            return ProbeThrough(OpenDisplay());
        OpenGLCapabilities capabilities = pending->Take();
        const std::lock_guard lock(mutex_);
        pending_.reset();
        return capabilities;
    }

private:
    std::shared_ptr<Task> Pending()
    {
        const std::lock_guard lock(mutex_);
        return pending_;
    }

    std::mutex mutex_;
    std::shared_ptr<Task> pending_;
    bool taken_ = false;
};

EarlyProbe& GetEarlyProbe()
{
    static EarlyProbe early;
    return early;
}

} // namespace

void BeginProbingOpenGL() { GetEarlyProbe().Begin(); }

const OpenGLCapabilities& ProbeOpenGL()
{
    static OpenGLCapabilities capabilities;
    static std::once_flag once;
    std::call_once(once, [] { capabilities = GetEarlyProbe().TakeOrProbe(); });
    return capabilities;
}

} // namespace Zobrel::Detail
