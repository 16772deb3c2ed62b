#include "Common/Objects/Object.h"

#include "Common/Core/Fatal.h"
#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/CollectionInfo.h"
#include "Common/Objects/IBinaryArchive.h"
#include "Common/Objects/LiveObjects.h"
#include "Common/Objects/OArchive.h"
#include "Common/Objects/PropertyInfo.h"

#include <string_view>
#include <typeinfo>
#include <vector>

namespace Zobrel {

namespace {

    int NextObjectId = 1;

    // The classes that held objects left, each held for its object until the
    // object's last hold ends. Few and short-lived: an object leaves its
    // class while an operation holds it only when a script moves it.
    struct KeptClass {
        const Object* object;
        std::unique_ptr<HeldClass> info;
    };
    std::vector<KeptClass>& KeptClasses()
    {
        // Never destroyed: objects outlive static destruction.
        static auto* kept = new std::vector<KeptClass>;
        return *kept;
    }

    // A tag "Class/Runtime/..." names the class and the runtime class; further
    // pieces mean nothing. Returns false when the tag holds no "/".
    bool SplitTag(std::string_view tag, std::string_view& className, std::string_view& runtimeClass)
    {
        const size_t slash = tag.find('/');
        if (slash == std::string_view::npos) {
            className = tag;
            return false;
        }
        const size_t end = tag.find('/', slash + 1);
        className = tag.substr(0, slash);
        runtimeClass = tag.substr(slash + 1, end == std::string_view::npos ? std::string_view::npos : end - slash - 1);
        return true;
    }

    void ReadValueOf(const PropertyInfo& property, Object* object, IArchive& archive)
    {
        property.Read(object, archive);
    }

    void ReadValueOf(const PropertyInfo& property, Object* object, IBinaryArchive& archive)
    {
        property.ReadBinary(object, archive);
    }

    template <class Archive>
    void ReadField(Object& object, std::string_view name, size_t& cursor, Archive& archive)
    {
        // The layout is asked afresh for every field: reading a value may run
        // code that changes a class's members.
        const ClassInfo::ArchiveLayout::Field* field = object.classInfo->GetArchiveLayout().FindField(name, cursor);
        if (!field) {
            // The name is the archive's until its next call.
            archive.FailHere(
                __FILE__, __LINE__, "Unknown field or collection: " + std::string(name) + " in " + object.GetClassName());
        }
        if (field->property)
            ReadValueOf(*field->property, &object, archive);
        else
            field->collection->Read(&object, archive);
    }

    template <class Archive>
    void ReadFieldsUntilEnd(Object& object, Archive& archive)
    {
        size_t cursor = 0;
        while (!archive.AtStructureEnd()) {
            ReadField(object, archive.ReadFieldNameInPlace(), cursor, archive);
            archive.EndField();
        }
    }

} // namespace

Object::Object()
    : objectId(NextObjectId++)
{
    LiveObjects::Record(this, objectId);
}

Object::~Object()
{
    BusyHoldDetail::DropKeptClasses(this);
    LiveObjects::Erase(this);
    objectId = 0;
    delete runtimeClass;
}

void Object::OverrideClassInfo(ClassInfo* info)
{
    ClassInfo* left = classInfo;
    if (busyMark.IsBusy() && left && left != info && left->MayGoWhileHad()) {
        KeptClasses().push_back(KeptClass { this, std::make_unique<HeldClass>(left) });
        busyMark.MarkKeepsClasses();
    }
    classInfo = info;
}

void BusyHoldDetail::DropKeptClasses(const Object* object)
{
    BusyMark& mark = object->GetBusyMark();
    if (!mark.KeepsClasses())
        return;
    mark.ClearKeepsClasses();
    // Letting go may free a class, and with it records: out of the list first.
    std::vector<KeptClass> released;
    std::erase_if(KeptClasses(), [&](KeptClass& kept) {
        if (kept.object != object)
            return false;
        released.push_back(std::move(kept));
        return true;
    });
}

bool Object::IsKindOf(const std::string& name) const
{
    const ClassInfo* info = ClassRegistry::GetInstance().FindClass(name);
    return info && classInfo->IsKindOf(info);
}

std::string Object::GetRuntimeClass() const
{
    return runtimeClass ? *runtimeClass : std::string();
}

void Object::SetRuntimeClass(std::string name)
{
    SetOptionalString(runtimeClass, name);
}

void Object::Write(OArchive& archive) const
{
    // Writing runs script code (properties, the defaults' CreateInstance).
    const BusyHold busy(this);
    const std::string& className = GetClassName();
    archive.BeginStructure(runtimeClass ? className + "/" + *runtimeClass : className);
    WriteFields(archive);
    archive.EndStructure();
}

void Object::WriteFields(OArchive& archive) const
{
    const ClassInfo::ArchiveLayout& layout = classInfo->GetArchiveLayout();

    // A property is written only where it differs from what a fresh instance
    // holds, since a reader starts from a fresh instance.
    const BusyHold<ClassInfo> busyClass(classInfo);
    // A script class makes it, and its script may hand it on meanwhile.
    EngineOwned<Object> defaults(classInfo->IsAbstract() ? nullptr : classInfo->CreateInstance());
    for (size_t i = 0; i < layout.properties.size(); ++i) {
        const PropertyInfo* property = layout.properties[i];
        if (property->IsReadOnly() || property->IsObsolete())
            continue;
        if (defaults && property->IsEqual(defaults.Get(), this))
            continue;
        archive.BeginField(property->GetName());
        property->Write(this, archive);
        archive.EndField();
    }
    defaults.Free();

    for (size_t i = 0; i < layout.collections.size(); ++i) {
        const CollectionInfo* collection = layout.collections[i];
        if (collection->IsEmpty(this))
            continue;
        archive.BeginField(collection->GetName());
        collection->Write(this, archive);
        archive.EndField();
    }
}

void Object::Read(IArchive& archive)
{
    // Reading runs script code (properties, the items' CreateInstance).
    const BusyHold busy(this);
    std::string_view className;
    std::string_view runtimeName;
    if (SplitTag(archive.BeginStructureInPlace(), className, runtimeName))
        SetRuntimeClass(std::string(runtimeName));
    if (className != GetClassName())
        PanicError(__FILE__, __LINE__, "Class name mismatch");
    ReadFields(archive);
    archive.EndStructure();
}

void Object::ReadFields(IArchive& archive)
{
    // A collection the archive does not mention ends up empty.
    const ClassInfo::ArchiveLayout& layout = classInfo->GetArchiveLayout();
    for (size_t i = 0; i < layout.collections.size(); ++i)
        layout.collections[i]->Clear(this);

    // Binary archives are read without a virtual call per field and value;
    // their class is final, so the exact type test is all it takes.
    if (typeid(archive) == typeid(IBinaryArchive))
        ReadFieldsUntilEnd(*this, static_cast<IBinaryArchive&>(archive));
    else
        ReadFieldsUntilEnd(*this, archive);
}

Object* ReadObjectFromArchive(IArchive& archive)
{
    std::string_view className;
    std::string_view runtimeName;
    SplitTag(archive.PeekStructureTagInPlace(), className, runtimeName);
    ClassInfo* info = ClassRegistry::GetInstance().FindClass(className);
    if (!info)
        PanicErrorString(__FILE__, __LINE__, "Unregistered class: " + std::string(className));
    EngineOwned<Object> object(info->CreateInstance());
    if (!object.Get())
        PanicErrorString(__FILE__, __LINE__, "Class cannot be instantiated: " + std::string(className));
    if (!runtimeName.empty())
        object.Get()->SetRuntimeClass(std::string(runtimeName));
    object.Get()->Read(archive);
    if (!object.Get())
        PanicErrorString(__FILE__, __LINE__, "Object taken while it was read: " + std::string(className));
    return object.Release();
}

void SetOptionalString(std::string*& holder, const std::string& value)
{
    if (value.empty()) {
        delete holder;
        holder = nullptr;
    } else if (holder) {
        *holder = value;
    } else {
        holder = new std::string(value);
    }
}

} // namespace Zobrel
