#pragma once

#include <string>
#include <string_view>

namespace Zobrel {

// Game content names its files as authored on Windows, which compares file
// names without regard to letter case one UTF-16 unit at a time, by the
// simple upper case of each: "ärger.png" finds "Ärger.png". Names are UTF-8
// here; letters outside the Basic Multilingual Plane and bytes that are no
// UTF-8 compare as they are.

// `name` with every letter in its simple upper case.
std::string FoldNameCase(std::string_view name);
// Whether the two names fold alike; ASCII names are compared in place.
bool NamesEqualIgnoringCase(std::string_view a, std::string_view b);
bool IsAsciiText(std::string_view text);

} // namespace Zobrel
