#pragma once

#include "Common/DirectX/DxCanvas.h"
#include "Platforms/Direct3D8/DeviceWindow.h"

#include <wx/glcanvas.h>

#include <memory>
#include <string>

namespace Zobrel::wxWidgets {

// The child window the game draws into. It owns the Direct3D object and
// device; the device draws with the window's OpenGL context, which exists
// once the window is shown.
class wxDxCanvas final : public wxGLCanvas, public DxCanvas, public DeviceWindow {
public:
    wxDxCanvas(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
               const wxString& name);
    ~wxDxCanvas() override;

    // True when the device can be drawn on; a device waiting for a reset is
    // reset here first.
    bool CheckDevice();
    HRESULT Present();

    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return parameters_; }
    bool IsValid() const { return device != nullptr; }

    // DeviceWindow
    bool MakeContextCurrent() override;
    void PresentFrame() override;
    void GetDrawableSize(int& width, int& height) const override;

private:
    void CreateDevice();
    void OnSize(wxSizeEvent& event);

    // Made and made current the first time; false after the X server
    // refused it, which has then been reported as an unsupported card.
    bool MakeFirstContextCurrent();

    SwapChain swapChain_;
    D3DPRESENT_PARAMETERS parameters_{};
    std::unique_ptr<wxGLContext> context_;
    bool contextRefused_ = false;
};

// Tells the user the graphics card cannot run the game, captioned with the
// product name; without a display or when running unattended the text goes
// to stderr. The run then ends with status 1: see IsUnsupportedCardReported.
void ShowUnsupportedCardMessage(const std::string& rationale);

// Whether the message was shown; no game runs after it.
bool IsUnsupportedCardReported();

} // namespace Zobrel::wxWidgets
