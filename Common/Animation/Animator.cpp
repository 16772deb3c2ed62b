/*
 * Implements an animator's archiving and its binding to a property. Reading takes the "Property"
 * field, resolves its Name@Class path through the class registry and then the animator registry,
 * and finally reads the keys; writing emits the same path and then the keys. Binding checks that
 * the property's value type matches the animator's own. Failures met while reading are reported at
 * the archive's position, and the run then panics.
 */
#include "Common/Animation/Animator.h"

#include "Common/Animation/AnimableObject.h"
#include "Common/Animation/AnimatorRegistry.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/IArchive.h"
#include "Common/Objects/OArchive.h"
#include "Common/Objects/PropertyInfo.h"

#include <vector>

namespace Zobrel {

namespace {

// A mistake met while reading names the file and line, when there is one.
[[noreturn]] void FailReading(IArchive* source, const char* file, int line, const std::string& message)
{
    // If FailHere returns, PanicErrorString still ends the run, which keeps the function's
    // no-return promise.
    if (source)
        source->FailHere(file, line, message);
    PanicErrorString(file, line, message);
}

} // namespace

void Animator::ReadFields(IArchive& archive)
{
    archive.ExpectField("Property");
    // Passing the archive lets a bad path be reported at the field being read.
    ResolveProperty(archive.ReadString(), &archive);
    archive.EndField();
    GetKeySequence().Read(archive);
}

void Animator::WriteFields(OArchive& archive) const
{
    archive.BeginField("Property");
    archive.WriteString(GetPropertyPath());
    archive.EndField();
    GetKeySequence().Write(archive);
}

void Animator::FireKeyHookAt(AnimableObject* target, int frame)
{
    if (!binding)
        PanicError(__FILE__, __LINE__, "Zobrel::Animator.FireKeyHookAt(): the animator has no property");
    int index = 0;
    // FindKey gives the index of the key lying exactly on frame; without a hook or without such a
    // key nothing runs.
    if (binding->hook && FindKey(frame, index)) {
        // The returned property is unused: the call only panics when the target is null or not of
        // the owner class.
        GetPropertyFor(target); // a hook acts on its own class's objects only
        binding->hook(target, this, index);
    }
}

void Animator::SetBinding(const PropertyInfo* property)
{
    Bind(AnimatorRegistry::GetInstance().Find(property));
}

std::string Animator::GetPropertyPath() const
{
    if (!binding)
        PanicError(__FILE__, __LINE__, "Zobrel::Animator.GetPropertyPath(): the animator has no property");
    // For example, ControlClass registered by Visual gives "ControlClass@Zobrel::Visual".
    return binding->property->GetName() + "@" + binding->property->GetOwnerClass()->GetClassName();
}

void Animator::ResolveProperty(const std::string& path, IArchive* source)
{
    const std::vector<std::string> pieces = SplitStringBy(path, "@");
    // A path with no "@" or with several, such as "A@B@C", does not split into exactly two pieces
    // and is rejected.
    if (pieces.size() != 2)
        FailReading(source, __FILE__, __LINE__,
            "Zobrel::Animator: property path \"" + path + "\" is not <property>@<class>");
    const std::string& propertyName = pieces[0];
    const ClassInfo* owner = ClassRegistry::GetInstance().FindClass(pieces[1]);
    if (!owner)
        FailReading(source, __FILE__, __LINE__, "Unknown class: " + pieces[1]);
    // Obsolete properties are searched only when no current property matches, so a current
    // property shadows an obsolete one of the same name.
    const PropertyInfo* property = owner->FindProperty(propertyName, false);
    if (!property)
        property = owner->FindObsoleteProperty(propertyName, false);
    if (!property)
        FailReading(source, __FILE__, __LINE__, "Unknown property '" + propertyName + "' in " + owner->GetClassName());
    // Find may yield null for a property that is not animatable; Bind then leaves the animator
    // unbound rather than failing.
    Bind(AnimatorRegistry::GetInstance().Find(property), source);
}

void Animator::FailForTarget(const Object* target) const
{
    if (!binding)
        PanicError(__FILE__, __LINE__, "Animator is not bound to a property");
    PanicErrorString(__FILE__, __LINE__,
        "Cannot animate " + GetPropertyPath() + " of "
            + (target ? target->GetClassName() : std::string("a null object")));
}

void Animator::Bind(const AnimatorBinding* newBinding, IArchive* source)
{
    // The typed animator reads and writes the property as its own value type;
    // a property of another type would be accessed as the wrong type.
    if (newBinding && newBinding->property->GetType() != GetValueType()) {
        FailReading(source, __FILE__, __LINE__,
            "Property " + newBinding->property->GetName() + "@" + newBinding->ownerClass->GetClassName()
                + " cannot be animated by " + GetClassName());
    }
    // Reached for a null binding too, which unbinds the animator.
    binding = newBinding;
}

} // namespace Zobrel
