#pragma once

namespace Zobrel {

// Registers the animator classes and AnimableObject, so that archives and
// scripts find them by name. Part of the program's start-up registration.
void RegisterAnimationClasses();

} // namespace Zobrel
