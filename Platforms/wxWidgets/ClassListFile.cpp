/*
 * Joins the registry's class names with newlines, drops the final newline, and writes the text in
 * binary mode, so no line ends are translated.
 */
#include "Platforms/wxWidgets/ClassListFile.h"

#include "Common/Core/Fatal.h"
#include "Common/Objects/ClassInfo.h"
#include "Common/Objects/ClassRegistry.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Zobrel::wxWidgets {

void WriteClassListFile()
{
    std::vector<ClassInfo*> classes;
    ClassRegistry::GetInstance().GetClassList(classes);
    std::string text;
    for (const ClassInfo* info : classes)
        text += info->GetClassName() + "\n";
    if (!text.empty())
        text.pop_back();

    std::FILE* file = std::fopen("classes.txt", "wb");
    if (!file)
        PanicError(__FILE__, __LINE__, "Failed to open \"classes.txt\" for writing");
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close result is checked as well, because buffered bytes are only flushed there.
    if (std::fclose(file) != 0 || !written)
        PanicError(__FILE__, __LINE__, "Failed to write \"classes.txt\"");
}

} // namespace Zobrel::wxWidgets
