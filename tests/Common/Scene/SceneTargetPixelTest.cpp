// What scenes on a shared render target leave in it, on an OpenGL device.
#include "tests/Common/Scene/SceneFixtures.h"
#include "tests/Common/DirectX/EngineRenderFixture.h"

#include "Common/Scene/Scene.h"

#include <memory>

namespace Zobrel::Testing {
namespace {

class SceneTargetPixelTest : public EngineRenderFixture {
protected:
    void SetUp() override
    {
        if (!StartEngineRendering())
            return;
        SceneTest::RegisterClassesForTests();
        render->ResetRenderStates();
        render->SetViewport(IntVector2(0, 0), IntVector2(SIZE, SIZE));
        render->SetProjection2d(0, 0, SIZE, SIZE);
    }
    void TearDown() override
    {
        root.reset();
        EngineRenderFixture::TearDown();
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

    std::unique_ptr<Scene> root;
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
