/*
 * Loads a POD model from a path resolved against the base path and keeps a per-view list of node
 * overrides that scripts can edit. The list holds the mesh nodes (untextured first), then the
 * light nodes, then the camera nodes, and the three counts mark where each group ends.
 * DuplicateNode and DeleteNode keep those counts in step with the list. Rendering picks a camera
 * node and wraps the frame. It then sets a perspective camera mapped onto the view's rectangle,
 * binds lights, and draws each enabled mesh, sending render states only when they change. Hit
 * testing casts a ray from the same camera through the point into each mesh node's local space.
 * The scene's current frame is shared state: nodes that override the frame switch it and then set
 * it back.
 */
#include "Common/Actors/ModelView.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Core/Fatal.h"
#include "Common/Render/ModelRendering.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Render/TransformPush.h"
#include "Common/Scene/ClassMetadata.h"
#include "Common/Storage/BundleSystem.h"
#include "Platforms/PowerVR/PodScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Zobrel {

namespace {

// Degrees per radian (180 / pi). Node and camera fields of view are stored in radians, while
// SetPerspectiveCamera is given degrees.
constexpr float RADIANS_TO_DEGREES = 57.29577951308232f;
// A view whose width or height is smaller than this in magnitude gets no contents hit, which also
// keeps the later divisions by size away from zero.
constexpr float MIN_EXTENT = 0.001f;

// The render states a mesh node is drawn with; sent only when they change.
struct MeshStates {
    BlendMode blend = BLEND_DEFAULT;
    bool depthTest = false;
    bool depthWrite = false;
    // DrawMeshes takes these values as the states already in effect before its first mesh, and
    // returns to them after its last mesh.
    bool blending = true;
    bool lighting = false;

    // Default states with only the blend mode replaced. RenderInContext sets that same blend just
    // before drawing, so it matches what was actually sent.
    static MeshStates Initial(BlendMode blend)
    {
        MeshStates states;
        states.blend = blend;
        return states;
    }
};

// Blend modes that add to or scale what is behind: they never hide it.
bool KeepsDepth(BlendMode blend)
{
    return blend == BLEND_ADD || blend == BLEND_OVERLAY || blend == BLEND_MODULATE || blend == BLEND_MODULATE2X;
}

MeshStates StatesOf(const PODNode& node, BlendMode contextBlend, int boundLights)
{
    MeshStates states;
    // A node blend mode of 0 means the node inherits the blend mode of the context.
    states.blend = node.blendMode != 0 ? BlendMode(node.blendMode) : contextBlend;
    states.depthTest = !node.Has(NODE_FLAG_NO_DEPTH_TEST);
    // Additive and modulating blends never write depth, even when the node allows it, so such a
    // mesh does not block meshes drawn after it that lie behind it.
    states.depthWrite = !node.Has(NODE_FLAG_NO_DEPTH_WRITE) && !KeepsDepth(states.blend);
    states.blending = !node.Has(NODE_FLAG_NO_BLENDING);
    // Lighting turns on only if at least one light was bound this frame.
    states.lighting = boundLights > 0 && !node.Has(NODE_FLAG_NO_LIGHTING);
    return states;
}

// Sends the states of `next` that differ from `sent`.
void SendStates(RenderSystem* render, MeshStates& sent, const MeshStates& next, bool withBlend)
{
    // With withBlend false the blend mode is never sent, yet `sent` still records next's blend at
    // the end.
    if (withBlend && next.blend != sent.blend)
        render->SetBlendMode(next.blend);
    if (next.depthTest != sent.depthTest)
        render->EnableDepthTest(next.depthTest);
    if (next.depthWrite != sent.depthWrite)
        render->EnableDepthWrite(next.depthWrite);
    if (next.blending != sent.blending)
        render->EnableBlending(next.blending);
    if (next.lighting != sent.lighting)
        render->EnableLighting(next.lighting);
    // `sent` takes every field of `next`, so the next call compares against what was requested
    // here.
    sent = next;
}

bool IsExactIdentity(const Matrix44& m)
{
    // Exact element-by-element comparison: any tiny difference counts as not identity and only
    // costs an inversion in the hit test.
    return m.ToArray() == Matrix44().ToArray();
}

} // namespace

void ModelView::RegisterProperties()
{
    // ModelPath is the only property here that is not animatable.
    RegisterProperty<ModelView, std::string>("ModelPath", &ModelView::GetModelPath, &ModelView::SetModelPath);
    RegisterAnimatableProperty<ModelView, std::string>("Camera", &ModelView::GetCamera, &ModelView::SetCamera);
    RegisterAnimatableProperty<ModelView, float>("Frame", &ModelView::GetFrame, &ModelView::SetFrame);
    RegisterAnimatableProperty<ModelView, Color>("AmbientColor", &ModelView::GetAmbientColor,
        &ModelView::SetAmbientColor);
    SetClassMetadata<ModelView>(MakeClassMetadata({
        "'Metadata::PathProperty' { Name 'ModelPath' Wildcard '3D Model files (*.pod)|*.*;*.pod' }",
        "'Metadata::CameraProperty' { Name 'Camera' }",
        "'Metadata::FloatProperty' { Name 'Frame' Step 1 }",
        "'Metadata::ColorProperty' { Name 'AmbientColor' }",
    }));
}

// A new view ignores hits until its hit test method is changed.
ModelView::ModelView() { SetHitTestMethod(HIT_TEST_SKIP); }

// The model's texture references go with it, as an image's do.
ModelView::~ModelView()
{
    // The view owns the model, so it releases the textures before the unique_ptr destroys the
    // model.
    if (model)
        model->ReleaseTextures();
}

void ModelView::SetModelPath(std::string path)
{
    modelPath = std::move(path);
    // LoadModel decides whether anything changes; it returns early when the resolved path equals
    // the one already loaded.
    LoadModel();
}

void ModelView::OnBasePathChanged() { LoadModel(); }

void ModelView::LoadModel()
{
    const std::string resolved = GetCompletePath(modelPath);
    // Only a change of the resolved path reloads. The same path under the same base path keeps the
    // model and the node list, including edited nodes.
    if (resolved == loadedPath)
        return;
    // Recorded before the file is checked, so a path that did not exist is not tried again until
    // the resolved path changes.
    loadedPath = resolved;
    // The old model's texture references go with it; a view that showed
    // textures shows the new model's.
    bool texturesLoaded = false;
    if (model) {
        // Read before release, because ReleaseTextures would make this false.
        texturesLoaded = model->AreTexturesLoaded();
        model->ReleaseTextures();
        model.reset();
    }
    // For a missing file the model stays null and ResetNodes leaves the list empty, so CanShow is
    // false.
    if (BundleSystem::GetInstance()->PathExists(resolved, FIND_FILE)) {
        model = Model::Create();
        model->Load(resolved);
        if (texturesLoaded)
            model->LoadTextures();
    }
    // Rebuilt from scratch, so any duplicates, deletions or overrides made on the old list are
    // lost.
    ResetNodes();
}

PowerVR::PodScene* ModelView::GetScene() const
{
    return model ? model->GetScene() : nullptr;
}

void ModelView::ResetNodes()
{
    nodes.clear();
    meshNodeCount = lightNodeCount = cameraNodeCount = 0;
    const PowerVR::PodScene* scene = GetScene();
    if (!scene)
        return;
    // Scene node indices are taken to be meshes first, then lights, then cameras. Each list
    // entry's modelNodeIndex is its index in scene->nodes.
    meshNodeCount = int(scene->meshNodeCount);
    lightNodeCount = int(scene->lights.size());
    cameraNodeCount = int(scene->cameras.size());
    auto add = [this](int index) {
        nodes.push_back(std::make_unique<PODNode>());
        nodes.back()->modelNodeIndex = index;
    };
    // Untextured meshes are drawn before textured ones.
    for (bool untextured : { true, false })
        for (int i = 0; i < meshNodeCount; ++i)
            if (model->NodeHasNoTexture(i) == untextured)
                add(i);
    for (int i = meshNodeCount; i < meshNodeCount + lightNodeCount + cameraNodeCount; ++i)
        add(i);
}

PODNode* ModelView::GetNode(int index) const
{
    return index >= 0 && index < int(nodes.size()) ? nodes[std::size_t(index)].get() : nullptr;
}

int ModelView::IndexOfNode(const PODNode* node) const
{
    // Matches by pointer identity, so a duplicate is found only as itself, never as the node it
    // was copied from.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].get() == node)
            return int(i);
    return -1;
}

int ModelView::FindIndexOrPanic(const PODNode* node) const
{
    const int index = IndexOfNode(node);
    if (index < 0)
        PanicError(__FILE__, __LINE__, "Zobrel::ModelView: the node is not one of this view's nodes");
    return index;
}

// The group is found from position alone. Example: with counts 3, 2 and 1, index 4 is a light (3
// to 4) and index 5 is the camera.
int& ModelView::GroupCountOf(int index)
{
    if (index < meshNodeCount)
        return meshNodeCount;
    if (index < meshNodeCount + lightNodeCount)
        return lightNodeCount;
    return cameraNodeCount;
}

PODNode* ModelView::DuplicateNode(PODNode* node)
{
    const int index = FindIndexOrPanic(node);
    // The count grows before the insert right after the original, so the copy lands in the same
    // group. Duplicating the last mesh at index 2 of 3 makes the count 4, and the copy at index 3
    // is still a mesh.
    ++GroupCountOf(index);
    // The copy keeps modelNodeIndex and every override, so both entries draw the same scene node.
    // The list stores unique_ptrs, so existing node pointers stay valid across the insert.
    auto copy = std::make_unique<PODNode>(*node);
    PODNode* added = copy.get();
    nodes.insert(nodes.begin() + index + 1, std::move(copy));
    return added;
}

void ModelView::DeleteNode(PODNode* node)
{
    const int index = FindIndexOrPanic(node);
    --GroupCountOf(index);
    // The node is destroyed here, so the caller's pointer must not be used afterwards.
    nodes.erase(nodes.begin() + index);
}

PODNode* ModelView::FindNode(const std::string& name) const
{
    if (!model)
        PanicError(__FILE__, __LINE__, "Zobrel::ModelView.FindNode(): the view has no model");
    const PowerVR::PodScene* scene = GetScene();
    if (!scene)
        PanicError(__FILE__, __LINE__, "Zobrel::ModelView.FindNode(): the model has no scene");
    // Returns the first entry in list order whose scene node has this name, so of a node and its
    // duplicates the earliest in the list wins.
    for (const std::unique_ptr<PODNode>& node : nodes) {
        // Only the upper bound is checked; a negative index is not caught here.
        if (node->modelNodeIndex >= int(scene->nodes.size()))
            PanicError(
                __FILE__, __LINE__, "Zobrel::ModelView.FindNode(): a node lies outside the model's scene");
        if (scene->nodes[std::size_t(node->modelNodeIndex)].name == name)
            return node.get();
    }
    return nullptr;
}

std::string ModelView::GetNodeName(const PODNode* node) const
{
    if (!model)
        PanicError(__FILE__, __LINE__, "Zobrel::ModelView.GetNodeName(): the view has no model");
    const PowerVR::PodScene* scene = GetScene();
    if (!scene)
        PanicError(__FILE__, __LINE__, "Zobrel::ModelView.GetNodeName(): the model has no scene");
    if (!node || node->modelNodeIndex < 0 || node->modelNodeIndex >= int(scene->nodes.size()))
        PanicError(
            __FILE__, __LINE__, "Zobrel::ModelView.GetNodeName(): the node lies outside the model's scene");
    return scene->nodes[std::size_t(node->modelNodeIndex)].name;
}

PODNode* ModelView::FindCameraNode() const
{
    const PowerVR::PodScene* scene = GetScene();
    const int first = meshNodeCount + lightNodeCount;
    PODNode* firstEnabled = nullptr;
    // Disabled cameras are skipped. With no camera name the first enabled camera is chosen at
    // once. An unknown name also falls back to it, and with no enabled camera the result is null.
    for (int i = first; i < first + cameraNodeCount; ++i) {
        PODNode* node = nodes[std::size_t(i)].get();
        if (node->Has(NODE_FLAG_DISABLED))
            continue;
        if (!firstEnabled)
            firstEnabled = node;
        if (camera.empty())
            break;
        // The scene is not checked for null here; both callers call CanShow first.
        if (scene->nodes[std::size_t(node->modelNodeIndex)].name == camera)
            return node;
    }
    return firstEnabled;
}

float ModelView::WrapFrame(float value) const
{
    // With no scene, frames is 0.
    const std::uint32_t frames = GetScene() ? GetScene()->frameCount : 0;
    value = std::max(value, 0.0f);
    // A scene of one frame has nothing to wrap into.
    if (frames == 1)
        return 0.0f;
    // Example: 10 frames and 12.5 give fmod(12.5, 9) = 3.5. With 0 frames, frames - 1 wraps to the
    // largest uint32, so any smaller value comes back unchanged.
    return std::fmod(value, float(std::uint32_t(frames - 1)));
}

void ModelView::SplitFov(float fov, const Vector2& size, float& horizontal, float& vertical)
{
    const float width = std::fabs(size.x);
    const float height = std::fabs(size.y);
    // The longer side keeps the whole fov and the other side is scaled linearly by the aspect
    // ratio. Example: fov 60 and size 640 x 480 give 60 across and 45 down. A square takes the
    // else branch, and both sides get fov.
    if (width > height) {
        horizontal = fov;
        vertical = fov / width * height;
    } else {
        horizontal = fov / height * width;
        vertical = fov;
    }
}

void ModelView::SetSceneFrame(float value) const
{
    // Requires a scene; every caller reaches this only after CanShow or after a model scene
    // exists.
    GetScene()->SetFrame(value);
}

float ModelView::NodeFrame(const PODNode& node, float viewFrame) const
{
    // Only nodes flagged to override the frame use their own wrapped frame; every other node gets
    // the view frame.
    return node.Has(NODE_FLAG_OVERRIDE_FRAME) ? WrapFrame(std::max(node.frame, 0.0f)) : viewFrame;
}

ModelView::CameraParams ModelView::GetCameraParams(const PODNode& node, float viewFrame) const
{
    const PowerVR::PodScene* scene = GetScene();
    // The scene is moved to the node's own frame only while the camera is read, then set back so
    // later reads see the view frame.
    if (node.Has(NODE_FLAG_OVERRIDE_FRAME))
        SetSceneFrame(WrapFrame(node.frame));
    // Turns the scene node index into an index among the scene's cameras, by skipping the mesh and
    // light nodes.
    const int cameraIndex = node.modelNodeIndex - int(scene->meshNodeCount) - int(scene->lights.size());
    const PowerVR::PodScene::CameraView view = scene->GetCamera(cameraIndex);
    if (node.Has(NODE_FLAG_OVERRIDE_FRAME))
        SetSceneFrame(viewFrame);
    CameraParams params;
    // The node's transform moves the scene camera, so a duplicated camera node can be placed
    // elsewhere.
    params.position = node.transform.TransformVector(view.position);
    params.target = node.transform.TransformVector(view.target);
    params.up = node.transform.TransformDirection(view.up);
    params.fov = view.fov;
    if (node.Has(NODE_FLAG_OVERRIDE_FOV))
        params.fov = node.fov / RADIANS_TO_DEGREES;
    else if (node.Has(NODE_FLAG_SCALE_FOV))
        params.fov = node.fov * view.fov;
    params.nearPlane = view.nearPlane;
    params.farPlane = view.farPlane;
    return params;
}

bool ModelView::CanShow() const
{
    const PowerVR::PodScene* scene = GetScene();
    // Needs at least one mesh left in the view's own list, which DeleteNode can reduce to zero,
    // and at least one camera in the scene.
    return scene && meshNodeCount > 0 && !scene->cameras.empty();
}

void ModelView::RenderInContext(const RenderContext& context)
{
    if (!CanShow())
        return;
    const PODNode* cameraNode = FindCameraNode();
    if (!cameraNode)
        return;
    const float viewFrame = WrapFrame(frame);
    SetSceneFrame(viewFrame);
    RenderSystem* render = RenderSystem::GetInstance();
    const TransformPush camera(*render, true);
    const TransformPush world(*render, false);

    const Vector2 size = GetSize();
    // Maps the camera's -1..1 range onto 0..size on each axis, then the context transform places
    // it. Example: width 640 gives x * 320 + 320, sending -1 to 0 and 1 to 640.
    Matrix32 placement;
    placement._11 = size.x / 2.0f;
    placement._22 = size.y / 2.0f;
    placement._31 = size.x / 2.0f;
    placement._32 = size.y / 2.0f;
    placement = placement.Multiply(context.transform);
    const CameraParams view = GetCameraParams(*cameraNode, viewFrame);
    float fovX = 0.0f;
    float fovY = 0.0f;
    // CameraParams holds radians, so the fov is converted to degrees for SetPerspectiveCamera. The
    // hit test works in radians instead.
    SplitFov(view.fov * RADIANS_TO_DEGREES, size, fovX, fovY);
    render->SetPerspectiveCamera(view.position, view.target, view.up, fovX, fovY, view.nearPlane, view.farPlane,
        &placement);

    // Sent before DrawMeshes, whose initial MeshStates assumes this blend is already in effect.
    render->SetBlendMode(BlendMode(context.blendMode));
    const ModelRendering rendering(*model);
    // Lights are bound before the meshes are drawn, and every slot bound here is disabled once
    // drawing is done.
    const int boundLights = BindLights(viewFrame);
    render->SetAmbientColor(ambientColor);
    DrawMeshes(context, viewFrame, boundLights);
    for (int slot = 0; slot < boundLights; ++slot)
        model->DisableLight(slot);
}

int ModelView::BindLights(float viewFrame)
{
    int bound = 0;
    const int first = meshNodeCount;
    // Disabled lights take no slot, and lights beyond Model::MAX_LIGHTS enabled ones are ignored.
    for (int i = first; i < first + lightNodeCount && bound < Model::MAX_LIGHTS; ++i) {
        const PODNode& node = *nodes[std::size_t(i)];
        if (node.Has(NODE_FLAG_DISABLED))
            continue;
        if (node.Has(NODE_FLAG_OVERRIDE_FRAME))
            SetSceneFrame(WrapFrame(node.frame));
        // Subtracting the mesh count gives the index among the scene's lights, since lights follow
        // meshes in scene->nodes.
        model->SetLight(bound++, node.modelNodeIndex - int(GetScene()->meshNodeCount), &node.transform);
        if (node.Has(NODE_FLAG_OVERRIDE_FRAME))
            SetSceneFrame(viewFrame);
    }
    return bound;
}

void ModelView::DrawMeshes(const RenderContext& context, float viewFrame, int boundLights)
{
    RenderSystem* render = RenderSystem::GetInstance();
    const BlendMode contextBlend = BlendMode(context.blendMode);
    const ModelColor drawColor = ModelColor::FromColor(context.color);
    MeshStates sent = MeshStates::Initial(contextBlend);
    for (int i = 0; i < meshNodeCount; ++i) {
        const PODNode& node = *nodes[std::size_t(i)];
        if (node.Has(NODE_FLAG_DISABLED))
            continue;
        // Set for every mesh, so a mesh after one with its own frame is drawn at the view frame
        // again.
        SetSceneFrame(NodeFrame(node, viewFrame));
        const MeshStates states = StatesOf(node, contextBlend, boundLights);
        SendStates(render, sent, states, true);
        // The texture combine mode follows the node's resolved blend mode, not the context's.
        model->DrawMesh(node.modelNodeIndex, drawColor, RenderSystem::GetTextureCombineMode(states.blend),
            &node.transform);
    }
    // Restores the initial depth, blending and lighting states; the blend mode is left as the last
    // mesh set it.
    SendStates(render, sent, MeshStates::Initial(sent.blend), false);
}

bool ModelView::HitTestInContext(const RenderContext& context, const Vector2& point)
{
    if (!IsPresented())
        return false;
    if (GetHitTestMethod() != HIT_TEST_CONTENTS)
        return Graphic::HitTestInContext(context, point);
    if (!CanShow())
        return false;
    // The point is taken into the view's local space, where the rectangle spans 0..size.
    Vector2 q = context.transform.CalcInversed().TransformVector(point);
    Vector2 size = GetSize();
    if (std::fabs(size.x) < MIN_EXTENT || std::fabs(size.y) < MIN_EXTENT)
        return false;
    // A negative size mirrors the rectangle, so the point and the size are flipped together to
    // test against a positive range.
    if (size.x < 0.0f) {
        q.x = -q.x;
        size.x = -size.x;
    }
    if (size.y < 0.0f) {
        q.y = -q.y;
        size.y = -size.y;
    }
    // Strict comparisons, so points on the edge miss.
    if (!(q.x > 0.0f && q.x < size.x && q.y > 0.0f && q.y < size.y))
        return false;
    const PODNode* cameraNode = FindCameraNode();
    if (!cameraNode)
        return false;
    const float viewFrame = WrapFrame(frame);
    SetSceneFrame(viewFrame);
    const CameraParams view = GetCameraParams(*cameraNode, viewFrame);
    const Vector3 forward = (view.target - view.position).CalcNormalized();
    // Forward crossed with up gives the camera's right vector for building the ray.
    const Vector3 right = forward.CrossProduct(view.up).CalcNormalized();
    float fovX = 0.0f;
    float fovY = 0.0f;
    SplitFov(view.fov, size, fovX, fovY);
    // The point is mapped to -1..1 across the view and scaled by the tangent of the half angle.
    // Example: q.x at three quarters of the width gives 0.5 * tan(fovX / 2). Up is subtracted
    // because q.y grows downward.
    const float sy = std::tan(fovY / 2.0f) * (q.y / size.y * 2.0f - 1.0f);
    const float sx = std::tan(fovX / 2.0f) * (q.x / size.x * 2.0f - 1.0f);
    const Vector3 direction = (right * sx + forward - view.up * sy).CalcNormalized();

    for (int i = 0; i < meshNodeCount; ++i) {
        const PODNode& node = *nodes[std::size_t(i)];
        const bool skipped = node.Has(NODE_FLAG_DISABLED) || node.Has(NODE_FLAG_NO_HIT_TEST);
        // NODE_FLAG_ALWAYS_HIT_TEST makes even disabled or no-hit-test meshes testable.
        if (skipped && !node.Has(NODE_FLAG_ALWAYS_HIT_TEST))
            continue;
        // Each mesh is tested at the frame it would be drawn at.
        SetSceneFrame(NodeFrame(node, viewFrame));
        Vector3 origin = view.position;
        Vector3 ray = direction;
        // The ray is taken into the node's space only when the node has a transform; an exact
        // identity skips the inversion.
        if (!IsExactIdentity(node.transform)) {
            const Matrix44 toNode = node.transform.CalcInversed();
            origin = toNode.TransformVector(origin);
            ray = toNode.TransformDirection(ray);
        }
        // The first mesh hit in list order ends the test.
        if (model->HitTestNode(node.modelNodeIndex, origin, ray))
            return true;
    }
    return false;
}

void ModelView::LoadResources()
{
    if (model)
        model->LoadTextures();
}

void ModelView::UnloadResources()
{
    if (model)
        model->ReleaseTextures();
}

bool ModelView::IsResourceMissing() const
{
    // With no model nothing can be missing.
    if (!model)
        return false;
    // Textures the view holds already stay; only those loaded to ask go.
    const bool alreadyLoaded = model->AreTexturesLoaded();
    // Loads textures even though the method is const, since whether a texture is missing is only
    // known after loading.
    model->LoadTextures();
    const bool missing = model->IsTextureMissing();
    if (!alreadyLoaded)
        model->ReleaseTextures();
    return missing;
}

} // namespace Zobrel
