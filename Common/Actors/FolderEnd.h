#pragma once

#include "Common/Scene/Actor.h"

namespace Zobrel {

// Closes the folder a FolderBegin opened; nothing pairs them while playing.
class FolderEnd : public RTTIClass<FolderEnd, Actor> {
public:
    FolderEnd();
    ~FolderEnd() override;
};

template <>
inline constexpr const char* RegisteredClassName<FolderEnd> = "Zobrel::FolderEnd";

} // namespace Zobrel
