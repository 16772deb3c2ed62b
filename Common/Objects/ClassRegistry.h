#pragma once

#include <map>
#include <string>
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

    // A name registered before is taken over by the new description.
    void RegisterClass(ClassInfo* info);
    void UnregisterClass(ClassInfo* info);

    // Null for a name that is not registered.
    ClassInfo* FindClass(const std::string& name) const;
    // As FindClass; an unknown name is fatal.
    ClassInfo* GetClass(const std::string& name) const;
    // A new default instance of the named class, owned by the caller.
    Object* CreateObject(const std::string& name) const;

    // Every registered description, sorted by name.
    void GetClassList(std::vector<ClassInfo*>& out) const;
    static bool CompareClassNames(const ClassInfo* a, const ClassInfo* b);

private:
    ClassRegistry() = default;

    std::map<std::string, ClassInfo*> classes_;
};

} // namespace Zobrel
