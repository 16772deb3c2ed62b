#pragma once

#include "Common/Core/Color.h"
#include "Common/Core/Matrix44.h"
#include "Common/Core/Vector3.h"
#include "Common/Storage/TextureAtlasEntry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zobrel {

namespace PowerVR {
class PodScene;
struct PodMesh;
struct PodNode;
} // namespace PowerVR

class ManagedTexture;

// A colour as the model's materials take it: four channels from 0 to 1.
struct ModelColor {
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;

    static ModelColor FromColor(Color color);
};

// A 3-D scene read from a POD file and the textures its materials name. This
// half knows no device: it loads the scene and the textures, skins meshes on
// the CPU and tests rays against triangles; a platform subclass draws.
class Model {
public:
    // Scenes never hold more lights than the fixed-function pipeline has.
    static constexpr int MAX_LIGHTS = 8;

    Model();
    virtual ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // A new model of the platform installed with SetModelMaker; fatal when
    // none is installed.
    static std::unique_ptr<Model> Create();

    // Replaces the scene. A file the reader refuses leaves the scene empty
    // and says why on the debug output.
    virtual void Load(const std::string& path);
    virtual void BeginRender() = 0;
    virtual void EndRender() = 0;
    virtual void SetLight(int deviceLight, int sceneLight, const Matrix44* matrix) = 0;
    virtual void DisableLight(int deviceLight) = 0;
    virtual void DrawMesh(int meshNode, const ModelColor& color, int combineMode, const Matrix44* matrix) = 0;
    virtual bool HitTestNode(int meshNode, Vector3 origin, Vector3 direction) = 0;

    void LoadTextures();
    void ReleaseTextures();
    bool IsTextureMissing() const;
    // True while any texture slot holds a texture.
    bool AreTexturesLoaded() const;
    bool IsOpaqueNode(const PowerVR::PodNode& node) const;
    // True when the mesh node would be drawn without a texture.
    bool NodeHasNoTexture(int meshNode) const;

    // Draws every mesh node, opaque ones first, lit by the scene's lights.
    void Render(int combineMode, Color color, Color ambient);
    bool HitTestAll(Vector3 origin, Vector3 direction);

    // The ray (in scene space) against the triangles of the mesh node, whose
    // positions are the first three floats of each `vertexSize` bytes.
    bool HitTest(Vector3 origin, Vector3 direction, const PowerVR::PodMesh& mesh, int meshNode,
        const std::uint8_t* vertices, int vertexSize);
    // Writes the skinned positions (and normals, after them) of every vertex
    // that a face uses, in scene space, at `vertexSize` strides.
    void SkinMesh(const PowerVR::PodMesh& mesh, int meshNode, std::uint8_t* destination, int vertexSize,
        bool withNormals);

    // Null before the first load.
    PowerVR::PodScene* GetScene() const { return scene.get(); }
    const PowerVR::PodMesh& GetMesh(int meshNode) const;
    const std::vector<TextureAtlasEntry>& GetTextureEntries() const { return textureEntries; }
    // Null while the texture is not loaded.
    ManagedTexture* GetTexture(int index) const;
    int GetTextureSlotCount() const { return int(textures.size()); }

protected:
    std::string baseDirectory;
    std::vector<TextureAtlasEntry> textureEntries;
    std::vector<ManagedTexture*> textures;
    std::unique_ptr<PowerVR::PodScene> scene;

private:
    void ReadScene(const std::string& path);
    void FindTextureEntries();
    void ReserveSkinning(const PowerVR::PodMesh& mesh);
    void SetBatchBones(const PowerVR::PodMesh& mesh, int meshNode, std::uint32_t batch, bool withNormals);
    void SkinVertex(const PowerVR::PodMesh& mesh, int vertex, std::uint8_t* destination, bool withNormals);

    std::vector<Matrix44> boneMatrices;
    std::vector<Matrix44> normalMatrices;
    std::vector<std::uint8_t> vertexMarks;
};

// Models are device objects made by the platform; returns the maker
// installed before.
using ModelMaker = std::unique_ptr<Model> (*)();
ModelMaker SetModelMaker(ModelMaker maker);

} // namespace Zobrel
