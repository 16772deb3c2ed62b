/*
 * Sets up the recording-device test world for actor tests and reads back what the device recorded.
 * SetUp creates the variable manager before the device fixture and the render and font systems
 * after it, then registers the class families and writes an attributes file; TearDown undoes this
 * in reverse order. Root builds one compound graphic on first use, and TearDown deletes it.
 * BeginFrame clears the recorded calls, so Draws and TexturesAtDraws scan only the calls made
 * since then, matching call texts by prefix.
 */
#include "tests/Common/Actors/ActorFixtures.h"

#include "Common/Actors/ActorClasses.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Render/FontSystem.h"
#include "Common/Scene/SceneClasses.h"
#include "Common/Storage/FileAttributes.h"
#include "Common/Storage/VarManager.h"
#include "Common/DirectX/DxRenderSystem.h"

#include "tests/Common/Render/FontTestSupport.h"

namespace ActorsTest {

using namespace Zobrel;

void ActorTest::SetUp()
{
    // Created first and destroyed last in TearDown, so it brackets every other system the fixture
    // starts.
    SubSystemSingleton<VarManager>::Create();
    DeviceTest::SetUp();
    SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Create();
    SubSystemSingleton<FontSystem>::Create();
    render = RenderSystem::GetInstance();
    RegisterObjectClasses();
    RegisterAnimationClasses();
    RegisterSceneClasses();
    RegisterActorClasses();
    // The '*' pattern gives every file in the folder the PixelAccess attribute, and LoadAll reads
    // it before any test writes images.
    dir.WriteFile(".attributes", "'*' PixelAccess 'true'\n");
    FileAttributes::GetInstance()->LoadAll();
}

void ActorTest::TearDown()
{
    // Closes a frame a test left open before the render system is destroyed below.
    if (IsFrameOpen())
        EndFrame();
    // Root may never have been built; deleting a null pointer does nothing. Purging killed actors
    // after the root lets the live count reach zero unless a test kept actors of its own.
    delete root;
    Actor::DeleteKilledActors();
    EXPECT_EQ(Actor::GetLiveActorCount(), 0) << "a test leaks actors";
    SubSystemSingleton<FontSystem>::Destroy();
    SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Destroy();
    DeviceTest::TearDown();
    SubSystemSingleton<VarManager>::Destroy();
}

void ActorTest::WritePng(const std::string& name, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    dir.WriteFile(name + ".png", RenderTest::MakePng(width, height, pixels));
}

Graphic* ActorTest::Root()
{
    // Built once and updated with zero elapsed time; later calls return the same graphic.
    if (!root) {
        root = new Graphic();
        root->SetName("Root");
        root->SetCompound(true);
        root->Update(0);
    }
    return root;
}

void ActorTest::BeginFrame()
{
    render->BeginFrame();
    // Clearing after BeginFrame drops the calls BeginFrame itself made, so only what the test
    // draws is scanned.
    device->ClearCalls();
}

void ActorTest::EndFrame() { render->EndFrame(); }

std::vector<std::vector<RecordedVertex>> ActorTest::Draws() const
{
    std::vector<std::vector<RecordedVertex>> draws;
    for (const RecordedCall& call : device->Calls())
        if (call.text.rfind("DrawPrimitiveUP", 0) == 0)
            draws.push_back(DecodeVertices(call));
    return draws;
}

std::vector<std::string> ActorTest::TexturesAtDraws(int stage) const
{
    const std::string binding = "SetTexture(" + std::to_string(stage) + ", ";
    // A draw reports "null" until the stage is bound after BeginFrame, because earlier bindings
    // were cleared with the calls. For "SetTexture(0, texture#3)" the 14-character prefix and the
    // final character are cut, leaving "texture#3".
    std::string bound = "null";
    std::vector<std::string> textures;
    for (const RecordedCall& call : device->Calls()) {
        if (call.text.rfind(binding, 0) == 0)
            bound = call.text.substr(binding.size(), call.text.size() - binding.size() - 1);
        else if (call.text.rfind("DrawPrimitiveUP", 0) == 0)
            textures.push_back(bound);
    }
    return textures;
}

std::string ActorTest::NameOf(Texture* texture) const
{
    // A null texture passes a null handle rather than being dereferenced.
    return device->NameOf(texture ? static_cast<IDirect3DBaseTexture8*>(texture->GetSystemHandle()) : nullptr);
}

} // namespace ActorsTest
