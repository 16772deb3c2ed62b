/*
 * Validates a PodScene after reading, so that later code can index into its records without
 * leaving them. CheckPodScene runs CheckMesh on every mesh: UV and strip counts first, then
 * whether each vertex record fits its block, then face indices, and last the bone batches, whose
 * per-vertex walk relies on the face and batch checks having passed. CheckNodes then checks node
 * grouping, index ranges, parents and animation channel sizes, and walks parent chains for loops.
 * Each check stops at the first failure, writes a reason through Fail and returns false.
 */
#include "Platforms/PowerVR/PodSceneCheck.h"

#include "Platforms/PowerVR/PodScene.h"

#include <algorithm>

namespace Zobrel::PowerVR {

namespace {

constexpr std::uint32_t MAX_UV_SETS = 8;

// Stores the reason and returns false, so a check can report and leave in one statement.
bool Fail(std::string& error, const char* reason)
{
    error = reason;
    return false;
}

// Negative values, such as -1 for "none", fail before the unsigned comparison; with count 4, index
// 3 passes and 4 fails.
bool InRange(std::int64_t index, std::size_t count)
{
    return index >= 0 && std::uint64_t(index) < count;
}

// Bytes one vertex's element takes: one per component for the two unsigned-byte types, two for
// unsigned short, four for any other type. Three float components give 12, four unsigned bytes
// give 4.
std::uint64_t ElementSize(const PodData& record)
{
    const std::uint64_t componentSize = (record.type == POD_DATA_UNSIGNED_BYTE || record.type == POD_DATA_UNSIGNED_BYTE_NORM) ? 1
        : record.type == POD_DATA_UNSIGNED_SHORT                                                                             ? 2
                                                                                                                             : 4;
    return componentSize * record.components;
}

// Every vertex's element must lie inside the block that holds it. Positions
// and normals are read as three floats and colours as one word whatever
// their declared type, so `readSize` bytes must be there at least.
bool RecordFits(const PodMesh& mesh, const PodData& record, std::uint64_t readSize = 0)
{
    // A record with no components, or a mesh with no vertices, reads nothing, so it always fits.
    if (record.components == 0 || mesh.vertexCount == 0)
        return true;
    // An interleaved mesh keeps every record in one shared block at the record's offset; otherwise
    // each record's own array starts at byte 0.
    const std::uint64_t available = mesh.IsInterleaved() ? mesh.interleaved.size() : record.array.size();
    const std::uint64_t start = mesh.IsInterleaved() ? record.offset : 0;
    // The last vertex starts (vertexCount - 1) strides past start and needs a whole element: 4
    // vertices, offset 8, stride 32 and three floats need 8 + 3 * 32 + 12 = 116 bytes.
    const std::uint64_t end = start + std::uint64_t(mesh.vertexCount - 1) * record.stride + std::max(ElementSize(record), readSize);
    return end <= available;
}

bool CheckFaces(const PodMesh& mesh, std::string& error)
{
    // Without index data, faces follow vertex order, so only the count is checked: 10 faces need
    // at least 30 vertices.
    if (mesh.faces.components == 0 && mesh.faces.array.empty()) {
        // Faces are then consecutive vertex triples.
        if (std::uint64_t(mesh.faceCount) * 3 > mesh.vertexCount)
            return Fail(error, "more faces than vertices");
        return true;
    }
    // Only 16-bit indices are read, here and in FaceVertex, so any other index type is refused.
    if (mesh.faces.type != POD_DATA_UNSIGNED_SHORT)
        return Fail(error, "unsupported face index type");
    const std::uint64_t indexCount = std::uint64_t(mesh.GetIndexCount());
    // Each index takes two bytes, so the array must hold twice the index count before the loop
    // reads it.
    if (mesh.faces.array.size() < indexCount * 2)
        return Fail(error, "face data shorter than the index count");
    const std::uint8_t* indices = mesh.faces.array.data();
    for (std::uint64_t i = 0; i < indexCount; ++i)
        if ((indices[i * 2] | indices[i * 2 + 1] << 8) >= int(mesh.vertexCount))
            return Fail(error, "face index past the vertices");
    return true;
}

// Returns the vertex at an index position, read the same way CheckFaces reads it: without an index
// array, the position is the vertex itself.
int FaceVertex(const PodMesh& mesh, std::uint64_t position)
{
    if (mesh.faces.array.empty())
        return int(position);
    return mesh.faces.array[position * 2] | mesh.faces.array[position * 2 + 1] << 8;
}

// A vertex is skinned by the first batch that reaches it, so its bone
// indices must name bones of that batch.
bool CheckVertexBones(const PodMesh& mesh, std::string& error)
{
    // Each vertex is tested only against the first batch that reaches it. CheckFaces has bounded
    // the face indices, so they stay inside this vector.
    std::vector<bool> seen(mesh.vertexCount, false);
    const std::uint8_t* boneIndices = mesh.GetElements(mesh.boneIndices);
    for (std::uint32_t batch = 0; batch < mesh.batchCount; ++batch) {
        // A batch covers faces from its first face up to the next batch's first face, or up to
        // faceCount for the last one. CheckBatches has made these starts ordered and at most
        // faceCount.
        const std::uint64_t end = batch + 1 < mesh.batchCount ? mesh.batchFirstFaces[batch + 1] : mesh.faceCount;
        // Positions run three per face, so face f covers positions 3f to 3f + 2.
        for (std::uint64_t j = std::uint64_t(mesh.batchFirstFaces[batch]) * 3; j < end * 3; ++j) {
            const int vertex = FaceVertex(mesh, j);
            if (seen[vertex])
                continue;
            seen[vertex] = true;
            // A vertex's bone indices begin vertex strides past the pointer from GetElements, one
            // byte per component. RecordFits has confirmed that the last vertex's element lies
            // inside its block.
            const std::uint8_t* bones = boneIndices + std::uint64_t(vertex) * mesh.boneIndices.stride;
            for (std::uint32_t k = 0; k < mesh.boneIndices.components; ++k)
                if (bones[k] >= mesh.batchBoneCounts[batch])
                    return Fail(error, "vertex bone index past its batch");
        }
    }
    return true;
}

bool CheckBatches(const PodMesh& mesh, std::size_t nodeCount, std::string& error)
{
    if (!mesh.IsSkinned())
        return true;
    // A vertex has one to four bone indices, and each needs a weight.
    if (mesh.boneIndices.components == 0 || mesh.boneIndices.components > 4 || mesh.boneWeights.components < mesh.boneIndices.components)
        return Fail(error, "bone indices and weights disagree");
    // batchBones holds batchCount rows, each maxBatchBones wide: with width 8, batch 2 starts at
    // entry 16.
    if (mesh.batchBones.size() < std::uint64_t(mesh.batchCount) * mesh.maxBatchBones
        || mesh.batchBoneCounts.size() < mesh.batchCount || mesh.batchFirstFaces.size() < mesh.batchCount)
        return Fail(error, "bone batch tables too short");
    for (std::uint32_t batch = 0; batch < mesh.batchCount; ++batch) {
        if (mesh.batchBoneCounts[batch] > mesh.maxBatchBones)
            return Fail(error, "bone batch larger than its row");
        // Batch starts must not decrease and must stay within faceCount, so the face ranges
        // CheckVertexBones walks are never reversed and never pass the last face.
        if (mesh.batchFirstFaces[batch] > mesh.faceCount || (batch > 0 && mesh.batchFirstFaces[batch] < mesh.batchFirstFaces[batch - 1]))
            return Fail(error, "bone batch starts out of order");
        for (std::uint32_t k = 0; k < mesh.batchBoneCounts[batch]; ++k)
            if (!InRange(mesh.batchBones[std::uint64_t(batch) * mesh.maxBatchBones + k], nodeCount))
                return Fail(error, "bone node index out of range");
    }
    // Runs last, since it relies on the table sizes and batch starts checked above and on the bone
    // record size checked in CheckMesh.
    return CheckVertexBones(mesh, error);
}

bool CheckMesh(const PodMesh& mesh, std::size_t nodeCount, std::string& error)
{
    // The declared uvSetCount must equal the number of UV records read, and at most MAX_UV_SETS
    // are allowed.
    if (mesh.uvSets.size() > MAX_UV_SETS || mesh.uvSetCount != mesh.uvSets.size())
        return Fail(error, "bad UV set count");
    if (mesh.stripCount != 0 && mesh.stripLengths.size() < mesh.stripCount)
        return Fail(error, "strip lengths missing");
    // Bone and UV records need only their declared element size.
    bool fits = RecordFits(mesh, mesh.positions, 12) && RecordFits(mesh, mesh.normals, 12) && RecordFits(mesh, mesh.colours, 4)
        && RecordFits(mesh, mesh.boneIndices) && RecordFits(mesh, mesh.boneWeights);
    for (const PodData& uvSet : mesh.uvSets)
        fits = fits && RecordFits(mesh, uvSet);
    if (!fits)
        return Fail(error, "vertex data outside its block");
    if (mesh.faceCount != 0 && mesh.positions.components == 0)
        return Fail(error, "faces without positions");
    // Faces are checked before batches, because CheckVertexBones reads face indices without
    // checking them again.
    return CheckFaces(mesh, error) && CheckBatches(mesh, nodeCount, error);
}

bool ChannelFits(const std::vector<float>& values, const std::vector<std::int32_t>& indices, bool animated,
    std::uint32_t frames, std::size_t components)
{
    // Missing data is accepted only when no indices point into it.
    if (values.empty())
        return indices.empty();
    if (!animated)
        return values.size() >= components;
    // Animated without indices, the channel holds one packed entry per frame: 10 frames of
    // positions need 30 floats.
    if (indices.empty())
        return values.size() >= std::uint64_t(frames) * components;
    // With indices, there must be one index per frame, and each index is a float offset that
    // leaves room for a whole entry: with 30 values and 3 components, 27 passes and 28 fails.
    if (indices.size() < frames)
        return false;
    return std::all_of(indices.begin(), indices.end(), [&](std::int32_t index) {
        return index >= 0 && std::uint64_t(index) + components <= values.size();
    });
}

bool CheckAnimation(const PodNode& node, std::uint32_t frames, std::string& error)
{
    // A frame count of 0 counts as one frame, so an animated channel still needs an entry.
    const std::uint32_t entries = std::max<std::uint32_t>(frames, 1);
    const std::uint32_t flags = node.animationFlags;
    // Scales take seven floats per entry, the layout the reader pads static scales to; matrices
    // take sixteen.
    if (!ChannelFits(node.positions, node.positionIndices, flags & PodNode::ANIMATE_POSITION, entries, 3)
        || !ChannelFits(node.rotations, node.rotationIndices, flags & PodNode::ANIMATE_ROTATION, entries, 4)
        || !ChannelFits(node.scales, node.scaleIndices, flags & PodNode::ANIMATE_SCALE, entries, 7)
        || !ChannelFits(node.matrices, node.matrixIndices, flags & PodNode::ANIMATE_MATRIX, entries, 16))
        return Fail(error, "animation data shorter than its frames");
    return true;
}

bool CheckNodes(PodScene& scene, std::string& error)
{
    const std::size_t nodeCount = scene.nodes.size();
    // Nodes come in groups: meshNodeCount mesh nodes, then one node per light, then one per
    // camera. Any nodes past these groups are allowed.
    if (std::uint64_t(scene.meshNodeCount) + scene.lights.size() + scene.cameras.size() > nodeCount)
        return Fail(error, "too few nodes");
    for (std::size_t i = 0; i < nodeCount; ++i) {
        PodNode& node = scene.nodes[i];
        if (!InRange(node.material, scene.materials.size()))
            node.material = -1;
        // -1 marks a root. Range-checking every parent here keeps the chain walk below inside the
        // vector.
        if (node.parent != -1 && !InRange(node.parent, nodeCount))
            return Fail(error, "parent index out of range");
        const std::size_t lightStart = scene.meshNodeCount;
        const std::size_t cameraStart = lightStart + scene.lights.size();
        // With 3 mesh nodes, 2 lights and 1 camera, nodes 0-2 index meshes, 3-4 index lights and 5
        // indexes cameras; later nodes get no index check.
        const std::size_t groupSize = i < lightStart ? scene.meshes.size() : i < cameraStart ? scene.lights.size() : scene.cameras.size();
        if (i < cameraStart + scene.cameras.size() && !InRange(node.index, groupSize))
            return Fail(error, "node index out of range");
        if (!CheckAnimation(node, scene.frameCount, error))
            return false;
    }
    // A chain longer than the node list must loop.
    for (std::size_t i = 0; i < nodeCount; ++i) {
        int at = int(i);
        // Each walk follows parents up to a root.
        for (std::size_t steps = 0; at != -1; ++steps, at = scene.nodes[at].parent)
            if (steps > nodeCount)
                return Fail(error, "parent cycle");
    }
    return true;
}

} // namespace

bool CheckPodScene(PodScene& scene, std::string& error)
{
    // The node count bounds bone node indices. Nodes are checked, and their materials reset, only
    // once every mesh has passed.
    for (const PodMesh& mesh : scene.meshes)
        if (!CheckMesh(mesh, scene.nodes.size(), error))
            return false;
    return CheckNodes(scene, error);
}

} // namespace Zobrel::PowerVR
