/*
 * Maps each animated value type to one archive write call and one read call. The primary template
 * serves only enumerations, which it sends through a 32-bit integer. Specializations pick the
 * matching OArchive and IArchive primitive for float, int, unsigned, bool, string and Color.
 * TupleKeyValueFormat forwards Vector2 and RandomPair to their two-float methods. Write and Read
 * for each type must stay symmetric, because a value is read back by the call that matches its
 * writer.
 */
#pragma once

#include "Common/Animation/AnimatedValueTypes.h"
#include "Common/Core/Color.h"
#include "Common/Core/RandomPair.h"
#include "Common/Core/Vector2.h"
#include "Common/Objects/IArchive.h"
#include "Common/Objects/OArchive.h"

#include <string>
#include <type_traits>

namespace Zobrel {

// How one key value is spelled in an archive. The enumerations are stored by
// number, never by name, so renaming an enumerator keeps old scenes readable.
template <typename T>
struct KeyValueFormat {
    // Any non-enum type that lacks a specialization stops compilation here.
    static_assert(std::is_enum_v<T>, "every animated value type has an archive form");

    static void Write(OArchive& archive, T value) { archive.WriteInt(static_cast<int32_t>(value)); }
    static T Read(IArchive& archive) { return static_cast<T>(archive.ReadInt()); }
};

template <>
struct KeyValueFormat<float> {
    static void Write(OArchive& archive, float value) { archive.WriteFloat(value); }
    static float Read(IArchive& archive) { return archive.ReadFloat(); }
};

template <>
struct KeyValueFormat<int> {
    static void Write(OArchive& archive, int value) { archive.WriteInt(value); }
    static int Read(IArchive& archive) { return archive.ReadInt(); }
};

template <>
struct KeyValueFormat<unsigned int> {
    static void Write(OArchive& archive, unsigned int value) { archive.WriteUInt(value); }
    static unsigned int Read(IArchive& archive) { return archive.ReadUInt(); }
};

template <>
struct KeyValueFormat<bool> {
    static void Write(OArchive& archive, bool value) { archive.WriteBool(value); }
    static bool Read(IArchive& archive) { return archive.ReadBool(); }
};

template <>
struct KeyValueFormat<std::string> {
    static void Write(OArchive& archive, const std::string& value) { archive.WriteString(value); }
    static std::string Read(IArchive& archive) { return archive.ReadString(); }
};

template <>
struct KeyValueFormat<Color> {
    // A Color is archived as its packed value word in hex and rebuilt from that word.
    static void Write(OArchive& archive, Color value) { archive.WriteHex(value.value); }
    static Color Read(IArchive& archive) { return Color(archive.ReadHex()); }
};

// Vector2 and RandomPair are inline collections of two floats.
template <typename T, void (OArchive::*writer)(const T&), void (IArchive::*reader)(T&)>
struct TupleKeyValueFormat {
    // The member pointers are template arguments, so each specialization binds its archive methods
    // at compile time and stores no state.
    static void Write(OArchive& archive, const T& value) { (archive.*writer)(value); }
    static T Read(IArchive& archive)
    {
        T value;
        (archive.*reader)(value);
        return value;
    }
};

template <>
struct KeyValueFormat<Vector2> : TupleKeyValueFormat<Vector2, &OArchive::WriteVector2, &IArchive::ReadVector2> {};

template <>
struct KeyValueFormat<RandomPair>
    : TupleKeyValueFormat<RandomPair, &OArchive::WriteRandomPair, &IArchive::ReadRandomPair> {};

} // namespace Zobrel
