#pragma once

#include "Common/Render/Model.h"

namespace Zobrel {

// A model between its BeginRender and EndRender for as long as the scope
// lives: EndRender gives back the device states BeginRender took, and a
// model left rendering would refuse the next one.
class ModelRendering {
public:
    explicit ModelRendering(Model& model)
        : model_(model)
    {
        model_.BeginRender();
    }
    ~ModelRendering() { model_.EndRender(); }
    ModelRendering(const ModelRendering&) = delete;
    ModelRendering& operator=(const ModelRendering&) = delete;

private:
    Model& model_;
};

} // namespace Zobrel
