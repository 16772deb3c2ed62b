#pragma once

#include "Common/Render/Model.h"
#include "Platforms/PowerVR/PodScene.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VandrilTest {

// A model without a device: it logs its drawing calls, and tests rays
// against the scene's own vertices (skinned ones skinned first).
class LoggedModel final : public Zobrel::Model {
public:
    void BeginRender() override { log.push_back("BeginRender"); }
    void EndRender() override { log.push_back("EndRender"); }
    void SetLight(int deviceLight, int sceneLight, const Zobrel::Matrix44*) override
    {
        log.push_back("SetLight " + std::to_string(deviceLight) + " " + std::to_string(sceneLight));
    }
    void DisableLight(int deviceLight) override { log.push_back("DisableLight " + std::to_string(deviceLight)); }
    void DrawMesh(int meshNode, const Zobrel::ModelColor&, int, const Zobrel::Matrix44*) override
    {
        log.push_back("DrawMesh " + std::to_string(meshNode) + (describeDraw ? describeDraw(*this) : ""));
    }
    bool HitTestNode(int meshNode, Zobrel::Vector3 origin, Zobrel::Vector3 direction) override
    {
        const Zobrel::PowerVR::PodMesh& mesh = GetMesh(meshNode);
        if (!mesh.IsSkinned())
            return HitTest(origin, direction, mesh, meshNode, mesh.interleaved.data(), int(mesh.positions.stride));
        std::vector<std::uint8_t> skinned(mesh.vertexCount * 12u);
        SkinMesh(mesh, meshNode, skinned.data(), 12, false);
        return HitTest(origin, direction, mesh, meshNode, skinned.data(), 12);
    }

    std::vector<std::string> log;
    // Appended to each draw's line: what the test wants to see per draw.
    std::function<std::string(const LoggedModel&)> describeDraw;
};

} // namespace VandrilTest
