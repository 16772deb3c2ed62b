#include "Common/Objects/IArchive.h"

#include "Common/Core/Fatal.h"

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

} // namespace Zobrel
