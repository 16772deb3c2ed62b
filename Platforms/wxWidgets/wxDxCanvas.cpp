/*
 * Provides a GL canvas that hosts a Direct3D 8 device, whose drawing goes through the canvas's
 * OpenGL context, and reports an unsupported graphics card. The constructor builds the device at
 * once with a tiny back buffer. OnSize then resizes it, telling resources before each reset, and
 * CheckDevice retries any reset the device still asks for. The GL context is made lazily, on the
 * first MakeContextCurrent after the window is shown. An X error at that point marks the card
 * unsupported, which sets a flag that start-up reads and asks a running main loop to stop.
 */
#include "Platforms/wxWidgets/wxDxCanvas.h"

#include "Common/DirectX/DxResult.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/Direct3D8/X11ErrorWatch.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Zobrel::wxWidgets {
namespace {

// Used only as the back-buffer size until the first size event gives the real client area.
constexpr UINT INITIAL_BACK_BUFFER_SIZE = 20;

bool UnsupportedCardReported = false;

wxGLAttributes CanvasAttributes()
{
    wxGLAttributes attributes;
    // A depth of 16 matches the D3DFMT_D16 chosen in CreateDevice, and with the depth buffer off
    // both sides ask for none. An 8-bit stencil is always requested.
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(IsDepthBufferEnabled() ? 16 : 0).Stencil(8).EndList();
    return attributes;
}

bool IsUnattended()
{
    const char* unattended = std::getenv("VANDRIL_NONINTERACTIVE");
    const char* display = std::getenv("DISPLAY");
    // Any one of these sends the message to stderr instead of a dialog: the variable is set and
    // non-empty, no X display is named, or no wx application object exists yet.
    return (unattended && *unattended) || !display || !*display || !wxTheApp;
}

} // namespace

void ShowUnsupportedCardMessage(const std::string& rationale)
{
    const std::string text = "Sorry, your graphic card is not supported by the game\nRationale: " + rationale;
    const std::string caption = VarManager::GetInstance()->GetAsString("ProductName");
    if (IsUnattended()) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    } else {
        wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), wxOK | wxICON_ERROR | wxCENTRE);
    }
    UnsupportedCardReported = true;
    // The device is made while the program starts, before any main loop
    // exists to leave: start-up and the loop look at the report themselves.
    if (wxTheApp)
        wxTheApp->ExitMainLoop();
}

bool IsUnsupportedCardReported()
{
    return UnsupportedCardReported;
}

wxDxCanvas::wxDxCanvas(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                       const wxString& name)
    : wxGLCanvas(parent, CanvasAttributes(), id, position, size, style, name)
{
    // Registering the swap chain as a resource lets NotifyResourcesLost reach it before each
    // reset. The destructor removes it first.
    AddResource(&swapChain_);
    Bind(wxEVT_SIZE, &wxDxCanvas::OnSize, this);
    CreateDevice();
}

void wxDxCanvas::CreateDevice()
{
    direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (!direct3D) {
        const std::string reason = Direct3DUnavailableReason();
        // For example, "failed to initialize Direct3D (reason)", or no brackets when no reason is
        // known. Returning leaves the device null, so IsValid, CheckDevice and Present all report
        // failure.
        ShowUnsupportedCardMessage("failed to initialize Direct3D" + (reason.empty() ? "" : " (" + reason + ")"));
        return;
    }
    D3DDISPLAYMODE mode{};
    CheckD3DResult("get GetAdapterDisplayMode()", direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode));
    CheckD3DResult("check Direct3D device type",
                   direct3D->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, mode.Format, TRUE));
    parameters_.BackBufferWidth = INITIAL_BACK_BUFFER_SIZE;
    parameters_.BackBufferHeight = INITIAL_BACK_BUFFER_SIZE;
    // The back buffer takes the desktop's current format, checked just above as usable for a
    // windowed hardware device.
    parameters_.BackBufferFormat = mode.Format;
    parameters_.BackBufferCount = 1;
    parameters_.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters_.hDeviceWindow = this;
    parameters_.Windowed = TRUE;
    parameters_.EnableAutoDepthStencil = IsDepthBufferEnabled() ? TRUE : FALSE;
    parameters_.AutoDepthStencilFormat = IsDepthBufferEnabled() ? D3DFMT_D16 : D3DFMT_UNKNOWN;
    CheckD3DResult("initialize Direct3D device",
                   direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, this,
                                          D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE, &parameters_,
                                          &device));
}

wxDxCanvas::~wxDxCanvas()
{
    RemoveResource(&swapChain_);
    if (device)
        device->Release();
    if (direct3D)
        direct3D->Release();
    device = nullptr;
    direct3D = nullptr;
    // Once the device is released, the swap chain is told it was lost so that it keeps nothing
    // tied to the device.
    swapChain_.OnDeviceLost();
    // Devices kept alive elsewhere must stop using the context now.
    DetachAll();
}

bool wxDxCanvas::CheckDevice()
{
    if (!device)
        return false;
    const HRESULT level = device->TestCooperativeLevel();
    // A lost device that can be reset: resources are told first, then the reset's result decides
    // the answer. Any other level that is not OK, such as a device still lost, gives false until a
    // later call.
    if (level == D3DERR_DEVICENOTRESET) {
        NotifyResourcesLost();
        return device->Reset(&parameters_) == D3D_OK;
    }
    return level == D3D_OK;
}

HRESULT wxDxCanvas::Present()
{
    return device ? device->Present(nullptr, nullptr, nullptr, nullptr) : D3DERR_INVALIDCALL;
}

void wxDxCanvas::OnSize(wxSizeEvent& event)
{
    const wxSize client = wxGLCanvas::GetClientSize();
    // Clamped to 1 so that a collapsed window, for example 0×0, still gets a valid 1×1 back
    // buffer.
    parameters_.BackBufferWidth = UINT(std::max(client.GetWidth(), 1));
    parameters_.BackBufferHeight = UINT(std::max(client.GetHeight(), 1));
    if (device) {
        NotifyResourcesLost();
        // A failed reset is taken up again by CheckDevice before the next frame.
        device->Reset(&parameters_);
    } else {
        // With no device there is nothing to reset, but the swap chain still drops what it holds.
        swapChain_.OnDeviceLost();
    }
    // Skipping lets wxWidgets' own size handling run as well.
    event.Skip();
}

bool wxDxCanvas::MakeContextCurrent()
{
    // GTK can make a context current only on a realized window.
    if (!IsShownOnScreen())
        return false;
    // After a refusal no further context is attempted, so the message is shown only once.
    if (contextRefused_)
        return false;
    if (!context_)
        return MakeFirstContextCurrent();
    return context_->IsOK() && SetCurrent(*context_);
}

bool wxDxCanvas::MakeFirstContextCurrent()
{
    // A driver short of memory falls back to a kind of context the server
    // may refuse with an X error, which the toolkit's handler would end the
    // process for with a warning of its own.
    std::string error;
    bool current = false;
    {
        const Detail::X11ErrorWatch watch(wxGetX11Display());
        context_ = std::make_unique<wxGLContext>(this);
        current = context_->IsOK() && SetCurrent(*context_);
        // Read inside the block, while the watch still exists; the watch stops collecting errors
        // when it goes.
        error = watch.FirstError();
        if (!error.empty())
            context_.reset(); // its errors are the watch's too
    }
    if (error.empty())
        return current;
    contextRefused_ = true;
    ShowUnsupportedCardMessage("the X server refused the window's OpenGL context (X error " + error + ")");
    return false;
}

void wxDxCanvas::PresentFrame() { SwapBuffers(); }

void wxDxCanvas::GetDrawableSize(int& width, int& height) const { wxGLCanvas::GetClientSize(&width, &height); }

} // namespace Zobrel::wxWidgets
