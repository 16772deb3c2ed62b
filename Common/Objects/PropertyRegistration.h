#pragma once

#include "Common/Objects/ClassPropertyInfo.h"
#include "Common/Objects/TypedCollectionInfo.h"

#include <string>
#include <type_traits>

namespace Zobrel {

// The helpers a class's static RegisterProperties is made of, one call per
// property or collection, in the order in which they are to be archived:
//
//   void Marker::RegisterProperties()
//   {
//       RegisterProperty<Marker, std::string>("Name", &Marker::GetName, &Marker::SetName);
//       RegisterProperty<Marker, int>("Frame", &Marker::GetFrame, &Marker::SetFrame);
//       ...
//   }
//
// Accessors of a base class may be registered as C's. A property without a
// setter is read-only.

template <class C, class T>
void RegisterProperty(const std::string& name, T (C::*getter)() const, std::type_identity_t<void (C::*)(T)> setter,
    int flags = 0)
{
    C::GetClassInfo()->RegisterProperty(new ClassPropertyInfo<C, T>(name, getter, setter, flags));
}

template <class C, class Coll>
void RegisterCollection(const std::string& name, Coll C::*member)
{
    C::GetClassInfo()->RegisterCollection(new TypedCollectionInfo<C, Coll>(name, member));
}

// "$CLASS_NAME$" in the text stands for C's registered name.
template <class C>
void SetClassMetadata(std::string text)
{
    C::GetClassInfo()->SetMetadata(std::move(text));
}

} // namespace Zobrel
