#pragma once

#include "Common/DirectX/DiscardableResource.h"
#include "Common/Render/Model.h"
#include "Platforms/Direct3D8/Direct3D8.h"

#include <vector>

namespace Zobrel::wxWidgets {

// The flexible vertex format of a mesh's interleaved vertices.
DWORD GetMeshFVF(const PowerVR::PodMesh& mesh);
// Bytes per vertex of a format; fatal for formats models never use.
int CalcVertexSize(DWORD fvf);

// A model drawn by the device's fixed-function pipeline from one vertex and
// one index buffer per mesh node. The buffers live in the device's memory:
// made at the first BeginRender, given up at every device reset.
class Model final : public Zobrel::Model, public DiscardableResource {
public:
    Model();
    ~Model() override;

    void Load(const std::string& path) override;
    void BeginRender() override;
    void EndRender() override;
    void SetLight(int deviceLight, int sceneLight, const Matrix44* matrix) override;
    void DisableLight(int deviceLight) override;
    void DrawMesh(int meshNode, const ModelColor& color, int combineMode, const Matrix44* matrix) override;
    bool HitTestNode(int meshNode, Vector3 origin, Vector3 direction) override;

    void CreateBuffers();
    void ReleaseBuffers();
    void OnDeviceLost() override { ReleaseBuffers(); }

private:
    struct MeshBuffers {
        IDirect3DVertexBuffer8* vertices = nullptr;
        IDirect3DIndexBuffer8* indices = nullptr; // null for meshes without face data
    };

    // Turns ARGB colour words into the byte order the device reads.
    void SwapColourBytes();
    // Refuses a scene whose interleaved blocks are shorter than the buffers
    // made from them.
    void CheckVertexBlocks(const std::string& path);
    void CreateMeshBuffers(int meshNode);
    void SetMaterial(const PowerVR::PodNode& node, const ModelColor& color);
    void BindTexture(int textureIndex);
    void SetWorld(const Matrix44& world);
    void SkinIntoBuffer(int meshNode, const PowerVR::PodMesh& mesh, DWORD fvf, int vertexSize);
    int GetMeshNodeCount() const;

    std::vector<MeshBuffers> buffers_;
};

// The maker the device-texture installation hands to Model::Create.
std::unique_ptr<Zobrel::Model> MakeDeviceModel();

} // namespace Zobrel::wxWidgets
