#pragma once

#include "Common/Animation/Animator.h"
#include "Common/Objects/Collection.h"

#include <string>

namespace Zobrel {

class AnimableObject;
class IArchive;

// The "Animators" collection of an animable object: it owns its animators and
// holds at most one per property. Property names are resolved against the
// owner's class, bases included. Empty slots (a script may grow the count)
// take no part in anything.
class AnimatorCollection : public Collection<AnimatorCollection, Animator> {
public:
    explicit AnimatorCollection(AnimableObject* owner);
    ~AnimatorCollection() override;

    AnimableObject* GetOwner() const { return owner; }
    std::string DescribeAsOwner() const;
    // Every frame applies each animator, and every store reads them all.
    static constexpr bool ALWAYS_OWNS = true;

    // The animator bound to the property of that exact name, or null.
    Animator* Find(const std::string& propertyName) const;
    // The property's animator, made and added when there is none yet; null
    // when the property is not animatable.
    Animator* Create(const std::string& propertyName);
    // Appends the animator; an unbound one is first bound to the owner's
    // property of that name, a bound one keeps its binding.
    void Set(const std::string& propertyName, Animator* animator);
    // Removes and deletes the property's animator, if there is one.
    void Erase(const std::string& propertyName);
    // Holds clones of the source's animators in the source's order. The clones
    // share their keys with the source; nothing is copied.
    void AssignClones(const AnimatorCollection& source);

    // Replaces the content with the archived list. Animators of obsolete
    // properties, and of properties that are no longer animatable, are dropped.
    static void ReadFromArchive(AnimatorCollection& collection, IArchive& archive);

    // Fatal when another animator drives the same property as the one at index.
    void CheckUniqueProperty(int index) const;

    void OnItemAdded(int index) { CheckUniqueProperty(index); }

private:
    AnimableObject* owner;
};

} // namespace Zobrel
