#include "Common/Objects/IArchive.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/RandomPair.h"
#include "Common/Core/Vector2.h"
#include "Common/Core/Vector3.h"

namespace Zobrel {

void IArchive::ExpectStructure(const std::string& expected)
{
    const std::string tag = BeginStructure();
    if (tag != expected)
        PanicErrorString(__FILE__, __LINE__, "Unexpected structure tag: " + tag);
}

void IArchive::ExpectField(const std::string& expected)
{
    const std::string name = ReadFieldName();
    if (name != expected)
        PanicErrorString(__FILE__, __LINE__, "Unexpected field name: " + name);
}

// Exactly `count` items; the collection must end after them.
void IArchive::ReadFloatTuple(float* values, int count)
{
    BeginCollection();
    for (int i = 0; i < count; ++i) {
        BeginItem();
        values[i] = ReadFloat();
        EndItem();
    }
    EndCollection();
}

void IArchive::ReadVector2(Vector2& out)
{
    float values[2];
    ReadFloatTuple(values, 2);
    out = Vector2(values[0], values[1]);
}

void IArchive::ReadVector3(Vector3& out)
{
    float values[3];
    ReadFloatTuple(values, 3);
    out = Vector3(values[0], values[1], values[2]);
}

void IArchive::ReadRandomPair(RandomPair& out)
{
    float values[2];
    ReadFloatTuple(values, 2);
    out = RandomPair { values[0], values[1] };
}

} // namespace Zobrel
