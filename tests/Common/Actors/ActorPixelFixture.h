#pragma once

// The engine's drawing services on an OpenGL device with the actor classes
// registered, a test folder mounted and a compound root graphic the size of
// the window to hold the actors under test.
#include "tests/Common/DirectX/EngineRenderFixture.h"

#include "tests/support/TempDir.h"

#include "Common/Actors/ActorClasses.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Scene/Graphic.h"
#include "Common/Scene/SceneClasses.h"
#include "Common/Storage/BundleSystem.h"

#include <memory>

namespace Zobrel::Testing {

class ActorPixelFixture : public EngineRenderFixture {
protected:
    static constexpr uint32_t BACKGROUND = 0xFF000000;

    void SetUp() override
    {
        if (!StartEngineRendering())
            return;
        BundleSystem::GetInstance()->MountDirectory(dir.Path());
        RegisterObjectClasses();
        RegisterAnimationClasses();
        RegisterSceneClasses();
        RegisterActorClasses();
        ResetRoot();
    }
    void TearDown() override
    {
        root.reset();
        EngineRenderFixture::TearDown();
    }
    // A fresh, empty compound root the size of the window.
    void ResetRoot()
    {
        root = std::make_unique<Graphic>();
        root->SetCompound(true);
        root->SetSize(Vector2(float(SIZE), float(SIZE)));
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
        if (programRenderStates)
            render->ResetRenderStates();
        render->SetProjection2d(0, 0, SIZE, SIZE);
        render->ClearScreen(Color(BACKGROUND));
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
                lit += ReadPixel(x, y) != BACKGROUND ? 1 : 0;
        return lit;
    }

    VandrilTest::TempDir dir;
    std::unique_ptr<Graphic> root;
    // The program's states (blending on, linear filtering) instead of the
    // device's initial ones, whose unfiltered texels keep exact colours.
    bool programRenderStates = false;
};

} // namespace Zobrel::Testing
