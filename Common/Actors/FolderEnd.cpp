/*
 * The closing folder marker has no properties and no behaviour of its own.
 */
#include "Common/Actors/FolderEnd.h"

namespace Zobrel {

FolderEnd::FolderEnd() = default;

FolderEnd::~FolderEnd() = default;

} // namespace Zobrel
