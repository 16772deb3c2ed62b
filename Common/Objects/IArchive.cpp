/*
 * Supplies the parts of IArchive that every format shares. It checks tags and field names and
 * fails fatally when they differ, and its fatal error adds where reading stands. It also builds
 * the in-place text reads on top of the copying reads and reads float tuples as ordinary
 * collections.
 */
#include "Common/Objects/IArchive.h"

#include "Common/Core/Fatal.h"

namespace Zobrel {

void IArchive::ExpectStructure(const std::string& expected)
{
    const std::string tag = BeginStructure();
    if (tag != expected)
        PanicErrorString(__FILE__, __LINE__, "Unexpected structure tag: " + tag);
}

void IArchive::ExpectField(const std::string& expected)
{
    const std::string_view name = ReadFieldNameInPlace();
    if (name != expected)
        PanicErrorString(__FILE__, __LINE__, "Unexpected field name: " + std::string(name));
}

void IArchive::FailHere(const char* file, int line, const std::string& message)
{
    PanicErrorString(file, line, message + "\n File: " + DescribePosition());
}

std::string_view IArchive::PeekStructureTagInPlace()
{
    // The text is kept in a member so that the returned view outlives this call. The next in-place
    // read overwrites it.
    heldText_ = PeekStructureTag();
    return heldText_;
}

std::string_view IArchive::BeginStructureInPlace()
{
    heldText_ = BeginStructure();
    return heldText_;
}

std::string_view IArchive::ReadFieldNameInPlace()
{
    heldText_ = ReadFieldName();
    return heldText_;
}

void IArchive::ReadFloatTuple(float* values, int count)
{
    BeginCollection();
    // Each value is read as its own item, so a missing value fails as any other read would. A
    // value left over fails at EndCollection.
    for (int i = 0; i < count; ++i) {
        BeginItem();
        values[i] = ReadFloat();
        EndItem();
    }
    EndCollection();
}

} // namespace Zobrel
