/*
 * Registers the folder marker's only property, Expanded, with bool metadata; construction and
 * destruction add nothing more.
 */
#include "Common/Actors/FolderBegin.h"

#include "Common/Objects/PropertyRegistration.h"
#include "Common/Scene/ClassMetadata.h"

namespace Zobrel {

void FolderBegin::RegisterProperties()
{
    RegisterProperty<FolderBegin, bool>("Expanded", &FolderBegin::GetExpanded, &FolderBegin::SetExpanded);
    SetClassMetadata<FolderBegin>(MakeClassMetadata({ "'Metadata::BoolProperty' { Name 'Expanded' }" }));
}

FolderBegin::FolderBegin() = default;

FolderBegin::~FolderBegin() = default;

} // namespace Zobrel
