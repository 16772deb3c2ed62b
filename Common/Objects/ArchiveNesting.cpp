/*
 * Builds the fatal reader error, which names the archive's source, and the writer's exception text
 * for nesting deeper than ArchiveNesting::MAX_DEPTH.
 */
#include "Common/Objects/ArchiveNesting.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"

namespace Zobrel {

void ArchiveNesting::TooDeep() const
{
    PanicErrorString(__FILE__, __LINE__,
        Sprintf("Archive \"%s\" nests structures and collections more than %d deep", sourceName_.c_str(), MAX_DEPTH));
}

ArchiveTooDeep::ArchiveTooDeep()
    : std::runtime_error(Sprintf("the object nests structures and collections more than %d deep", ArchiveNesting::MAX_DEPTH))
{
}

} // namespace Zobrel
