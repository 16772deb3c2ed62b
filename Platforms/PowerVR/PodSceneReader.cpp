/*
 * Turns the bytes of a POD file into a PodScene. ReadAll refuses byte-swapped data and splits the
 * bytes into blocks with ParsePodBlocks. It then takes the first version and scene blocks, and
 * ReadSceneBlocks hands each child block, by numeric id, to the reader for its record type,
 * appending records in file order and skipping unknown ids. Declared counts are compared with the
 * records read, fixed-point scenes are refused, and CheckPodScene runs last. ReadFromMemory clears
 * the scene before reading and again after a failure.
 */
#include "Platforms/PowerVR/PodBlock.h"
#include "Platforms/PowerVR/PodScene.h"
#include "Platforms/PowerVR/PodSceneCheck.h"

#include <cstring>

namespace Zobrel::PowerVR {

namespace {

// Compared using sizeof, so the version block must hold these ten characters plus the trailing
// zero byte: eleven bytes.
const char VERSION[] = "AB.POD.2.0";
// Bit of scene.flags that ReadAll refuses.
constexpr std::uint32_t FIXED_POINT_FLAG = 0x1;

// Reads three floats, so colour needs room for three.
void ReadColour(const PodBlock& block, float* colour)
{
    block.ReadFloats(colour, 3);
}

// A repeated id overwrites the earlier value, and other ids are skipped. 9003 copies raw bytes,
// which ResolveOffset may later replace with an offset.
bool ReadData(const PodBlock& group, PodData& record)
{
    for (const PodBlock& block : group.children) {
        switch (block.id) {
        case 9000: record.type = block.ReadU32(); break;
        case 9001: record.components = block.ReadU32(); break;
        case 9002: record.stride = block.ReadU32(); break;
        case 9003: record.array.assign(block.data, block.data + block.size); break;
        }
    }
    return true;
}

// Offsets of an interleaved mesh can only be told from arrays once the whole
// mesh is read, since the interleaved block may come first or last.
bool ResolveOffset(PodData& record)
{
    // A record with no components has no offset to resolve.
    if (record.components == 0)
        return true;
    // Wraps the record's bytes in a block view so that PodBlock's offset reader can parse them;
    // the view points into record.array.
    PodBlock block;
    block.data = record.array.data();
    block.size = record.array.size();
    if (!block.ReadOffset(record.offset))
        return false;
    // Once the offset is taken, the bytes are not vertex data. RecordFits then measures this
    // record against the interleaved block.
    record.array.clear();
    return true;
}

bool ReadMesh(const PodBlock& container, PodMesh& mesh)
{
    for (const PodBlock& block : container.children) {
        switch (block.id) {
        case 6000: mesh.vertexCount = block.ReadU32(); break;
        case 6001: mesh.faceCount = block.ReadU32(); break;
        case 6002: mesh.uvSetCount = block.ReadU32(); break;
        case 6003: ReadData(block, mesh.faces); break;
        case 6004: mesh.stripLengths = block.ReadU32Array(); break;
        case 6005: mesh.stripCount = block.ReadU32(); break;
        case 6006: ReadData(block, mesh.positions); break;
        case 6007: ReadData(block, mesh.normals); break;
        // Each UV block appends a record; CheckMesh compares their number with uvSetCount.
        case 6010: ReadData(block, mesh.uvSets.emplace_back()); break;
        case 6011: ReadData(block, mesh.colours); break;
        case 6012: ReadData(block, mesh.boneIndices); break;
        case 6013: ReadData(block, mesh.boneWeights); break;
        case 6014: mesh.interleaved.assign(block.data, block.data + block.size); break;
        case 6015: mesh.batchBones = block.ReadU32Array(); break;
        case 6016: mesh.batchBoneCounts = block.ReadU32Array(); break;
        case 6017: mesh.batchFirstFaces = block.ReadU32Array(); break;
        case 6018: mesh.maxBatchBones = block.ReadU32(); break;
        case 6019: mesh.batchCount = block.ReadU32(); break;
        }
    }
    if (!mesh.IsInterleaved())
        return true;
    // If any record's offset cannot be read, the whole mesh fails, which ReadSceneBlocks reports
    // as a bad interleaved offset.
    bool resolved = ResolveOffset(mesh.positions) && ResolveOffset(mesh.normals) && ResolveOffset(mesh.colours)
        && ResolveOffset(mesh.boneIndices) && ResolveOffset(mesh.boneWeights);
    for (PodData& uvSet : mesh.uvSets)
        resolved = resolved && ResolveOffset(uvSet);
    return resolved;
}

std::vector<std::int32_t> ReadIndices(const PodBlock& block)
{
    std::vector<std::int32_t> indices;
    // Values wrap on conversion, so 0xFFFFFFFF becomes -1 and anything above INT32_MAX turns
    // negative, which ChannelFits rejects.
    for (std::uint32_t value : block.ReadU32Array())
        indices.push_back(std::int32_t(value));
    return indices;
}

void ReadNode(const PodBlock& container, PodNode& node)
{
    for (const PodBlock& block : container.children) {
        switch (block.id) {
        case 5000: node.index = block.ReadI32(); break;
        case 5001: node.name = block.ReadString(); break;
        case 5002: node.material = block.ReadI32(); break;
        case 5003: node.parent = block.ReadI32(); break;
        // Static transforms of some exporters: one entry each.
        case 5004:
        // 5004 and 5007 both fill positions, as 5005 and 5008 both fill rotations; whichever block
        // comes later wins.
        case 5007: node.positions = block.ReadFloatArray(); break;
        case 5005:
        case 5008: node.rotations = block.ReadFloatArray(); break;
        case 5006: node.scales = block.ReadFloatArray(); break;
        case 5009: node.scales = block.ReadFloatArray(); break;
        case 5010: node.matrices = block.ReadFloatArray(); break;
        case 5012: node.animationFlags = block.ReadU32(); break;
        case 5013: node.positionIndices = ReadIndices(block); break;
        case 5014: node.rotationIndices = ReadIndices(block); break;
        case 5015: node.scaleIndices = ReadIndices(block); break;
        case 5016: node.matrixIndices = ReadIndices(block); break;
        }
    }
    // A static scale is three values, an animated one seven; keep one layout.
    if (container.Find(5006) && !container.Find(5009))
        node.scales.resize(7, 0.0f);
}

void ReadMaterial(const PodBlock& container, PodMaterial& material)
{
    for (const PodBlock& block : container.children) {
        switch (block.id) {
        case 3000: material.name = block.ReadString(); break;
        case 3001: material.diffuseTexture = block.ReadI32(); break;
        case 3002: material.opacity = block.ReadFloat(); break;
        // Ambient, diffuse and specular take three floats each; fields with no block keep their
        // constructed values.
        case 3003: ReadColour(block, material.ambient); break;
        case 3004: ReadColour(block, material.diffuse); break;
        case 3005: ReadColour(block, material.specular); break;
        case 3006: material.shininess = block.ReadFloat(); break;
        case 3015: material.opacityTexture = block.ReadI32(); break;
        }
    }
}

void ReadLight(const PodBlock& container, PodLight& light)
{
    for (const PodBlock& block : container.children) {
        switch (block.id) {
        case 7000: light.target = block.ReadI32(); break;
        case 7001: ReadColour(block, light.colour); break;
        case 7002: light.type = block.ReadU32(); break;
        case 7003: light.constantAttenuation = block.ReadFloat(); break;
        case 7004: light.linearAttenuation = block.ReadFloat(); break;
        case 7005: light.quadraticAttenuation = block.ReadFloat(); break;
        case 7006: light.falloffAngle = block.ReadFloat(); break;
        case 7007: light.falloffExponent = block.ReadFloat(); break;
        }
    }
}

void ReadCamera(const PodBlock& container, PodCamera& camera)
{
    for (const PodBlock& block : container.children) {
        switch (block.id) {
        case 8000: camera.target = block.ReadI32(); break;
        case 8001: camera.fov = block.ReadFloat(); break;
        case 8002: camera.farPlane = block.ReadFloat(); break;
        case 8003: camera.nearPlane = block.ReadFloat(); break;
        case 8004: camera.fovAnimation = block.ReadFloatArray(); break;
        }
    }
}

// Record counts the scene block declares. An undeclared count stays 0, so any record of that kind
// then fails the comparison.
struct DeclaredCounts {
    std::uint32_t cameras = 0, lights = 0, meshes = 0, nodes = 0, textures = 0, materials = 0;
};

bool ReadSceneBlocks(const PodBlock& sceneBlock, PodScene& scene, DeclaredCounts& counts, std::string& error)
{
    // Records append in file order, so node i comes from the ith node block; CheckNodes relies on
    // that order to group mesh, light and camera nodes.
    for (const PodBlock& block : sceneBlock.children) {
        switch (block.id) {
        case 2000: ReadColour(block, scene.clearColour); break;
        case 2001: ReadColour(block, scene.ambientColour); break;
        case 2002: counts.cameras = block.ReadU32(); break;
        case 2003: counts.lights = block.ReadU32(); break;
        case 2004: counts.meshes = block.ReadU32(); break;
        case 2005: counts.nodes = block.ReadU32(); break;
        // Kept on the scene rather than compared, since CheckNodes uses it to split the node list.
        case 2006: scene.meshNodeCount = block.ReadU32(); break;
        case 2007: counts.textures = block.ReadU32(); break;
        case 2008: counts.materials = block.ReadU32(); break;
        case 2009: scene.frameCount = block.ReadU32(); break;
        case 2010: ReadCamera(block, scene.cameras.emplace_back()); break;
        case 2011: ReadLight(block, scene.lights.emplace_back()); break;
        case 2012:
            if (!ReadMesh(block, scene.meshes.emplace_back())) {
                error = "bad interleaved offset";
                return false;
            }
            break;
        case 2013: ReadNode(block, scene.nodes.emplace_back()); break;
        case 2014:
            // A texture without a name block still gets an entry, so the texture count can match
            // the declared one.
            if (const PodBlock* name = block.Find(4000))
                scene.textures.emplace_back().name = name->ReadString();
            else
                scene.textures.emplace_back();
            break;
        case 2015: ReadMaterial(block, scene.materials.emplace_back()); break;
        case 2016: scene.flags = block.ReadU32(); break;
        }
    }
    // Declaring 3 nodes but supplying 2 node blocks refuses the file.
    if (counts.cameras != scene.cameras.size() || counts.lights != scene.lights.size()
        || counts.meshes != scene.meshes.size() || counts.nodes != scene.nodes.size()
        || counts.textures != scene.textures.size() || counts.materials != scene.materials.size()) {
        error = "counts disagree with the records";
        return false;
    }
    return true;
}

bool ReadAll(const std::uint8_t* data, std::size_t size, PodScene& scene, std::string& error)
{
    // 00 00 03 E8 read high byte first is 1000, the id the version block is looked up by, so data
    // in this byte order is refused before parsing.
    if (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0x03 && data[3] == 0xE8) {
        error = "byte-swapped file";
        return false;
    }
    std::vector<PodBlock> blocks;
    // An empty file parses as no blocks at all: no more a model than a cut one.
    if (!ParsePodBlocks(data, size, blocks) || blocks.empty()) {
        error = "damaged block structure";
        return false;
    }
    const PodBlock* version = nullptr;
    const PodBlock* sceneBlock = nullptr;
    for (const PodBlock& block : blocks) {
        // Only the first version block and the first scene block are used; later duplicates are
        // ignored.
        if (block.id == 1000 && !version)
            version = &block;
        if (block.id == 1001 && !sceneBlock)
            sceneBlock = &block;
    }
    // The block must be exactly as long as VERSION and match it byte for byte, the zero byte
    // included.
    if (!version || version->size != sizeof(VERSION) || std::memcmp(version->data, VERSION, sizeof(VERSION)) != 0) {
        error = "unsupported version";
        return false;
    }
    if (!sceneBlock) {
        error = "no scene";
        return false;
    }
    DeclaredCounts counts;
    if (!ReadSceneBlocks(*sceneBlock, scene, counts, error))
        return false;
    // The flags come from the scene block, so this check must follow ReadSceneBlocks.
    if (scene.flags & FIXED_POINT_FLAG) {
        error = "fixed-point data";
        return false;
    }
    // Checks indices and sizes, and may reset out-of-range material indices.
    return CheckPodScene(scene, error);
}

} // namespace

bool PodScene::ReadFromMemory(const std::uint8_t* data, std::size_t size, std::string& error)
{
    // Records are appended while reading, so earlier contents are cleared first.
    Clear();
    if (ReadAll(data, size, *this, error))
        return true;
    // A failed read may have appended records part way, so Clear runs again before returning
    // false, leaving only the reason in error.
    Clear();
    return false;
}

} // namespace Zobrel::PowerVR
