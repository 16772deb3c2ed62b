/*
 * Evaluates the transforms of a parsed POD scene at a fractional frame. A node's local matrix
 * comes from its matrix channel, or from scale, rotation and position channels interpolated
 * between the two frames around the current one. Its world matrix chains the local matrices of its
 * parents. World matrices are cached per node for frame_ and discarded by SetFrame, while
 * bind-pose matrices at frame 0 are cached separately and kept. Lights and cameras are found by
 * their place in the node order.
 */
#include "Platforms/PowerVR/PodScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Zobrel::PowerVR {

namespace {

constexpr std::size_t POSITION_SIZE = 3;
constexpr std::size_t ROTATION_SIZE = 4;
// Scale entries are 7 floats apart, but only the first three are read.
constexpr std::size_t SCALE_SIZE = 7;
constexpr std::size_t MATRIX_SIZE = 16;

struct Quaternion {
    float x, y, z, w;
};

// The frame's entry of one channel: entry 0 when the channel is static.
const float* Entry(const std::vector<float>& values, const std::vector<std::int32_t>& indices, bool animated,
    int frame, std::size_t components)
{
    if (!animated)
        return values.data();
    // The index array gives a float offset for each frame, not an entry number.
    if (!indices.empty())
        return values.data() + indices[frame];
    // Without indices the entries are packed, so frame 2 of positions starts at float 6.
    return values.data() + std::size_t(frame) * components;
}

Quaternion Slerp(const float* a, const float* b, float t)
{
    Quaternion to { b[0], b[1], b[2], b[3] };
    float cosine = a[0] * to.x + a[1] * to.y + a[2] * to.z + a[3] * to.w;
    // q and -q are the same rotation, so flipping one makes the blend take the shorter arc.
    if (cosine < 0.0f) {
        cosine = -cosine;
        to = { -to.x, -to.y, -to.z, -to.w };
    }
    float weightA = 1.0f - t;
    float weightB = t;
    // Very close rotations are blended linearly and renormalised, which avoids dividing by a sine
    // near zero.
    const bool nearlyEqual = cosine > 0.9999f;
    if (!nearlyEqual) {
        // The min keeps rounding above 1 inside the domain of acos.
        const float angle = std::acos(std::min(cosine, 1.0f));
        const float sine = std::sin(angle);
        weightA = std::sin((1.0f - t) * angle) / sine;
        weightB = std::sin(t * angle) / sine;
    }
    Quaternion q { a[0] * weightA + to.x * weightB, a[1] * weightA + to.y * weightB, a[2] * weightA + to.z * weightB,
        a[3] * weightA + to.w * weightB };
    if (nearlyEqual) {
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (length > 0.0f)
            q = { q.x / length, q.y / length, q.z / length, q.w / length };
    }
    return q;
}

Matrix44 RotationMatrix(const Quaternion& q)
{
    Matrix44 m;
    // This is the rotation matrix of a unit quaternion, and it is written into the upper 3x3 only.
    m._11 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    m._12 = 2.0f * (q.x * q.y - q.z * q.w);
    m._13 = 2.0f * (q.x * q.z + q.y * q.w);
    m._21 = 2.0f * (q.x * q.y + q.z * q.w);
    m._22 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    m._23 = 2.0f * (q.y * q.z - q.x * q.w);
    m._31 = 2.0f * (q.x * q.z - q.y * q.w);
    m._32 = 2.0f * (q.y * q.z + q.x * q.w);
    m._33 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return m;
}

Vector3 Lerp3(const float* a, const float* b, float t)
{
    return { a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2]) };
}

Vector3 Row(const Matrix44& m, int row)
{
    const std::array<float, 16> e = m.ToArray();
    return { e[row * 4], e[row * 4 + 1], e[row * 4 + 2] };
}

// Every file we have was exported for OpenGL, where the camera node's third
// row points down the view; the sign lives here alone in case other exports
// differ.
Vector3 CameraUp(const Matrix44& world)
{
    return -Row(world, 2);
}

} // namespace

int PodMesh::GetIndexCount() const
{
    // A strip of n triangles needs n + 2 indices, so 10 faces in 2 strips need 14, while a plain
    // list of 10 faces needs 30.
    return int(stripCount ? faceCount + 2 * stripCount : faceCount * 3);
}

const std::uint8_t* PodMesh::GetElements(const PodData& record) const
{
    return IsInterleaved() ? interleaved.data() + record.offset : record.array.data();
}

void PodScene::Clear()
{
    *this = PodScene();
}

void PodScene::SetFrame(float frame)
{
    const float last = frameCount > 1 ? float(frameCount - 1) : 0.0f;
    // NaN and infinities become frame 0.
    const float clamped = std::isfinite(frame) ? std::clamp(frame, 0.0f, last) : 0.0f;
    // An empty cache means none has been built yet, so the first call always sets one up.
    if (clamped == frame_ && !worldCached_.empty())
        return;
    frame_ = clamped;
    // Only world matrices depend on the frame; the bind-pose cache is left alone.
    worldCached_.assign(nodes.size(), false);
    worldCache_.resize(nodes.size());
}

Matrix44 PodScene::GetLocalMatrix(const PodNode& node, float frame) const
{
    const int last = frameCount > 1 ? int(frameCount - 1) : 0;
    const int first = std::min(int(frame), last);
    const int next = std::min(first + 1, last);
    // At frame 2.75 of 10 frames, first is 2, next is 3 and t is 0.75. At the last frame, next
    // equals first and t is 0.
    const float t = first < last ? frame - float(first) : 0.0f;
    const std::uint32_t flags = node.animationFlags;

    // A matrix channel overrides the others and is not interpolated; the entry at first is used.
    if (!node.matrices.empty()) {
        std::array<float, 16> elements;
        std::memcpy(elements.data(), Entry(node.matrices, node.matrixIndices, flags & PodNode::ANIMATE_MATRIX, first, MATRIX_SIZE), sizeof elements);
        return Matrix44::FromArray(elements);
    }
    // Scale is applied first, then rotation is multiplied in, and the position is written straight
    // into the fourth row as the translation.
    Matrix44 local;
    if (!node.scales.empty()) {
        const bool animated = flags & PodNode::ANIMATE_SCALE;
        const Vector3 s = Lerp3(Entry(node.scales, node.scaleIndices, animated, first, SCALE_SIZE),
            Entry(node.scales, node.scaleIndices, animated, next, SCALE_SIZE), t);
        local.MakeScaling(s);
    }
    if (!node.rotations.empty()) {
        const bool animated = flags & PodNode::ANIMATE_ROTATION;
        local = local.Multiply(RotationMatrix(Slerp(Entry(node.rotations, node.rotationIndices, animated, first, ROTATION_SIZE),
            Entry(node.rotations, node.rotationIndices, animated, next, ROTATION_SIZE), t)));
    }
    if (!node.positions.empty()) {
        const bool animated = flags & PodNode::ANIMATE_POSITION;
        const Vector3 p = Lerp3(Entry(node.positions, node.positionIndices, animated, first, POSITION_SIZE),
            Entry(node.positions, node.positionIndices, animated, next, POSITION_SIZE), t);
        local._41 = p.x;
        local._42 = p.y;
        local._43 = p.z;
    }
    return local;
}

Matrix44 PodScene::EvaluateWorld(int node, float frame) const
{
    Matrix44 world = GetLocalMatrix(nodes[node], frame);
    // Multiplies in each ancestor's local matrix up to the root. Ancestors are evaluated again for
    // every node, and only the final product is cached.
    for (int parent = nodes[node].parent; parent != -1; parent = nodes[parent].parent)
        world = world.Multiply(GetLocalMatrix(nodes[parent], frame));
    return world;
}

Matrix44 PodScene::GetWorldMatrix(int node) const
{
    // Sized here as well, for a scene whose nodes changed or whose frame was never set.
    if (worldCached_.size() != nodes.size()) {
        worldCached_.assign(nodes.size(), false);
        worldCache_.resize(nodes.size());
    }
    if (!worldCached_[node]) {
        worldCache_[node] = EvaluateWorld(node, frame_);
        worldCached_[node] = true;
    }
    return worldCache_[node];
}

Matrix44 PodScene::GetBoneWorldMatrix(int meshNode, int boneNode) const
{
    if (bindCached_.size() != nodes.size()) {
        bindCached_.assign(nodes.size(), false);
        bindCache_.resize(nodes.size());
    }
    // Frame 0 is the bind pose; it never changes, so it is kept for good.
    auto bind = [this](int node) {
        if (!bindCached_[node]) {
            bindCache_[node] = EvaluateWorld(node, 0.0f);
            bindCached_[node] = true;
        }
        return bindCache_[node];
    };
    // The mesh node's bind-pose matrix, times the inverse of the bone's bind-pose matrix, times
    // the bone's current world matrix.
    return bind(meshNode).Multiply(bind(boneNode).CalcInversed()).Multiply(GetWorldMatrix(boneNode));
}

Vector3 PodScene::GetLightPosition(int light) const
{
    // Light nodes come straight after the mesh nodes, and the fourth row holds the translation.
    return Row(GetWorldMatrix(int(meshNodeCount) + light), 3);
}

Vector3 PodScene::GetLightDirection(int light) const
{
    return -Row(GetWorldMatrix(int(meshNodeCount) + light), 1);
}

PodScene::CameraView PodScene::GetCamera(int camera) const
{
    // Camera nodes follow the light nodes; the node's index picks its PodCamera record.
    const int node = int(meshNodeCount + lights.size()) + camera;
    const Matrix44 world = GetWorldMatrix(node);
    const PodCamera& record = cameras[nodes[node].index];
    CameraView view;
    view.position = Row(world, 3);
    // The target lies one unit from the position along the negated second row.
    view.target = view.position - Row(world, 1);
    view.up = CameraUp(world);
    view.fov = record.fov;
    if (!record.fovAnimation.empty()) {
        // The animation may have fewer entries than the scene has frames. With 5 entries and 10
        // frames, last is 4, so later frames keep the final value.
        const std::size_t last = std::min<std::size_t>(record.fovAnimation.size() - 1, frameCount ? frameCount - 1 : 0);
        const std::size_t first = std::min<std::size_t>(std::size_t(frame_), last);
        const std::size_t next = std::min(first + 1, last);
        // At frame 3.5 the fov lies halfway between entries 3 and 4.
        const float t = first < last ? frame_ - float(first) : 0.0f;
        view.fov = record.fovAnimation[first] + t * (record.fovAnimation[next] - record.fovAnimation[first]);
    }
    view.nearPlane = record.nearPlane;
    view.farPlane = record.farPlane;
    return view;
}

} // namespace Zobrel::PowerVR
