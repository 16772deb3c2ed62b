// The reference for the start-up benchmark: a wxWidgets program whose window
// holds an OpenGL canvas that is cleared and presented once, after which the
// program ends.
#include "Platforms/Direct3D8/OpenGL.h"
#include "Platforms/wxWidgets/StartupTimeline.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>

#include <memory>

namespace {

using Zobrel::wxWidgets::MarkFirstFrameFinished;

class EmptyCanvasApp final : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Empty canvas", wxDefaultPosition, wxSize(800, 600));
        wxGLAttributes attributes;
        attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
        canvas_ = new wxGLCanvas(frame, attributes);
        canvas_->Bind(wxEVT_IDLE, &EmptyCanvasApp::OnIdle, this);
        frame->Show();
        return true;
    }

private:
    // GTK can make a context current only once the canvas is on screen.
    void OnIdle(wxIdleEvent& event)
    {
        if (presented_ || !canvas_->IsShownOnScreen()) {
            event.RequestMore();
            return;
        }
        context_ = std::make_unique<wxGLContext>(canvas_);
        canvas_->SetCurrent(*context_);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        canvas_->SwapBuffers();
        MarkFirstFrameFinished();
        presented_ = true;
        ExitMainLoop();
    }

    wxGLCanvas* canvas_ = nullptr;
    std::unique_ptr<wxGLContext> context_;
    bool presented_ = false;
};

} // namespace

wxIMPLEMENT_APP(EmptyCanvasApp);
