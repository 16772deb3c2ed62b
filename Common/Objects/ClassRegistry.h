#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Zobrel {

class ClassInfo;
class Object;

// Maps every registered class name to its description. Descriptions enter
// and leave it themselves (ClassInfo's constructor and destructor); the
// registry never owns one. Names are compared byte-wise, with case.
class ClassRegistry {
public:
    // Made on the first call; lives until the process ends.
    static ClassRegistry& GetInstance();

    // A name registered before is taken over by the new description; when
    // that one goes, the one it took over answers for the name again (a
    // script class named like an engine class leaves the engine's behind).
    void RegisterClass(ClassInfo* info);
    void UnregisterClass(ClassInfo* info);

    // Null for a name that is not registered.
    ClassInfo* FindClass(std::string_view name) const;
    // As FindClass; an unknown name is fatal.
    ClassInfo* GetClass(const std::string& name) const;
    // A new default instance of the named class, owned by the caller.
    Object* CreateObject(const std::string& name) const;

    // Every registered description, sorted by name.
    void GetClassList(std::vector<ClassInfo*>& out) const;
    static bool CompareClassNames(const ClassInfo* a, const ClassInfo* b);

private:
    ClassRegistry() = default;

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view> {}(name); }
    };

    // Hashed, as the object reader looks up every object's class, and
    // transparent, so that it can look up the tag it has in place. The class
    // list sorts for itself. Each name's descriptions in the order they
    // registered: the last one answers.
    std::unordered_map<std::string, std::vector<ClassInfo*>, NameHash, std::equal_to<>> classes_;
};

} // namespace Zobrel
