#pragma once

#include "Common/Actors/PODNode.h"
#include "Common/Render/Model.h"
#include "Common/Scene/Graphic.h"

#include <memory>
#include <string>
#include <vector>

namespace Zobrel {

namespace PowerVR {
class PodScene;
}

// Shows a 3-D model from a POD file inside its rectangle, through one of the
// model's cameras and lit by its lights. Its node list (mesh nodes, then
// light nodes, then camera nodes) lets scripts switch nodes off, override
// their frame or field of view, blend them differently and move them.
class ModelView : public AnimableClass<ModelView, Graphic> {
public:
    ModelView();
    ~ModelView() override;

    static void RegisterProperties();

    void LoadResources() override;
    void UnloadResources() override;
    bool HitTestInContext(const RenderContext& context, const Vector2& point) override;
    void RenderInContext(const RenderContext& context) override;
    void OnBasePathChanged() override;
    bool IsResourceMissing() const override;
    Vector2 GetDefaultSize() override { return { 640.0f, 480.0f }; }

    std::string GetModelPath() const { return modelPath; }
    // Reloads also for an unchanged path, so a changed base path is seen.
    void SetModelPath(std::string path);
    std::string GetCamera() const { return camera; }
    void SetCamera(std::string value) { camera = std::move(value); }
    float GetFrame() const { return frame; }
    void SetFrame(float value) { frame = value; }
    Color GetAmbientColor() const { return ambientColor; }
    void SetAmbientColor(Color value) { ambientColor = value; }

    void ResetNodes();
    int GetNodeCount() const { return int(nodes.size()); }
    // Null outside the list.
    PODNode* GetNode(int index) const;
    PODNode* FindNode(const std::string& name) const;
    PODNode* DuplicateNode(PODNode* node);
    void DeleteNode(PODNode* node);
    int IndexOfNode(const PODNode* node) const;
    std::string GetNodeName(const PODNode* node) const;

    int GetMeshNodeCount() const { return meshNodeCount; }
    int GetLightNodeCount() const { return lightNodeCount; }
    int GetCameraNodeCount() const { return cameraNodeCount; }
    Model* GetModel() const { return model.get(); }

    // The frame drawn for a frame asked for: 0 for negative ones, wrapped
    // into the scene's frames.
    float WrapFrame(float value) const;
    // Horizontal and vertical fields of view of a view of this size: the
    // longer side gets `fov`.
    static void SplitFov(float fov, const Vector2& size, float& horizontal, float& vertical);

private:
    struct CameraParams {
        Vector3 position;
        Vector3 target;
        Vector3 up;
        float fov = 0.0f; // radians
        float nearPlane = 0.0f;
        float farPlane = 0.0f;
    };

    void LoadModel();
    PowerVR::PodScene* GetScene() const;
    bool CanShow() const;
    PODNode* FindCameraNode() const;
    // The camera of a camera node at the current frame, moved by its
    // transform, with its own frame and field of view applied.
    CameraParams GetCameraParams(const PODNode& node, float viewFrame) const;
    int& GroupCountOf(int index);
    int FindIndexOrPanic(const PODNode* node) const;
    void SetSceneFrame(float value) const;
    float NodeFrame(const PODNode& node, float viewFrame) const;
    int BindLights(float viewFrame);
    void DrawMeshes(const RenderContext& context, float viewFrame, int boundLights);

    std::string modelPath;
    std::string camera;
    float frame = 0.0f;
    Color ambientColor { 0x003C3C3Cu };
    std::string loadedPath;
    std::unique_ptr<Model> model;
    std::vector<std::unique_ptr<PODNode>> nodes;
    int meshNodeCount = 0;
    int lightNodeCount = 0;
    int cameraNodeCount = 0;
};

template <>
inline constexpr const char* RegisteredClassName<ModelView> = "Zobrel::ModelView";

} // namespace Zobrel
