#pragma once

#include "Common/Core/Matrix44.h"
#include "Common/Core/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zobrel::PowerVR {

// Data type numbers of per-vertex records that the engine reads.
enum PodDataType : std::uint32_t {
    POD_DATA_FLOAT = 1,
    POD_DATA_UNSIGNED_SHORT = 3,
    POD_DATA_ARGB = 5,
    POD_DATA_UNSIGNED_BYTE = 10,
    POD_DATA_UNSIGNED_BYTE_NORM = 15,
};

// One per-vertex record. In an interleaved mesh `offset` locates vertex 0's
// element inside the mesh's interleaved block; otherwise `array` holds the
// elements. A record with no components is absent.
struct PodData {
    std::uint32_t type = 0;
    std::uint32_t components = 0;
    std::uint32_t stride = 0;
    std::uint32_t offset = 0;
    std::vector<std::uint8_t> array;
};

struct PodMesh {
    std::uint32_t vertexCount = 0;
    std::uint32_t faceCount = 0;
    std::uint32_t uvSetCount = 0;
    std::uint32_t stripCount = 0;
    std::vector<std::uint32_t> stripLengths;
    PodData faces;
    PodData positions;
    PodData normals;
    std::vector<PodData> uvSets;
    PodData colours;
    PodData boneIndices;
    PodData boneWeights;
    std::vector<std::uint8_t> interleaved;
    std::vector<std::uint32_t> batchBones; // batchCount rows of maxBatchBones
    std::vector<std::uint32_t> batchBoneCounts;
    std::vector<std::uint32_t> batchFirstFaces;
    std::uint32_t maxBatchBones = 0;
    std::uint32_t batchCount = 0;

    bool IsSkinned() const { return boneWeights.components != 0; }
    bool IsInterleaved() const { return !interleaved.empty(); }
    int GetIndexCount() const;
    // First byte of vertex 0's element of `record`, inside the interleaved
    // block or the record's own array.
    const std::uint8_t* GetElements(const PodData& record) const;
};

// Animation of one node. Each channel holds one entry (static) or one per
// frame, possibly through an index array of float offsets.
struct PodNode {
    enum AnimationFlags : std::uint32_t {
        ANIMATE_POSITION = 0x1,
        ANIMATE_ROTATION = 0x2,
        ANIMATE_SCALE = 0x4,
        ANIMATE_MATRIX = 0x8,
    };

    int index = -1;
    std::string name;
    int material = -1;
    int parent = -1;
    std::uint32_t animationFlags = 0;
    std::vector<float> positions;
    std::vector<float> rotations;
    std::vector<float> scales;
    std::vector<float> matrices;
    std::vector<std::int32_t> positionIndices;
    std::vector<std::int32_t> rotationIndices;
    std::vector<std::int32_t> scaleIndices;
    std::vector<std::int32_t> matrixIndices;
};

struct PodMaterial {
    std::string name;
    int diffuseTexture = -1;
    int opacityTexture = -1;
    float opacity = 1.0f;
    float ambient[3] = { 0.0f, 0.0f, 0.0f };
    float diffuse[3] = { 1.0f, 1.0f, 1.0f };
    float specular[3] = { 0.0f, 0.0f, 0.0f };
    float shininess = 0.0f;
};

struct PodLight {
    enum Type : std::uint32_t { POINT = 0, DIRECTIONAL = 1, SPOT = 2 };

    int target = -1;
    float colour[3] = { 1.0f, 1.0f, 1.0f };
    std::uint32_t type = POINT;
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
    float falloffAngle = 3.14159265f;
    float falloffExponent = 0.0f;
};

struct PodCamera {
    int target = -1;
    float fov = 0.7854f;
    float farPlane = 1000.0f;
    float nearPlane = 1.0f;
    std::vector<float> fovAnimation;
};

struct PodTexture {
    std::string name;
};

// A 3-D scene read from a POD file, and its node, bone, camera and light
// matrices at the current (fractional) frame. Nodes are ordered mesh nodes,
// light nodes, camera nodes, then the rest.
class PodScene {
public:
    // Reads a whole file from memory. On damage the scene stays empty and
    // `error` says why.
    bool ReadFromMemory(const std::uint8_t* data, std::size_t size, std::string& error);
    void Clear();

    float clearColour[3] = { 0.0f, 0.0f, 0.0f };
    float ambientColour[3] = { 0.0f, 0.0f, 0.0f };
    std::uint32_t meshNodeCount = 0;
    std::uint32_t frameCount = 0;
    std::uint32_t flags = 0;
    std::vector<PodCamera> cameras;
    std::vector<PodLight> lights;
    std::vector<PodMesh> meshes;
    std::vector<PodNode> nodes;
    std::vector<PodTexture> textures;
    std::vector<PodMaterial> materials;

    // Clamps to 0 .. frameCount - 1 (0 when there is at most one frame, or
    // for a non-finite frame).
    void SetFrame(float frame);
    float GetFrame() const { return frame_; }

    Matrix44 GetWorldMatrix(int node) const;
    // Moves a vertex of the mesh node from the bind pose (frame 0) with the
    // bone's movement since then; the result is in scene space.
    Matrix44 GetBoneWorldMatrix(int meshNode, int boneNode) const;

    Vector3 GetLightPosition(int light) const;
    Vector3 GetLightDirection(int light) const;

    struct CameraView {
        Vector3 position;
        Vector3 target;
        Vector3 up;
        float fov = 0.0f;
        float nearPlane = 0.0f;
        float farPlane = 0.0f;
    };
    CameraView GetCamera(int camera) const;

    const PodNode& GetLightNode(int light) const { return nodes[meshNodeCount + light]; }
    const PodNode& GetCameraNode(int camera) const { return nodes[meshNodeCount + lights.size() + camera]; }

private:
    Matrix44 GetLocalMatrix(const PodNode& node, float frame) const;
    Matrix44 EvaluateWorld(int node, float frame) const;

    float frame_ = 0.0f;
    mutable std::vector<Matrix44> worldCache_;
    mutable std::vector<bool> worldCached_;
    mutable std::vector<Matrix44> bindCache_;
    mutable std::vector<bool> bindCached_;
};

} // namespace Zobrel::PowerVR
