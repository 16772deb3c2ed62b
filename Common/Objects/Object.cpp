#include "Common/Objects/Object.h"

#include "Common/Core/Fatal.h"
#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/CollectionInfo.h"
#include "Common/Objects/IArchive.h"
#include "Common/Objects/OArchive.h"
#include "Common/Objects/PropertyInfo.h"

#include <memory>
#include <vector>

namespace Zobrel {

namespace {

    int NextObjectId = 1;

    // A tag "Class/Runtime/..." names the class and the runtime class; further
    // pieces mean nothing. Returns false when the tag holds no "/".
    bool SplitTag(const std::string& tag, std::string& className, std::string& runtimeClass)
    {
        const size_t slash = tag.find('/');
        if (slash == std::string::npos) {
            className = tag;
            return false;
        }
        const size_t end = tag.find('/', slash + 1);
        className = tag.substr(0, slash);
        runtimeClass = tag.substr(slash + 1, end == std::string::npos ? std::string::npos : end - slash - 1);
        return true;
    }

} // namespace

Object::Object()
    : objectId(NextObjectId++)
{
}

Object::~Object()
{
    objectId = 0;
    delete runtimeClass;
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
    std::unique_ptr<Object> defaults(classInfo->IsAbstract() ? nullptr : classInfo->CreateInstance());
    for (size_t i = 0; i < layout.properties.size(); ++i) {
        const PropertyInfo* property = layout.properties[i];
        if (property->IsReadOnly() || property->IsObsolete())
            continue;
        if (defaults && property->IsEqual(defaults.get(), this))
            continue;
        archive.BeginField(property->GetName());
        property->Write(this, archive);
        archive.EndField();
    }
    defaults.reset();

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
    std::string className;
    std::string runtimeName;
    if (SplitTag(archive.BeginStructure(), className, runtimeName))
        SetRuntimeClass(runtimeName);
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

    size_t cursor = 0;
    while (!archive.AtStructureEnd()) {
        ReadField(archive.ReadFieldName(), cursor, archive);
        archive.EndField();
    }
}

void Object::ReadField(const std::string& name, size_t& cursor, IArchive& archive)
{
    // The layout is asked afresh for every field: reading a value may run
    // code that changes a class's members.
    const ClassInfo::ArchiveLayout::Field* field = classInfo->GetArchiveLayout().FindField(name, cursor);
    if (!field)
        PanicErrorString(__FILE__, __LINE__, "Unknown field or collection: " + name + " in " + GetClassName());
    if (field->property)
        field->property->Read(this, archive);
    else
        field->collection->Read(this, archive);
}

Object* ReadObjectFromArchive(IArchive& archive)
{
    std::string className;
    std::string runtimeName;
    SplitTag(archive.PeekStructureTag(), className, runtimeName);
    ClassInfo* info = ClassRegistry::GetInstance().FindClass(className);
    if (!info)
        PanicErrorString(__FILE__, __LINE__, "Unregistered class: " + className);
    std::unique_ptr<Object> object(info->CreateInstance());
    if (!object)
        PanicError(__FILE__, __LINE__, "");
    if (!runtimeName.empty())
        object->SetRuntimeClass(runtimeName);
    object->Read(archive);
    return object.release();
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
