#pragma once

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Objects/ClassInfo.h"

#include <string>
#include <type_traits>
#include <typeinfo>

namespace Zobrel {

class Object;

// The empty root below Object.
class NullClass {};

// The name a class is registered under: the tag of its archive structures,
// so part of the archive format. Every engine class states it right after
// its definition:
//
//   template <> inline constexpr const char* RegisteredClassName<Actor> = "Zobrel::Actor";
//
// A class that states none is registered under its compiler type name.
template <class T>
inline constexpr const char* RegisteredClassName = nullptr;

namespace Detail {

    template <class T>
    std::string ClassNameOf()
    {
        if constexpr (RegisteredClassName<T> != nullptr)
            return RegisteredClassName<T>;
        else
            return GetTypeName(typeid(T));
    }

    // Holds the object's class description at the root of every hierarchy.
    template <class Base>
    class RTTIRoot : public Base {};

    template <>
    class RTTIRoot<NullClass> : public NullClass {
    public:
        // The class of the object: each class level's constructor stores its
        // own, so a finished object names its most derived class. The object
        // holds it: a script's class stays while its objects have it.
        HeldClass classInfo;
    };

    template <class Base>
    ClassInfo* BaseClassInfoOf()
    {
        if constexpr (std::is_same_v<Base, NullClass>)
            return nullptr;
        else
            return Base::GetClassInfo();
    }

} // namespace Detail

// The class level of a reflected class T with base class Base:
//
//   class Image : public AnimableClass<Image, Graphic> { ... };
//
// It owns T's one ClassInfo, made on first use, and its factory. T may
// define its own static RegisterProperties, which hides the empty one here;
// it runs once, right after T's description has entered the class registry.
template <class T, class Base>
class RTTIClass : public Detail::RTTIRoot<Base> {
public:
    RTTIClass() { this->classInfo = GetClassInfo(); }

    static ClassInfo* GetClassInfo();
    static Object* CreateInstance() { return new T(); }
    static bool IsAbstract() { return false; }
    static void RegisterProperties() {}
};

// The level of classes that register animatable properties.
template <class T, class Base>
class AnimableClass : public RTTIClass<T, Base> {};

// The level of classes of which no instance may be made from a name.
template <class T, class Base>
class AbstractRTTIClass : public RTTIClass<T, Base> {
public:
    static Object* CreateInstance()
    {
        PanicError(__FILE__, __LINE__, "Attempt to instantiate abstract class");
    }
    static bool IsAbstract() { return true; }
};

template <class T, class Base>
ClassInfo* RTTIClass<T, Base>::GetClassInfo()
{
    static ClassInfo info(Detail::ClassNameOf<T>(), Detail::BaseClassInfoOf<Base>(), &T::CreateInstance, nullptr,
        T::IsAbstract());
    // Registration runs outside the description's constructor, so that
    // RegisterProperties can reach the description through GetClassInfo.
    // Classes register on the main thread at start-up.
    static bool registered = false;
    if (!registered) {
        registered = true;
        T::RegisterProperties();
    }
    return &info;
}

// Makes sure each class is registered, so that it can be found by name.
// Every library registers its classes this way from its start-up function.
template <class... Classes>
void RegisterClasses()
{
    (Classes::GetClassInfo(), ...);
}

} // namespace Zobrel
