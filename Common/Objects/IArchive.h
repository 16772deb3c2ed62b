#pragma once

#include <cstdint>
#include <string>

namespace Zobrel {

struct Vector2;
struct Vector3;
struct RandomPair;

// Reads archived objects: structures (a tagged object), fields (a named value
// inside a structure), collections (an ordered list of values) and items (one
// element of a collection), with typed leaf values. The caller knows what
// comes next; the archive only knows how it is spelled. Malformed input is
// fatal.
class IArchive {
public:
    virtual ~IArchive() = default;

    virtual std::string PeekStructureTag() = 0;
    virtual std::string PeekFieldName() = 0;
    // Returns the tag.
    virtual std::string BeginStructure() = 0;
    virtual void EndStructure() = 0;
    virtual void BeginCollection() = 0;
    virtual void EndCollection() = 0;
    virtual void BeginItem() = 0;
    virtual void EndItem() = 0;
    virtual bool AtStructureEnd() = 0;
    virtual bool AtCollectionEnd() = 0;
    virtual std::string ReadFieldName() = 0;
    virtual void EndField() = 0;
    virtual float ReadFloat() = 0;
    virtual int32_t ReadInt() = 0;
    virtual uint32_t ReadUInt() = 0;
    // A value written in hexadecimal (colours).
    virtual uint32_t ReadHex() = 0;
    virtual bool ReadBool() = 0;
    virtual std::string ReadString() = 0;
    // A file path, or a name for messages.
    virtual std::string GetSourceName() = 0;

    // BeginStructure, and the tag must be `expected`.
    void ExpectStructure(const std::string& expected);
    // ReadFieldName, and the name must be `expected`.
    void ExpectField(const std::string& expected);

    // Tuples: a collection of exactly that many float items.
    void ReadVector2(Vector2& out);
    void ReadVector3(Vector3& out);
    void ReadRandomPair(RandomPair& out);

private:
    void ReadFloatTuple(float* values, int count);
};

} // namespace Zobrel
