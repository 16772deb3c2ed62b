#pragma once

namespace Zobrel {

// A character above U+FFFF is a lead surrogate followed by a trail one.
constexpr bool IsLeadSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsTrailSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace Zobrel
