/*
 * Registers the point's Color and UV as animatable properties, with editor metadata that gives UV
 * a step of 0.1 on each axis. RenderInContext is empty, so the point itself issues no drawing.
 */
#include "Common/Actors/MeshPoint.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Scene/ClassMetadata.h"

namespace Zobrel {

void MeshPoint::RegisterProperties()
{
    RegisterAnimatableProperty<MeshPoint, Color>("Color", &MeshPoint::GetColor, &MeshPoint::SetColor);
    RegisterAnimatableProperty<MeshPoint, Vector2>("UV", &MeshPoint::GetUV, &MeshPoint::SetUV);
    SetClassMetadata<MeshPoint>(MakeClassMetadata({
        "'Metadata::ColorProperty' { Name 'Color' }",
        "'Metadata::Vector2Property' { Name 'UV' Step [0.1 0.1] }",
    }));
}

MeshPoint::MeshPoint() = default;

MeshPoint::~MeshPoint() = default;

void MeshPoint::RenderInContext(const RenderContext&) {}

} // namespace Zobrel
