/*
 * Demangles a type_info name through the C++ ABI demangler, falling back to the raw name on
 * failure. It then drops the enum, class and struct keywords.
 */
#include "Common/Core/Strings.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Zobrel {

std::string GetTypeName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
    ReplaceAll(name, "enum ", "");
    ReplaceAll(name, "class ", "");
    ReplaceAll(name, "struct ", "");
    // Closes template brackets, so "A<B<C> >" becomes "A<B<C>>".
    ReplaceAll(name, "> ", ">");
    return name;
}

} // namespace Zobrel
