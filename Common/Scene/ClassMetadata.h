#pragma once

#include <initializer_list>
#include <string>

namespace Zobrel {

// The editor metadata text of a class: the head naming the class, then the
// property entries, each on a line of its own, in the layout the editor
// expects.
inline std::string MakeClassMetadata(std::initializer_list<const char*> entries)
{
    std::string text = "'Metadata::Class' {\tName '$CLASS_NAME$'";
    if (entries.size() != 0) {
        text += "\tProperties [";
        for (const char* entry : entries) {
            text += "\t\t";
            text += entry;
        }
        text += "\t]";
    }
    text += "}";
    return text;
}

} // namespace Zobrel
