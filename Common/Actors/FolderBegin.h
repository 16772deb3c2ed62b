#pragma once

#include "Common/Scene/Actor.h"

namespace Zobrel {

// Opens a folder of the siblings that follow, up to a FolderEnd, for
// authoring tools. The player only keeps it so that scenes load and save
// whole.
class FolderBegin : public RTTIClass<FolderBegin, Actor> {
public:
    FolderBegin();
    ~FolderBegin() override;

    static void RegisterProperties();

    bool GetExpanded() const { return expanded; }
    void SetExpanded(bool value) { expanded = value; }

private:
    bool expanded = true;
};

template <>
inline constexpr const char* RegisteredClassName<FolderBegin> = "Zobrel::FolderBegin";

} // namespace Zobrel
