/*
 * Gives every writer a depth limit on nesting. It writes vectors and random pairs as single-line
 * float collections through the writer's own virtual calls, so each format spells them like any
 * other collection.
 */
#include "Common/Objects/OArchive.h"

#include "Common/Core/RandomPair.h"
#include "Common/Core/StackHeadroom.h"
#include "Common/Objects/ArchiveNesting.h"
#include "Common/Core/Vector2.h"
#include "Common/Core/Vector3.h"

namespace Zobrel {

void OArchive::EnterNesting()
{
    // Checks stack space before every level of a recursive write. It then refuses any depth that
    // the readers would reject.
    StackHeadroom::Check("writing an object");
    if (depth_ == ArchiveNesting::MAX_DEPTH)
        throw ArchiveTooDeep();
    ++depth_;
}

void OArchive::WriteFloatTuple(const float* values, int count)
{
    BeginCollection(false);
    for (int i = 0; i < count; ++i) {
        BeginItem();
        WriteFloat(values[i]);
        EndItem();
    }
    EndCollection();
}

void OArchive::WriteVector2(const Vector2& value)
{
    const float values[] = { value.x, value.y };
    WriteFloatTuple(values, 2);
}

void OArchive::WriteVector3(const Vector3& value)
{
    const float values[] = { value.x, value.y, value.z };
    WriteFloatTuple(values, 3);
}

void OArchive::WriteRandomPair(const RandomPair& value)
{
    const float values[] = { value.median, value.variation };
    WriteFloatTuple(values, 2);
}

} // namespace Zobrel
