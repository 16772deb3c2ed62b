/*
 * Keeps a stack of descriptions for each class name, in the order they registered, so the newest
 * answers lookups and an older one answers again once the newer unregisters; finding, fatal lookup
 * and object creation all go through FindClass.
 */
#include "Common/Objects/ClassRegistry.h"

#include "Common/Core/Fatal.h"
#include "Common/Objects/ClassInfo.h"

#include <algorithm>

namespace Zobrel {

ClassRegistry& ClassRegistry::GetInstance()
{
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::RegisterClass(ClassInfo* info)
{
    std::vector<ClassInfo*>& descriptions = classes_[info->GetClassName()];
    // Taking the description out first means re-registering it moves it to the top instead of
    // listing it twice.
    descriptions.erase(std::remove(descriptions.begin(), descriptions.end(), info), descriptions.end());
    descriptions.push_back(info);
}

void ClassRegistry::UnregisterClass(ClassInfo* info)
{
    const auto entry = classes_.find(info->GetClassName());
    if (entry == classes_.end())
        return;
    std::vector<ClassInfo*>& descriptions = entry->second;
    descriptions.erase(std::remove(descriptions.begin(), descriptions.end(), info), descriptions.end());
    // A name left with no descriptions is erased, so back() below never meets an empty list.
    if (descriptions.empty())
        classes_.erase(entry);
}

ClassInfo* ClassRegistry::FindClass(std::string_view name) const
{
    const auto entry = classes_.find(name);
    return entry == classes_.end() ? nullptr : entry->second.back();
}

ClassInfo* ClassRegistry::GetClass(const std::string& name) const
{
    ClassInfo* info = FindClass(name);
    if (!info)
        PanicErrorString(__FILE__, __LINE__, "Unknown class: " + name);
    return info;
}

Object* ClassRegistry::CreateObject(const std::string& name) const
{
    return GetClass(name)->CreateInstance();
}

void ClassRegistry::GetClassList(std::vector<ClassInfo*>& out) const
{
    out.clear();
    // Only each name's newest description is listed; one it took over stays hidden.
    for (const auto& entry : classes_)
        out.push_back(entry.second.back());
    std::stable_sort(out.begin(), out.end(), &CompareClassNames);
}

bool ClassRegistry::CompareClassNames(const ClassInfo* a, const ClassInfo* b)
{
    return a->GetClassName() < b->GetClassName();
}

} // namespace Zobrel
