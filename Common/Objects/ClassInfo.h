#pragma once

#include "Common/Objects/BusyHold.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Zobrel {

class ClassInfo;
class CollectionInfo;
class Object;
class PropertyInfo;

// A class that something has for as long as it has it: it holds the class
// busy, so that deleting the class frees it only when the last holder lets
// go. Reads as the plain pointer; assigning holds the new class and lets the
// old one go.
class HeldClass {
public:
    HeldClass() = default;
    explicit HeldClass(ClassInfo* info) { Set(info); }
    ~HeldClass() { Set(nullptr); }
    HeldClass(const HeldClass&) = delete;
    HeldClass& operator=(const HeldClass&) = delete;
    HeldClass& operator=(ClassInfo* info)
    {
        Set(info);
        return *this;
    }

    operator ClassInfo*() const { return info; }
    ClassInfo* operator->() const { return info; }
    ClassInfo* Get() const { return info; }

private:
    // Out of line: letting go may free the class.
    void Set(ClassInfo* newInfo);

    ClassInfo* info = nullptr;
    // Whether the class is held (ClassInfo::MayGoWhileHad): an engine class
    // is never touched on letting go, since objects that outlive it at exit
    // let go of it after it was destroyed.
    bool held = false;
};

// The run-time description of one reflected class: its registered name, its
// base class, its factory, and the property and collection descriptors it
// registered itself (those of its bases are reached through the base link).
// It owns its descriptors. Constructing one enters it into the class
// registry; destroying it takes it out.
//
// A class a script made may be deleted while something still has it: its
// objects (their class, an override), the classes derived from it and the
// property records made for it each hold it busy (HeldClass). Deleting it
// (DeleteWhenIdle) takes its name out of the registry at once and frees it,
// with its descriptors, when the last of them lets go.
class ClassInfo {
public:
    using Factory = Object* (*)();
    using RegistrationFunction = void (*)();

    // What the object reader and writer walk: the descriptors with those of
    // the bases, and every field name with the descriptor that reads it
    // (properties first, then collections, then obsolete properties; the
    // first registered of a name).
    struct ArchiveLayout {
        struct Field {
            PropertyInfo* property = nullptr;
            CollectionInfo* collection = nullptr;
        };
        // The descriptor reading the field `name`, or null. Fields mostly come
        // in the order the writer writes them, so the search starts at
        // `cursor`, just after the previous field found, and the entry there
        // is tried before any call is made.
        const Field* FindField(std::string_view name, size_t& cursor) const
        {
            if (cursor < writingOrder.size()) {
                const Entry& next = writingOrder[cursor];
                if (next.firstOfName && SameName(next.name, name)) {
                    ++cursor;
                    return &next.field;
                }
            }
            return SearchField(name, cursor);
        }

        std::vector<PropertyInfo*> properties;
        std::vector<CollectionInfo*> collections;
        std::unordered_map<std::string_view, Field> fields;

        struct Entry {
            std::string_view name;
            Field field;
            bool firstOfName; // the one lookups by name find
        };
        // Properties, then collections, in writing order.
        std::vector<Entry> writingOrder;

    private:
        const Field* SearchField(std::string_view name, size_t& cursor) const;
        static bool SameName(std::string_view a, std::string_view b);
        template <class Word>
        static bool SameWord(const char* a, const char* b)
        {
            Word x;
            Word y;
            std::memcpy(&x, a, sizeof x);
            std::memcpy(&y, b, sizeof y);
            return x == y;
        }
    };

    // Registers the class, then runs `registerProperties` (when not null),
    // which files the class's descriptors into this description.
    ClassInfo(const std::string& name, ClassInfo* base, Factory factory, RegistrationFunction registerProperties,
        bool abstract);
    virtual ~ClassInfo();
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    // A new default instance, or null when the class has no factory.
    virtual Object* CreateInstance();

    // True for this class and every class it derives from.
    bool IsKindOf(const ClassInfo* other) const;

    // Takes ownership; obsolete properties go to their own list.
    void RegisterProperty(PropertyInfo* info);
    void RegisterCollection(CollectionInfo* info);

    // The first match by exact name, in this class and then (with
    // searchBases) in its bases; null when there is none.
    PropertyInfo* FindProperty(const std::string& name, bool searchBases = true) const;
    PropertyInfo* FindObsoleteProperty(const std::string& name, bool searchBases = true) const;
    CollectionInfo* FindCollection(const std::string& name, bool searchBases = true) const;
    // As the Find operations; absence is fatal.
    PropertyInfo* GetProperty(const std::string& name, bool searchBases = true) const;
    PropertyInfo* GetObsoleteProperty(const std::string& name, bool searchBases = true) const;
    CollectionInfo* GetCollection(const std::string& name, bool searchBases = true) const;

    // The class's own descriptors in registration order, with withBases
    // preceded by those of its bases, the root class's first.
    void GetProperties(std::vector<PropertyInfo*>& out, bool withBases) const;
    void GetObsoleteProperties(std::vector<PropertyInfo*>& out, bool withBases) const;
    void GetCollections(std::vector<CollectionInfo*>& out, bool withBases) const;

    // Gathered on first use and again after any class registers a member.
    const ArchiveLayout& GetArchiveLayout() const
    {
        return archiveLayoutGeneration == membersGeneration ? archiveLayout : GatherArchiveLayout();
    }

    // Stores the editor metadata with every "$CLASS_NAME$" replaced by the
    // class name.
    void SetMetadata(std::string text);

    const std::string& GetClassName() const { return className; }
    ClassInfo* GetBaseClassInfo() const { return baseClassInfo.Get(); }
    bool IsAbstract() const { return abstract; }
    const std::string& GetMetadata() const { return metadata; }
    Factory GetFactory() const { return factory; }
    // Whether an operation, an object, a derived class or a property record
    // holds the class (Common/Objects/BusyHold.h).
    BusyMark& GetBusyMark() const { return busyMark; }

    // Takes the name out of the registry, leaving a later class of the name
    // alone; the class is deleted and waits for its holds.
    void Withdraw() const;
    // A class made at run time (by a script: it has no factory) may be
    // deleted while something has it; the engine's classes live until the
    // process ends.
    bool MayGoWhileHad() const { return factory == nullptr; }

private:
    mutable BusyMark busyMark;
    bool abstract;
    std::string className;
    std::string metadata;
    HeldClass baseClassInfo;
    Factory factory;
    std::vector<PropertyInfo*> properties;
    std::vector<PropertyInfo*> obsoleteProperties;
    std::vector<CollectionInfo*> collections;

    const ArchiveLayout& GatherArchiveLayout() const;

    // Counts the changes of any class's members; a gathered archive layout
    // older than the count is gathered again.
    static inline uint64_t membersGeneration = 1;
    mutable ArchiveLayout archiveLayout;
    mutable uint64_t archiveLayoutGeneration = 0;
};

// Field names are short: comparing them in place, a machine word at a time
// (the last word overlapping the one before), beats a library call and a byte
// loop.
inline bool ClassInfo::ArchiveLayout::SameName(std::string_view a, std::string_view b)
{
    const size_t size = a.size();
    if (size != b.size())
        return false;
    const char* x = a.data();
    const char* y = b.data();
    if (size >= 8) {
        for (size_t i = 0; i + 8 < size; i += 8) {
            if (!SameWord<uint64_t>(x + i, y + i))
                return false;
        }
        return SameWord<uint64_t>(x + size - 8, y + size - 8);
    }
    if (size >= 4)
        return SameWord<uint32_t>(x, y) && SameWord<uint32_t>(x + size - 4, y + size - 4);
    for (size_t i = 0; i < size; ++i) {
        if (x[i] != y[i])
            return false;
    }
    return true;
}

} // namespace Zobrel
