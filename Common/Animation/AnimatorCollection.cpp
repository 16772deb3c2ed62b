/*
 * Implements the animator collection's lookup, creation and archiving on top of the generic owning
 * Collection. Animators are matched by their bound property's name and created through the
 * animator class named in the registry binding. An animator added unbound is bound against the
 * owner's class. Archived animators whose property is missing or obsolete are filtered out when
 * read.
 */
#include "Common/Animation/AnimatorCollection.h"

#include "Common/Animation/AnimableObject.h"
#include "Common/Animation/AnimatorRegistry.h"
#include "Common/Core/Fatal.h"
#include "Common/Objects/CollectionArchiving.h"
#include "Common/Objects/PropertyInfo.h"

namespace Zobrel {

AnimatorCollection::AnimatorCollection(AnimableObject* owner)
    : Collection(true)
    , owner(owner)
{
}

AnimatorCollection::~AnimatorCollection()
{
    Clear();
}

std::string AnimatorCollection::DescribeAsOwner() const
{
    return "the animators of a " + owner->GetClassName();
}

Animator* AnimatorCollection::Find(const std::string& propertyName) const
{
    for (int i = 0; i < GetCount(); ++i) {
        Animator* animator = Get(i);
        // Empty slots and unbound animators are passed over.
        const PropertyInfo* property = animator ? animator->GetProperty() : nullptr;
        if (property && property->GetName() == propertyName)
            return animator;
    }
    return nullptr;
}

Animator* AnimatorCollection::Create(const std::string& propertyName)
{
    // Returning the existing animator keeps at most one animator per property.
    if (Animator* existing = Find(propertyName))
        return existing;
    const PropertyInfo* property = owner->classInfo->GetProperty(propertyName, true);
    const AnimatorBinding* binding = AnimatorRegistry::GetInstance().Find(property);
    // Null when the property is not in the registry or its binding has no animator class.
    if (!binding || !binding->animatorClass)
        return nullptr;
    Animator* animator = dynamic_cast<Animator*>(binding->animatorClass->CreateInstance());
    if (!animator)
        PanicError(__FILE__, __LINE__, "Animator class does not make animators");
    Set(propertyName, animator);
    return animator;
}

void AnimatorCollection::Set(const std::string& propertyName, Animator* animator)
{
    if (!animator)
        PanicError(__FILE__, __LINE__, "Animator is null");
    // An animator already bound, such as a clone or one read from an archive, keeps its binding
    // even if it names another property.
    if (!animator->GetBinding())
        animator->SetBinding(owner->classInfo->GetProperty(propertyName, true));
    Add(animator);
}

void AnimatorCollection::Erase(const std::string& propertyName)
{
    if (Animator* animator = Find(propertyName))
        Remove(animator);
}

void AnimatorCollection::AssignClones(const AnimatorCollection& source)
{
    // Self-assignment would clear the source before it is read.
    if (&source == this)
        return;
    // Clearing first means that no intermediate state can repeat a property
    // when both collections animate the same properties in another order.
    Clear();
    for (int i = 0; i < source.GetCount(); ++i) {
        const Animator* animator = source.Get(i);
        // Empty source slots stay empty in the copy, so indices match.
        Add(animator ? animator->Clone() : nullptr);
    }
}

void AnimatorCollection::ReadFromArchive(AnimatorCollection& collection, IArchive& archive)
{
    ReadCollectionFromArchive(collection, archive, [](const Animator& animator) {
        const PropertyInfo* property = animator.GetProperty();
        // A null property covers animators left unbound.
        return property && !property->IsObsolete();
    });
}

void AnimatorCollection::CheckUniqueProperty(int index) const
{
    const Animator* animator = Get(index);
    if (!animator)
        return;
    for (int i = 0; i < GetCount(); ++i) {
        const Animator* other = Get(i);
        // Two unbound animators both have a null property, so they also count as duplicates.
        if (i != index && other && other->GetProperty() == animator->GetProperty())
            PanicError(__FILE__, __LINE__, "Zobrel::AnimatorCollection: two animators of the same property");
    }
}

} // namespace Zobrel
