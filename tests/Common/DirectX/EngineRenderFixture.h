#pragma once

// The engine's drawing services (variables, files and bundles, device
// textures, texture manager, render system, fonts) over the OpenGL device of
// a pixel test, as the program sets them up. A test that keeps actors deletes
// them in its own TearDown before calling this one's.
#include "tests/Platforms/Direct3D8/OpenGLTestWindow.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/DirectX/DxTexture.h"
#include "Common/Render/FontSystem.h"
#include "Common/Render/TextureManager.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/wxWidgets/FileSystem.h"

namespace Zobrel::Testing {

class EngineRenderFixture : public OpenGLDeviceFixture {
protected:
    // False when the device fixture skipped or failed; nothing is started then.
    bool StartEngineRendering()
    {
        OpenGLDeviceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return false;
        SubSystemSingleton<VarManager>::Create();
        SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Create();
        SubSystemSingleton<BundleSystem>::Create();
        canvas.direct3D = d3d_;
        canvas.device = device_;
        wxWidgets::SetCurrentCanvas(&canvas);
        wxWidgets::InstallDeviceTextures();
        SubSystemSingleton<TextureManager>::Create();
        SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Create();
        SubSystemSingleton<FontSystem>::Create();
        render = RenderSystem::GetInstance();
        started_ = true;
        return true;
    }

    void TearDown() override
    {
        if (started_) {
            SubSystemSingleton<FontSystem>::Destroy();
            SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Destroy();
            SubSystemSingleton<TextureManager>::Destroy();
            canvas.NotifyResourcesLost();
            canvas.device = nullptr;
            canvas.direct3D = nullptr;
            wxWidgets::SetCurrentCanvas(nullptr);
            SubSystemSingleton<BundleSystem>::Destroy();
            SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Destroy();
            SubSystemSingleton<VarManager>::Destroy();
            started_ = false;
        }
        OpenGLDeviceFixture::TearDown();
    }

    wxWidgets::DxCanvas canvas;
    RenderSystem* render = nullptr;

private:
    bool started_ = false;
};

} // namespace Zobrel::Testing
