/*
 * Registers the object, animation, scene and actor classes, and turns a class's properties into
 * name rows that tests can compare.
 */
#pragma once

#include "Common/Actors/ActorClasses.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Animation/AnimatorRegistry.h"
#include "Common/Objects/ClassInfo.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Objects/PropertyInfo.h"
#include "Common/Scene/SceneClasses.h"

#include <string>
#include <vector>

namespace ActorsTest {

inline void RegisterAll()
{
    Zobrel::RegisterObjectClasses();
    Zobrel::RegisterAnimationClasses();
    Zobrel::RegisterSceneClasses();
    Zobrel::RegisterActorClasses();
}

// "Name" for a plain property, "Name*" for an animatable one, in
// registration order; obsolete properties are listed apart.
inline std::vector<std::string> PropertyRows(const Zobrel::ClassInfo* info, bool obsolete = false)
{
    std::vector<Zobrel::PropertyInfo*> properties;
    if (obsolete)
        info->GetObsoleteProperties(properties, false);
    else
        info->GetProperties(properties, false);
    std::vector<std::string> rows;
    for (const Zobrel::PropertyInfo* property : properties)
        rows.push_back(property->GetName() + (Zobrel::AnimatorRegistry::GetInstance().Find(property) ? "*" : ""));
    return rows;
}

} // namespace ActorsTest
