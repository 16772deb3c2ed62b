/*
 * Turns a PodScene into the POD tagged-block stream for tests, and builds simple meshes and nodes
 * to feed it. Each block is an 8-byte tag (identifier and length, in host byte order), then its
 * data, then an end tag that carries the identifier with the high bit set and a length of 0.
 * Containers are a start tag and an end tag, both of length 0, around nested blocks. WritePod
 * writes the version text, then a scene container holding the counts followed by cameras, lights,
 * meshes, nodes, textures and materials, in that order.
 */
#include "tests/Platforms/PowerVR/PodWriter.h"

#include <cstring>

namespace VandrilTest {

using namespace Zobrel::PowerVR;

namespace {

constexpr std::uint32_t END_TAG = 0x80000000u;

// Appends blocks to one growing string; callers must pair each Begin with an End of the same
// identifier.
class Writer {
public:
    void Begin(std::uint32_t id) { Tag(id, 0); }
    void End(std::uint32_t id) { Tag(id | END_TAG, 0); }

    void Bytes(std::uint32_t id, const void* data, std::size_t size)
    {
        Tag(id, std::uint32_t(size));
        out_.append(static_cast<const char*>(data), size);
        End(id);
    }
    void U32(std::uint32_t id, std::uint32_t value) { Bytes(id, &value, sizeof value); }
    void I32(std::uint32_t id, std::int32_t value) { Bytes(id, &value, sizeof value); }
    void Float(std::uint32_t id, float value) { Bytes(id, &value, sizeof value); }
    void Floats(std::uint32_t id, const float* values, std::size_t count) { Bytes(id, values, count * sizeof(float)); }
    // The length includes the terminating NUL, so "tri.tga" is written as 8 bytes.
    void Text(std::uint32_t id, const std::string& text) { Bytes(id, text.c_str(), text.size() + 1); }
    template <class T>
    void Array(std::uint32_t id, const std::vector<T>& values)
    {
        // An empty vector writes no block at all, rather than a block of length zero.
        if (!values.empty())
            Bytes(id, values.data(), values.size() * sizeof(T));
    }

    const std::string& Out() const { return out_; }

private:
    // Copies the raw bytes of both words, so the stream uses the host's byte order.
    void Tag(std::uint32_t id, std::uint32_t length)
    {
        out_.append(reinterpret_cast<const char*>(&id), 4);
        out_.append(reinterpret_cast<const char*>(&length), 4);
    }

    std::string out_;
};

void WriteData(Writer& w, std::uint32_t id, const PodData& record, bool interleaved)
{
    // A record with no components and no array is left out completely, so absent normals, colours
    // or bones produce no block.
    if (record.components == 0 && record.array.empty())
        return;
    w.Begin(id);
    w.U32(9000, record.type);
    w.U32(9001, record.components);
    w.U32(9002, record.stride);
    // In an interleaved mesh every record except the faces (6003) points into the shared buffer by
    // offset; the faces always keep their own array.
    if (interleaved && id != 6003)
        w.U32(9003, record.offset);
    else
        w.Array(9003, record.array);
    w.End(id);
}

void WriteMesh(Writer& w, const PodMesh& mesh)
{
    // Decided once, so every record of the mesh uses the same form.
    const bool interleaved = mesh.IsInterleaved();
    w.Begin(2012);
    w.U32(6000, mesh.vertexCount);
    w.U32(6001, mesh.faceCount);
    w.U32(6002, mesh.uvSetCount);
    WriteData(w, 6003, mesh.faces, interleaved);
    // The strip count is written before the strip lengths.
    w.U32(6005, mesh.stripCount);
    w.Array(6004, mesh.stripLengths);
    WriteData(w, 6006, mesh.positions, interleaved);
    WriteData(w, 6007, mesh.normals, interleaved);
    // Writes one 6010 block for each entry in uvSets.
    for (const PodData& uvSet : mesh.uvSets)
        WriteData(w, 6010, uvSet, interleaved);
    WriteData(w, 6011, mesh.colours, interleaved);
    WriteData(w, 6012, mesh.boneIndices, interleaved);
    WriteData(w, 6013, mesh.boneWeights, interleaved);
    w.Array(6014, mesh.interleaved);
    w.Array(6015, mesh.batchBones);
    w.Array(6016, mesh.batchBoneCounts);
    w.Array(6017, mesh.batchFirstFaces);
    w.U32(6018, mesh.maxBatchBones);
    w.U32(6019, mesh.batchCount);
    w.End(2012);
}

void WriteNode(Writer& w, const PodNode& node)
{
    w.Begin(2013);
    w.I32(5000, node.index);
    w.Text(5001, node.name);
    w.I32(5002, node.material);
    w.I32(5003, node.parent);
    w.U32(5012, node.animationFlags);
    w.Array(5007, node.positions);
    w.Array(5008, node.rotations);
    w.Array(5009, node.scales);
    w.Array(5010, node.matrices);
    w.Array(5013, node.positionIndices);
    w.Array(5014, node.rotationIndices);
    w.Array(5015, node.scaleIndices);
    w.Array(5016, node.matrixIndices);
    w.End(2013);
}

void WriteMaterial(Writer& w, const PodMaterial& material)
{
    w.Begin(2015);
    w.Text(3000, material.name);
    w.I32(3001, material.diffuseTexture);
    w.Float(3002, material.opacity);
    w.Floats(3003, material.ambient, 3);
    w.Floats(3004, material.diffuse, 3);
    w.Floats(3005, material.specular, 3);
    w.Float(3006, material.shininess);
    w.I32(3015, material.opacityTexture);
    w.End(2015);
}

void WriteLight(Writer& w, const PodLight& light)
{
    w.Begin(2011);
    w.I32(7000, light.target);
    w.Floats(7001, light.colour, 3);
    w.U32(7002, light.type);
    w.Float(7003, light.constantAttenuation);
    w.Float(7004, light.linearAttenuation);
    w.Float(7005, light.quadraticAttenuation);
    w.Float(7006, light.falloffAngle);
    w.Float(7007, light.falloffExponent);
    w.End(2011);
}

void WriteCamera(Writer& w, const PodCamera& camera)
{
    w.Begin(2010);
    w.I32(8000, camera.target);
    w.Float(8001, camera.fov);
    w.Float(8002, camera.farPlane);
    w.Float(8003, camera.nearPlane);
    w.Array(8004, camera.fovAnimation);
    w.End(2010);
}

PodData Record(std::uint32_t type, std::uint32_t components, std::uint32_t stride, std::uint32_t offset)
{
    PodData record;
    record.type = type;
    record.components = components;
    record.stride = stride;
    record.offset = offset;
    return record;
}

} // namespace

std::string WritePod(const PodScene& scene)
{
    Writer w;
    w.Text(1000, "AB.POD.2.0");
    w.Begin(1001);
    // The counts of cameras, lights, meshes, nodes, textures and materials come from the vector
    // sizes, while meshNodeCount and frameCount are copied as stored, so they can differ from the
    // records that follow.
    w.U32(2002, std::uint32_t(scene.cameras.size()));
    w.U32(2003, std::uint32_t(scene.lights.size()));
    w.U32(2004, std::uint32_t(scene.meshes.size()));
    w.U32(2005, std::uint32_t(scene.nodes.size()));
    w.U32(2006, scene.meshNodeCount);
    w.U32(2007, std::uint32_t(scene.textures.size()));
    w.U32(2008, std::uint32_t(scene.materials.size()));
    w.U32(2009, scene.frameCount);
    w.U32(2016, scene.flags);
    for (const PodCamera& camera : scene.cameras)
        WriteCamera(w, camera);
    for (const PodLight& light : scene.lights)
        WriteLight(w, light);
    for (const PodMesh& mesh : scene.meshes)
        WriteMesh(w, mesh);
    for (const PodNode& node : scene.nodes)
        WriteNode(w, node);
    for (const PodTexture& texture : scene.textures) {
        w.Begin(2014);
        w.Text(4000, texture.name);
        w.End(2014);
    }
    for (const PodMaterial& material : scene.materials)
        WriteMaterial(w, material);
    w.End(1001);
    return w.Out();
}

PodMesh MakeTriangleMesh(const std::vector<float>& positions, const std::vector<std::uint16_t>& faces, MeshLayout layout)
{
    PodMesh mesh;
    // Integer division drops any trailing floats or indices that do not make up a whole vertex or
    // triangle.
    mesh.vertexCount = std::uint32_t(positions.size() / 3);
    mesh.faceCount = std::uint32_t(faces.size() / 3);
    // Offsets build up in order. With all three parts, the stride is 12 + 12 + 4 + 8 = 36 and
    // normals, colour and UVs start at 12, 24 and 28. With UVs alone, they start at 12 and the
    // stride is 20.
    std::uint32_t stride = 12;
    const std::uint32_t normalOffset = stride;
    stride += layout.normals ? 12 : 0;
    const std::uint32_t colourOffset = stride;
    stride += layout.colours ? 4 : 0;
    const std::uint32_t uvOffset = stride;
    stride += layout.uvs ? 8 : 0;
    mesh.positions = Record(POD_DATA_FLOAT, 3, stride, 0);
    if (layout.normals)
        mesh.normals = Record(POD_DATA_FLOAT, 3, stride, normalOffset);
    if (layout.colours)
        mesh.colours = Record(POD_DATA_ARGB, 1, stride, colourOffset);
    if (layout.uvs) {
        mesh.uvSets.push_back(Record(POD_DATA_FLOAT, 2, stride, uvOffset));
        mesh.uvSetCount = 1;
    }
    // A zero-filled buffer of vertexCount * stride bytes. Only the positions are copied in, and
    // colour words are set to all ones.
    mesh.interleaved.assign(std::size_t(mesh.vertexCount) * stride, 0);
    for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
        std::memcpy(mesh.interleaved.data() + v * stride, positions.data() + v * 3, 12);
        if (layout.colours)
            std::memset(mesh.interleaved.data() + v * stride + colourOffset, 0xFF, 4);
    }
    // With no faces, the faces record stays default, and WriteData leaves it out.
    if (!faces.empty()) {
        mesh.faces = Record(POD_DATA_UNSIGNED_SHORT, 1, 2, 0);
        mesh.faces.array.resize(faces.size() * 2);
        // Indices are copied as raw 16-bit values in host order, with a stride of 2.
        std::memcpy(mesh.faces.array.data(), faces.data(), faces.size() * 2);
    }
    return mesh;
}

// Stores one static position entry and no index arrays, so the node has no animation.
PodNode MakeNode(const std::string& name, int index, int material, Zobrel::Vector3 position)
{
    PodNode node;
    node.name = name;
    node.index = index;
    node.material = material;
    node.positions = { position.x, position.y, position.z };
    return node;
}

} // namespace VandrilTest
