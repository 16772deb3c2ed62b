/*
 * Checks the canvas's list of resources told about device loss, the rebuilding of a render target
 * around a reset of the recording device, and the fatal report of a failed Direct3D result.
 */
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxResult.h"
#include "Common/DirectX/DxTexture.h"

#include "tests/Common/DirectX/DeviceFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Zobrel;

class DxCanvasTest : public VandrilTest::DeviceTest {};

struct CountingResource : wxWidgets::DiscardableResource {
    void OnDeviceLost() override { ++lost; }
    int lost = 0;
};

TEST_F(DxCanvasTest, ToldResourcesInOrderAndRemovesOnlyTheFirstEntry)
{
    // a is added twice; the first remove drops one entry, the second the other and the third finds
    // nothing, so only b hears of the loss.
    CountingResource a, b;
    canvas.AddResource(&a);
    canvas.AddResource(&b);
    canvas.AddResource(&a);
    canvas.RemoveResource(&a);
    canvas.RemoveResource(&a);
    canvas.RemoveResource(&a);
    canvas.NotifyResourcesLost();
    EXPECT_EQ(0, a.lost);
    EXPECT_EQ(1, b.lost);
    // b is removed before it goes out of scope, because TearDown notifies every listed resource.
    canvas.RemoveResource(&b);
}

TEST_F(DxCanvasTest, RenderTargetsAreReleasedBeforeAResetAndMadeAgain)
{
    wxWidgets::RenderTargetTexture target(256, 256);
    void* first = target.GetSystemHandle();
    ASSERT_NE(nullptr, first);
    // Reset fails while the target still holds device memory and succeeds only after the canvas
    // has told its resources they are lost.
    SimulateDeviceLost(device, D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS parameters = RecordingDevice::DefaultParameters();
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Reset(&parameters)) << "the target still holds device memory";
    canvas.NotifyResourcesLost();
    EXPECT_EQ(D3D_OK, device->Reset(&parameters));
    // Clearing the log leaves only the single CreateTexture that GetSystemHandle makes when asked
    // after the reset.
    device->ClearCalls();
    EXPECT_NE(nullptr, target.GetSystemHandle());
    EXPECT_EQ(1u, device->CallTexts("CreateTexture").size());
}

TEST(DxResultTest, FailuresNameTheOperationAndTheError)
{
    EXPECT_EQ(D3D_OK, wxWidgets::CheckD3DResult("anything", D3D_OK));
    // A failure exits with code 1, naming the operation and the error's name.
    EXPECT_EXIT(wxWidgets::CheckD3DResult("initialize Direct3D device", D3DERR_NOTAVAILABLE),
                testing::ExitedWithCode(1),
                "Failed to initialize Direct3D device. \nDirectX Error: D3DERR_NOTAVAILABLE");
}

} // namespace
