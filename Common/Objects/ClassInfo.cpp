#include "Common/Objects/ClassInfo.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/CollectionInfo.h"
#include "Common/Objects/PropertyInfo.h"
#include "Common/Objects/RecordScriptValues.h"

namespace Zobrel {

namespace {

    template <class Descriptor, class Key>
    Descriptor* FindInChain(const ClassInfo* info, const std::string& name, bool searchBases, Key&& listOf)
    {
        for (; info; info = searchBases ? info->GetBaseClassInfo() : nullptr) {
            for (Descriptor* descriptor : listOf(info)) {
                if (descriptor && descriptor->GetName() == name)
                    return descriptor;
            }
        }
        return nullptr;
    }

    // A loop, not a recursion: scripts may derive classes from classes as
    // deep as they like.
    template <class Descriptor, class Key>
    void GatherChain(const ClassInfo* info, std::vector<Descriptor*>& out, bool withBases, Key&& listOf)
    {
        out.clear();
        std::vector<const ClassInfo*> chain;
        for (; info; info = withBases ? info->GetBaseClassInfo() : nullptr)
            chain.push_back(info);
        for (auto level = chain.rbegin(); level != chain.rend(); ++level)
            out.insert(out.end(), listOf(*level).begin(), listOf(*level).end());
    }

    template <class Descriptor>
    void DeleteAll(std::vector<Descriptor*>& descriptors)
    {
        // A record may be in use: it goes when its operation ends.
        for (Descriptor* descriptor : descriptors)
            DeleteWhenIdle(descriptor);
        descriptors.clear();
    }

    std::string DescribeClassAsOwner(const void*) { return "a class"; }

    // A class frees its records with itself; nothing takes one from it.
    void KeepRecord(void*, void*)
    {
        PanicError(__FILE__, __LINE__, "A class's record cannot leave its class");
    }

    const OwnerType RECORD_OWNER { OwnerKind::RECORD, &DescribeClassAsOwner, &KeepRecord };

    // A record registered into a class is that class's: into a second one,
    // it would be freed twice.
    template <class Record>
    void TakeRecord(ClassInfo* owner, Record* record)
    {
        record->GetOwnerRecord().Take(RECORD_OWNER, owner, record, ("The record '" + record->GetName() + "'").c_str());
    }

} // namespace

ClassInfo::ClassInfo(const std::string& name, ClassInfo* base, Factory factory,
    RegistrationFunction registerProperties, bool abstract)
    : abstract(abstract)
    , className(name)
    , baseClassInfo(base)
    , factory(factory)
{
    ++membersGeneration;
    ClassRegistry::GetInstance().RegisterClass(this);
    if (registerProperties)
        registerProperties();
}

namespace {

    // Frees a class whose last holder let go. A class lets go of its base
    // in its destructor, which may free the base in turn: the classes freed
    // meanwhile wait here and are freed one after another, so that a chain
    // of derived classes of any length goes without a recursion.
    void FreeUnheldClass(ClassInfo* info)
    {
        // Never destroyed: objects that outlive static destruction let go of
        // their classes at exit.
        static auto& waiting = *new std::vector<ClassInfo*>;
        static bool freeing = false;
        waiting.push_back(info);
        if (freeing)
            return;
        freeing = true;
        while (!waiting.empty()) {
            ClassInfo* next = waiting.back();
            waiting.pop_back();
            delete next;
        }
        freeing = false;
    }

} // namespace

void HeldClass::Set(ClassInfo* newInfo)
{
    const bool holdNew = newInfo && newInfo->MayGoWhileHad();
    if (holdNew)
        newInfo->GetBusyMark().Take();
    ClassInfo* old = info;
    const bool heldOld = held;
    info = newInfo;
    held = holdNew;
    if (heldOld && old->GetBusyMark().Drop())
        FreeUnheldClass(old);
}

namespace BusyHoldDetail {

    // Deleted, a class is gone by name at once.
    void Withdraw(ClassInfo* info) { info->Withdraw(); }

} // namespace BusyHoldDetail

ClassInfo::~ClassInfo()
{
    RecordScriptValues::Forget(this);
    Withdraw();
    DeleteAll(properties);
    DeleteAll(obsoleteProperties);
    DeleteAll(collections);
}

void ClassInfo::Withdraw() const
{
    ++membersGeneration;
    ClassRegistry::GetInstance().UnregisterClass(const_cast<ClassInfo*>(this));
}

Object* ClassInfo::CreateInstance()
{
    return factory ? factory() : nullptr;
}

bool ClassInfo::IsKindOf(const ClassInfo* other) const
{
    for (const ClassInfo* info = this; info; info = info->baseClassInfo) {
        if (info == other)
            return true;
    }
    return false;
}

void ClassInfo::RegisterProperty(PropertyInfo* info)
{
    // The record may be the last to hold a deleted class: letting go of it
    // must not free the class while it takes the record.
    const BusyHold<ClassInfo> busy(this);
    TakeRecord(this, info);
    (info->IsObsolete() ? obsoleteProperties : properties).push_back(info);
    info->OnTakenBy(this);
    ++membersGeneration;
}

void ClassInfo::RegisterCollection(CollectionInfo* info)
{
    TakeRecord(this, info);
    collections.push_back(info);
    ++membersGeneration;
}

PropertyInfo* ClassInfo::FindProperty(const std::string& name, bool searchBases) const
{
    return FindInChain<PropertyInfo>(this, name, searchBases, [](const ClassInfo* info) -> auto& { return info->properties; });
}

PropertyInfo* ClassInfo::FindObsoleteProperty(const std::string& name, bool searchBases) const
{
    return FindInChain<PropertyInfo>(
        this, name, searchBases, [](const ClassInfo* info) -> auto& { return info->obsoleteProperties; });
}

CollectionInfo* ClassInfo::FindCollection(const std::string& name, bool searchBases) const
{
    return FindInChain<CollectionInfo>(
        this, name, searchBases, [](const ClassInfo* info) -> auto& { return info->collections; });
}

PropertyInfo* ClassInfo::GetProperty(const std::string& name, bool searchBases) const
{
    PropertyInfo* info = FindProperty(name, searchBases);
    if (!info)
        PanicErrorString(__FILE__, __LINE__, "Unknown property '" + name + "' in " + className);
    return info;
}

PropertyInfo* ClassInfo::GetObsoleteProperty(const std::string& name, bool searchBases) const
{
    PropertyInfo* info = FindObsoleteProperty(name, searchBases);
    if (!info)
        PanicErrorString(__FILE__, __LINE__, "Unknown property '" + name + "' in " + className);
    return info;
}

CollectionInfo* ClassInfo::GetCollection(const std::string& name, bool searchBases) const
{
    CollectionInfo* info = FindCollection(name, searchBases);
    if (!info)
        PanicErrorString(__FILE__, __LINE__, "Unknown collection '" + name + "' in " + className);
    return info;
}

void ClassInfo::GetProperties(std::vector<PropertyInfo*>& out, bool withBases) const
{
    GatherChain(this, out, withBases, [](const ClassInfo* info) -> auto& { return info->properties; });
}

void ClassInfo::GetObsoleteProperties(std::vector<PropertyInfo*>& out, bool withBases) const
{
    GatherChain(this, out, withBases, [](const ClassInfo* info) -> auto& { return info->obsoleteProperties; });
}

void ClassInfo::GetCollections(std::vector<CollectionInfo*>& out, bool withBases) const
{
    GatherChain(this, out, withBases, [](const ClassInfo* info) -> auto& { return info->collections; });
}

const ClassInfo::ArchiveLayout& ClassInfo::GatherArchiveLayout() const
{
    ArchiveLayout layout;
    GetProperties(layout.properties, true);
    GetCollections(layout.collections, true);
    std::vector<PropertyInfo*> obsolete;
    GetObsoleteProperties(obsolete, true);

    auto add = [&layout](std::string_view name, ArchiveLayout::Field field, bool written) {
        const bool first = layout.fields.try_emplace(name, field).second;
        if (written)
            layout.writingOrder.push_back(ArchiveLayout::Entry { name, field, first });
    };
    for (PropertyInfo* property : layout.properties)
        add(property->GetName(), ArchiveLayout::Field { property, nullptr }, true);
    for (CollectionInfo* collection : layout.collections)
        add(collection->GetName(), ArchiveLayout::Field { nullptr, collection }, true);
    for (PropertyInfo* property : obsolete)
        add(property->GetName(), ArchiveLayout::Field { property, nullptr }, false);

    archiveLayout = std::move(layout);
    archiveLayoutGeneration = membersGeneration;
    return archiveLayout;
}

const ClassInfo::ArchiveLayout::Field* ClassInfo::ArchiveLayout::SearchField(std::string_view name, size_t& cursor) const
{
    for (size_t i = cursor; i < writingOrder.size(); ++i) {
        const Entry& entry = writingOrder[i];
        if (SameName(entry.name, name) && entry.firstOfName) {
            cursor = i + 1;
            return &entry.field;
        }
    }
    const auto found = fields.find(name);
    return found == fields.end() ? nullptr : &found->second;
}

void ClassInfo::SetMetadata(std::string text)
{
    ReplaceAll(text, "$CLASS_NAME$", className);
    metadata = std::move(text);
}

} // namespace Zobrel
