#pragma once

#include "Common/Core/RandomPair.h"
#include "Common/Core/Vector2.h"
#include "Common/Core/Vector3.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Zobrel {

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
    // Where reading stands, for messages: the source name, and the line
    // where a format has lines.
    virtual std::string DescribePosition() { return GetSourceName(); }
    // Fatal: `message` and where reading stands, so that an author finds the
    // mistake in the file.
    [[noreturn]] void FailHere(const char* file, int line, const std::string& message);

    // PeekStructureTag, BeginStructure and ReadFieldName for readers that
    // only look at the text: it stays valid until the next call on the
    // archive. A format that holds its names in memory hands them out without
    // a copy, which spares the object reader a string for every field.
    virtual std::string_view PeekStructureTagInPlace();
    virtual std::string_view BeginStructureInPlace();
    virtual std::string_view ReadFieldNameInPlace();

    // BeginStructure, and the tag must be `expected`.
    void ExpectStructure(const std::string& expected);
    // ReadFieldName, and the name must be `expected`.
    void ExpectField(const std::string& expected);

    // Tuples: a collection of exactly that many float items. Inline, so that
    // a reader that knows the archive's class reads them without a call.
    void ReadVector2(Vector2& out)
    {
        float values[2];
        ReadFloatTuple(values, 2);
        out = Vector2(values[0], values[1]);
    }
    void ReadVector3(Vector3& out)
    {
        float values[3];
        ReadFloatTuple(values, 3);
        out = Vector3(values[0], values[1], values[2]);
    }
    void ReadRandomPair(RandomPair& out)
    {
        float values[2];
        ReadFloatTuple(values, 2);
        out = RandomPair { values[0], values[1] };
    }

protected:
    // Exactly `count` float items; the collection must end after them. A
    // format may read them in one go, with the checks of the separate calls.
    virtual void ReadFloatTuple(float* values, int count);

private:
    // What the in-place reads of a format without a fast form point into.
    std::string heldText_;
};

} // namespace Zobrel
