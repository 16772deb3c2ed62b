// What scenes on a shared render target leave in it, on an OpenGL device.
#include "tests/Common/Scene/SceneFixtures.h"
#include "tests/Platforms/Direct3D8/OpenGLTestWindow.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/DirectX/DxTexture.h"
#include "Common/Render/TextureManager.h"
#include "Common/Scene/Scene.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/wxWidgets/FileSystem.h"

#include <memory>

namespace Zobrel::Testing {
namespace {

class SceneTargetPixelTest : public OpenGLDeviceFixture {
protected:
    void SetUp() override
    {
        OpenGLDeviceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SceneTest::RegisterClassesForTests();
        SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Create();
        SubSystemSingleton<BundleSystem>::Create();
        SubSystemSingleton<VarManager>::Create();
        canvas.direct3D = d3d_;
        canvas.device = device_;
        wxWidgets::SetCurrentCanvas(&canvas);
        wxWidgets::InstallDeviceTextures();
        SubSystemSingleton<TextureManager>::Create();
        SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Create();
        render = RenderSystem::GetInstance();
        render->ResetRenderStates();
        render->SetViewport(IntVector2(0, 0), IntVector2(SIZE, SIZE));
        render->SetProjection2d(0, 0, SIZE, SIZE);
        started = true;
    }
    void TearDown() override
    {
        if (started) {
            root.reset();
            SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Destroy();
            SubSystemSingleton<TextureManager>::Destroy();
            canvas.NotifyResourcesLost();
            canvas.device = nullptr;
            canvas.direct3D = nullptr;
            wxWidgets::SetCurrentCanvas(nullptr);
            SubSystemSingleton<VarManager>::Destroy();
            SubSystemSingleton<BundleSystem>::Destroy();
            SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Destroy();
        }
        OpenGLDeviceFixture::TearDown();
    }

    // A scene on target A holding one rectangle of the colour, (0,0)-(w,64).
    Scene* TargetScene(Color color, float width)
    {
        auto* scene = new Scene();
        scene->SetSize(Vector2(SIZE, SIZE));
        scene->SetRenderTarget(RENDER_TARGET_A);
        auto* rectangle = new SceneTest::TestRectangle();
        rectangle->SetSize(Vector2(width, SIZE));
        rectangle->SetColor(color);
        scene->GetActors().Add(rectangle);
        return scene;
    }

    wxWidgets::DxCanvas canvas;
    RenderSystem* render = nullptr;
    std::unique_ptr<Scene> root;
    bool started = false;
};

TEST_F(SceneTargetPixelTest, LaterSceneOnTheSameTargetReplacesTheEarliersContent)
{
    root = std::make_unique<Scene>();
    // The first child is drawn last.
    root->GetActors().Add(TargetScene(0xFF00FF00, SIZE / 2));
    root->GetActors().Add(TargetScene(0xFFFF0000, SIZE));
    root->SafeUpdate(0);
    root->LoadResources();
    render->BeginFrame();
    render->ClearScreen(Color(0xFF000000));
    root->Render();
    // Show the whole target on the screen: the scenes' size maps onto all of it.
    Texture* target = static_cast<Scene*>(root->GetActors().Get(0))->GetTexture();
    ASSERT_NE(target, nullptr);
    render->SetBlendMode(BLEND_ALPHA);
    render->DrawTexturedRect2d(target, Vector2(0, 0), Vector2(SIZE, SIZE), Vector2(0, 0), Vector2(1, 1), 0,
        Vector2(1, 1), Color(0xFFFFFFFF), 0);
    render->EndFrame();
    ExpectPixel(8, 32, 0xFF00FF00, 8);
    ExpectPixel(56, 32, 0xFF000000, 8); // cleared, not the earlier scene's red
    root->UnloadResources();
}

} // namespace
} // namespace Zobrel::Testing
