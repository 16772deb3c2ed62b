#pragma once

#include <cstdint>
#include <string>

namespace Zobrel {

struct Vector2;
struct Vector3;
struct RandomPair;

// Writes archived objects in the terms IArchive reads them. Calls nest: every
// Begin has its End, and an item or a field holds exactly one value (a leaf, a
// collection or a structure). Field names are ASCII letters, digits and ".".
class OArchive {
public:
    virtual ~OArchive() = default;

    virtual void BeginStructure(const std::string& tag) = 0;
    virtual void EndStructure() = 0;
    // `multiline` asks for one item per line; false keeps all on one line.
    virtual void BeginCollection(bool multiline) = 0;
    virtual void EndCollection() = 0;
    virtual void BeginItem() = 0;
    virtual void EndItem() = 0;
    virtual void BeginField(const std::string& name) = 0;
    virtual void EndField() = 0;
    virtual void WriteFloat(float value) = 0;
    virtual void WriteInt(int32_t value) = 0;
    virtual void WriteUInt(uint32_t value) = 0;
    virtual void WriteHex(uint32_t value) = 0;
    virtual void WriteBool(bool value) = 0;
    virtual void WriteString(const std::string& value) = 0;

    // Tuples: a single-line collection with one float item per component.
    void WriteVector2(const Vector2& value);
    void WriteVector3(const Vector3& value);
    void WriteRandomPair(const RandomPair& value);

protected:
    // Every structure and collection a writer begins and ends: as deep as
    // the readers take (ArchiveNesting::MAX_DEPTH), and throws
    // ArchiveTooDeep past it.
    void EnterNesting();
    void LeaveNesting() { --depth_; }

private:
    void WriteFloatTuple(const float* values, int count);

    int depth_ = 0;
};

} // namespace Zobrel
