/*
 * Exercises the wxWidgets canvas that hosts the Direct3D 8 device: back-buffer sizing, recovery
 * from a lost device, drawing through OpenGL, and the message shown when no implementation can
 * start. SetUp creates the variable manager, whose ProductName starts the failure message, and a
 * 320x240 frame to parent each canvas. MakeCanvas also makes each new canvas the current one.
 * TearDown clears the current canvas before destroying the frame, then restores the OpenGL
 * implementation that several tests replace.
 */
#include "Platforms/wxWidgets/wxDxCanvas.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxTexture.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/Direct3D8/RecordingDevice.h"

#include "tests/Platforms/wxWidgets/GuiApplication.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/app.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace Zobrel;
using testing::Contains;

// Windows need the GUI application object, not only the base library.
class wxDxCanvasTest : public VandrilTest::GuiTest {
protected:
    void SetUp() override
    {
        VandrilTest::GuiTest::SetUp();
        if (IsSkipped())
            return;
        SubSystemSingleton<VarManager>::Create();
        VarManager::GetInstance()->SetString("ProductName", "Vandril Test");
        frame_ = new wxFrame(nullptr, wxID_ANY, "canvas", wxDefaultPosition, wxSize(320, 240));
    }

    void TearDown() override
    {
        // frame_ is still null when the base setup skipped the test, so there is nothing to tear
        // down.
        if (!frame_)
            return;
        // Cleared first so the current-canvas pointer does not outlive the canvas that the frame's
        // destruction takes with it.
        wxWidgets::SetCurrentCanvas(nullptr);
        frame_->Destroy();
        wxTheApp->Yield();
        SelectDirect3DImplementation(Direct3DImplementation::OpenGL);
        SubSystemSingleton<VarManager>::Destroy();
    }

    wxWidgets::wxDxCanvas* MakeCanvas()
    {
        auto* canvas = new wxWidgets::wxDxCanvas(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "Canvas");
        wxWidgets::SetCurrentCanvas(canvas);
        return canvas;
    }

    wxFrame* frame_ = nullptr;
};

TEST_F(wxDxCanvasTest, StartsWithATinyBackBufferAndTakesTheWindowSize)
{
    SelectDirect3DImplementation(Direct3DImplementation::Recording);
    wxWidgets::wxDxCanvas* canvas = MakeCanvas();
    ASSERT_TRUE(canvas->IsValid());
    EXPECT_EQ(D3DFMT_X8R8G8B8, canvas->GetPresentParameters().BackBufferFormat);
    canvas->SetSize(640, 480);
    // GTK delivers size events once the window is on screen; send it now.
    wxSizeEvent resized(wxSize(640, 480), canvas->GetId());
    resized.SetEventObject(canvas);
    canvas->ProcessWindowEvent(resized);
    // The 640x480 size comes from the size event just processed, not from the default size the
    // canvas was built with.
    EXPECT_EQ(640u, canvas->GetPresentParameters().BackBufferWidth);
    EXPECT_EQ(480u, canvas->GetPresentParameters().BackBufferHeight);
    // Under the recording implementation the device is a RecordingDevice, and its call log shows
    // that the resize reached Reset.
    auto* device = static_cast<RecordingDevice*>(canvas->device);
    EXPECT_THAT(device->CallTexts("Reset"), Contains("Reset(640, 480)"));
}

TEST_F(wxDxCanvasTest, ResetsADeviceThatWaitsAndSkipsFramesWhileLost)
{
    SelectDirect3DImplementation(Direct3DImplementation::Recording);
    wxWidgets::wxDxCanvas* canvas = MakeCanvas();
    wxWidgets::RenderTargetTexture target(256, 256);
    ASSERT_NE(nullptr, target.GetSystemHandle());
    // DEVICELOST means the device cannot be reset yet, so CheckDevice reports that no frame can be
    // drawn. DEVICENOTRESET then lets the canvas reset it.
    SimulateDeviceLost(canvas->device, D3DERR_DEVICELOST);
    EXPECT_FALSE(canvas->CheckDevice());
    SimulateDeviceLost(canvas->device, D3DERR_DEVICENOTRESET);
    EXPECT_TRUE(canvas->CheckDevice()) << "the render target was released before the reset";
    auto* device = static_cast<RecordingDevice*>(canvas->device);
    // Clearing the log after the reset leaves only the calls made by GetSystemHandle, which must
    // create the target's texture again exactly once.
    device->ClearCalls();
    EXPECT_NE(nullptr, target.GetSystemHandle());
    EXPECT_EQ(1u, device->CallTexts("CreateTexture").size());
}

TEST_F(wxDxCanvasTest, DrawsWithOpenGLOnceShown)
{
    wxWidgets::wxDxCanvas* canvas = MakeCanvas();
    ASSERT_TRUE(canvas->IsValid()) << Direct3DUnavailableReason();
    EXPECT_FALSE(canvas->MakeContextCurrent()) << "not realized yet";
    frame_->Show();
    // Showing the frame is not immediate, so this yields up to 20 times until the canvas is on
    // screen.
    for (int i = 0; i < 20 && !canvas->IsShownOnScreen(); ++i)
        wxTheApp->Yield();
    ASSERT_TRUE(canvas->CheckDevice());
    IDirect3DDevice8* device = canvas->device;
    EXPECT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0));
    EXPECT_EQ(D3D_OK, device->BeginScene());
    EXPECT_EQ(D3D_OK, device->EndScene());
    EXPECT_EQ(D3D_OK, canvas->Present());
    EXPECT_TRUE(canvas->MakeContextCurrent());
}

TEST_F(wxDxCanvasTest, TellsTheUserWhenNoOpenGLCanBeHad)
{
    // Unavailable makes device creation fail while the canvas is built, so stderr capture has to
    // start before MakeCanvas.
    SelectDirect3DImplementation(Direct3DImplementation::Unavailable);
    testing::internal::CaptureStderr();
    wxWidgets::wxDxCanvas* canvas = MakeCanvas();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(canvas->IsValid());
    EXPECT_FALSE(canvas->CheckDevice());
    EXPECT_THAT(printed, testing::HasSubstr("Vandril Test: Sorry, your graphic card is not supported by the game\n"
                                            "Rationale: failed to initialize Direct3D"));
}

} // namespace
