#pragma once

#include "Common/Core/Color.h"
#include "Common/Core/EaseParameters.h"
#include "Common/Core/RandomPair.h"
#include "Common/Core/Vector2.h"
#include "Common/Objects/IArchive.h"
#include "Common/Objects/OArchive.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace Zobrel {

// The one definition of how a property value of each type is archived and
// compared: ReadValue fills a value from an archive, WriteValue writes it and
// ValuesEqual is the comparison that decides whether the object writer leaves
// a property out as equal to the default. Property descriptors and key
// sequences use these forms. A value type of another subsystem brings its own
// three overloads, which are found through the archive argument.

inline void ReadValue(IArchive& archive, float& value) { value = archive.ReadFloat(); }
inline void ReadValue(IArchive& archive, int32_t& value) { value = archive.ReadInt(); }
inline void ReadValue(IArchive& archive, uint32_t& value) { value = archive.ReadUInt(); }
inline void ReadValue(IArchive& archive, bool& value) { value = archive.ReadBool(); }
// A 16-bit character code travels as an int; only its low 16 bits count.
inline void ReadValue(IArchive& archive, char16_t& value) { value = static_cast<char16_t>(archive.ReadInt()); }
inline void ReadValue(IArchive& archive, std::string& value) { value = archive.ReadString(); }

// A colour travels as its packed word, which text writes in hexadecimal.
inline void ReadValue(IArchive& archive, Color& value) { value = Color(archive.ReadHex()); }
inline void ReadValue(IArchive& archive, Vector2& value) { archive.ReadVector2(value); }
inline void ReadValue(IArchive& archive, RandomPair& value) { archive.ReadRandomPair(value); }
// Only the three settings, in the three-float tuple form.
inline void ReadValue(IArchive& archive, EaseParameters& value)
{
    Vector3 settings;
    archive.ReadVector3(settings);
    value = EaseParameters { settings.x, settings.y, settings.z };
}

inline void WriteValue(OArchive& archive, float value) { archive.WriteFloat(value); }
inline void WriteValue(OArchive& archive, int32_t value) { archive.WriteInt(value); }
inline void WriteValue(OArchive& archive, uint32_t value) { archive.WriteUInt(value); }
inline void WriteValue(OArchive& archive, bool value) { archive.WriteBool(value); }
inline void WriteValue(OArchive& archive, char16_t value) { archive.WriteInt(value); }
inline void WriteValue(OArchive& archive, const std::string& value) { archive.WriteString(value); }
inline void WriteValue(OArchive& archive, const Color& value) { archive.WriteHex(value.value); }
inline void WriteValue(OArchive& archive, const Vector2& value) { archive.WriteVector2(value); }
inline void WriteValue(OArchive& archive, const RandomPair& value) { archive.WriteRandomPair(value); }
void WriteValue(OArchive& archive, const EaseParameters& value);

// Enumerations travel as the integer of their enumerator, without a range
// test; they should have a fixed underlying type so that every integer read
// is a valid value.
template <class E>
    requires std::is_enum_v<E>
void ReadValue(IArchive& archive, E& value)
{
    value = static_cast<E>(archive.ReadInt());
}

template <class E>
    requires std::is_enum_v<E>
void WriteValue(OArchive& archive, E value)
{
    archive.WriteInt(static_cast<int32_t>(value));
}

// Exact unless a type says otherwise: a float NaN equals nothing, +0 equals -0.
template <class T>
bool ValuesEqual(const T& a, const T& b)
{
    return a == b;
}

// Positions closer than 0.001 in each component count as equal, so that
// rounding noise does not make the writer store a default position. The
// difference is taken in double precision; NaN is never equal.
bool ValuesEqual(const Vector2& a, const Vector2& b);

} // namespace Zobrel
