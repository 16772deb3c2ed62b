#pragma once

namespace Zobrel {

// Registers the classes of the actor library, so that archives and scripts
// find them by name. Part of the program's start-up registration.
void RegisterActorClasses();

} // namespace Zobrel
