#pragma once

#include "tests/Common/DirectX/DeviceFixture.h"

#include "Common/Render/RenderSystem.h"
#include "Common/Scene/Graphic.h"
#include "Platforms/Direct3D8/RecordingDevice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ActorsTest {

// The recording device with the render, font and texture systems alive, the
// actor classes registered and a test folder mounted whose images keep their
// pixels for hit tests.
class ActorTest : public VandrilTest::DeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `name`.png and rereads the folder's attributes.
    void WritePng(const std::string& name, int width, int height, const std::vector<std::uint32_t>& pixels);
    // A presented graphic to hold the actors under test; deleted at the end.
    Zobrel::Graphic* Root();
    // Opens a frame and forgets the device calls so far.
    void BeginFrame();
    void EndFrame();
    // The vertices of each draw since BeginFrame, in order.
    std::vector<std::vector<Zobrel::RecordedVertex>> Draws() const;
    // The texture bound on the stage at each draw since BeginFrame, named as
    // in the call texts ("texture#3", "null").
    std::vector<std::string> TexturesAtDraws(int stage) const;
    std::string NameOf(Zobrel::Texture* texture) const;

    Zobrel::RenderSystem* render = nullptr;

private:
    Zobrel::Graphic* root = nullptr;
};

} // namespace ActorsTest
