// What image, nine-grid, text and sticker actors put on the screen of an
// OpenGL device.
#include "tests/Common/DirectX/EngineRenderFixture.h"

#include "tests/Common/Render/FontTestSupport.h"
#include "tests/support/TempDir.h"

#include "Common/Actors/ActorClasses.h"
#include "Common/Actors/Image.h"
#include "Common/Actors/NineGrid.h"
#include "Common/Actors/ParticleEmitter.h"
#include "Common/Actors/ParticleTemplate.h"
#include "Common/Actors/Sticker.h"
#include "Common/Actors/Text.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Scene/SceneClasses.h"
#include "Common/Storage/BundleSystem.h"

#include <memory>

namespace Zobrel::Testing {
namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;

class ActorPixelTest : public EngineRenderFixture {
protected:
    void SetUp() override
    {
        if (!StartEngineRendering())
            return;
        BundleSystem::GetInstance()->MountDirectory(dir.Path());
        RegisterObjectClasses();
        RegisterAnimationClasses();
        RegisterSceneClasses();
        RegisterActorClasses();
        root = std::make_unique<Graphic>();
        root->SetCompound(true);
        root->SetSize(Vector2(float(SIZE), float(SIZE)));
    }
    void TearDown() override
    {
        root.reset();
        EngineRenderFixture::TearDown();
    }
    template <class T>
    T* Add(T* actor)
    {
        root->GetActors().Add(actor);
        return actor;
    }
    // Update, load, draw over black, unload: a frame of the game loop.
    void DrawFrame()
    {
        root->Update(0);
        root->LoadResources();
        render->BeginFrame();
        render->SetProjection2d(0, 0, SIZE, SIZE);
        render->ClearScreen(Color(kBlack));
        root->Render();
        render->EndFrame();
        root->UnloadResources();
    }
    // Pixels of a row span that are not the black background.
    int LitPixels(int y0, int y1)
    {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < SIZE; ++x)
                lit += ReadPixel(x, y) != kBlack ? 1 : 0;
        return lit;
    }

    VandrilTest::TempDir dir;
    std::unique_ptr<Graphic> root;
};

TEST_F(ActorPixelTest, ImageAndItsMirror)
{
    dir.WriteFile("halves.png", RenderTest::MakePng(2, 1, { kRed, kBlue }));
    Image* image = Add(new Image());
    image->SetTexturePath("halves.png");
    image->SetSize(Vector2(64.0f, 32.0f));
    Image* mirror = Add(new Image());
    mirror->SetTexturePath("halves.png");
    mirror->SetPosition(Vector2(0.0f, 32.0f));
    mirror->SetSize(Vector2(64.0f, 32.0f));
    mirror->SetTexCoordForMins(Vector2(1.0f, 0.0f));
    mirror->SetTexCoordForMaxs(Vector2(0.0f, 1.0f));
    DrawFrame();
    ExpectPixel(8, 16, kRed, 8);
    ExpectPixel(56, 16, kBlue, 8);
    ExpectPixel(8, 48, kBlue, 8);
    ExpectPixel(56, 48, kRed, 8);
}

TEST_F(ActorPixelTest, NineGridKeepsItsBordersAtTextureSize)
{
    // 64 x 64: a red border 16 texels wide around a green centre.
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels[size_t(y * 64 + x)] = (x < 16 || x >= 48 || y < 16 || y >= 48) ? kRed : kGreen;
    dir.WriteFile("frame.png", RenderTest::MakePng(64, 64, pixels));
    NineGrid* grid = Add(new NineGrid());
    grid->SetTexturePath("frame.png");
    for (auto setter : { &NineGrid::SetLeftOffset, &NineGrid::SetTopOffset, &NineGrid::SetRightOffset,
             &NineGrid::SetBottomOffset })
        (grid->*setter)(0.25f);
    grid->SetSize(Vector2(200.0f, 100.0f));
    // A quarter of the size on screen: 50 x 25 pixels, 4-pixel borders.
    grid->SetScale(Vector2(0.25f, 0.25f));
    DrawFrame();
    ExpectPixel(1, 1, kRed, 8);
    ExpectPixel(48, 22, kRed, 8);
    ExpectPixel(6, 6, kGreen, 8);
    ExpectPixel(44, 18, kGreen, 8);
    ExpectPixel(25, 12, kGreen, 8);
    ExpectPixel(52, 12, kBlack, 8);
}

TEST_F(ActorPixelTest, TextLineLightsOnlyItsLine)
{
    Text* text = Add(new Text());
    text->SetSize(Vector2(64.0f, 64.0f));
    text->SetTextColor(Color(0xFFFFFFFF));
    text->SetText("HHHH");
    DrawFrame();
    EXPECT_GT(LitPixels(0, 16), 0);
    EXPECT_EQ(LitPixels(20, 64), 0);
}

TEST_F(ActorPixelTest, StickerFillIgnoresItsParentsFading)
{
    root->SetColor(Color(0x20FFFFFF));
    Sticker* sticker = Add(new Sticker());
    sticker->SetSize(Vector2(64.0f, 64.0f));
    sticker->SetText(".");
    DrawFrame();
    ExpectPixel(6, 6, 0xFFFFFFC0, 8);
}

TEST_F(ActorPixelTest, ParticleDrawsItsFrameTurnedAndZoomedAtItsPlace)
{
    dir.WriteFile("red.png", RenderTest::MakePng(4, 4, std::vector<uint32_t>(16, kRed)));
    ParticleEmitter* emitter = Add(new ParticleEmitter());
    emitter->SetSize(Vector2(64.0f, 64.0f));
    emitter->SetVelocity({ 0.0f, 0.0f });
    emitter->SetOrientation({ 45.0f, 0.0f });
    emitter->SetZoom({ 4.0f, 0.0f });
    emitter->SetLife({ 10.0f, 0.0f });
    emitter->SetNumber(1.0f);
    auto* templ = new ParticleTemplate();
    templ->SetTexturePath("red.png");
    emitter->GetActors().Add(templ);
    emitter->Step(1000);
    DrawFrame();
    // A 16 x 16 square turned by 45 degrees about (32, 32): its corners lie
    // on the axes, 11.3 pixels out.
    ExpectPixel(32, 32, kRed, 8);
    ExpectPixel(41, 32, kRed, 8);
    ExpectPixel(32, 23, kRed, 8);
    ExpectPixel(38, 38, kBlack, 8);
    ExpectPixel(25, 25, kBlack, 8);
    ExpectPixel(45, 32, kBlack, 8);
}

} // namespace
} // namespace Zobrel::Testing
