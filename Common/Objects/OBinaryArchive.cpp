/*
 * Builds the binary words in a vector. A leaf value adds one word, and a string adds a length word
 * followed by padded bytes. Each structure or collection end adds an end word and patches the
 * previous one to point at it. Nothing marks a beginning except a structure's tag.
 */
#include "Common/Objects/OBinaryArchive.h"

#include "Common/Storage/Stream.h"

#include <bit>
#include <cstring>

namespace Zobrel {

namespace {

    constexpr uint32_t NO_END_WORD = 0xFFFFFFFF;

    // Words and string bytes go to the file as they lie in memory.
    static_assert(std::endian::native == std::endian::little);

} // namespace

OBinaryArchive::OBinaryArchive()
    : words_ { NO_END_WORD }
{
}

void OBinaryArchive::SaveToStream(Stream& stream) const
{
    stream.Write(words_.data(), static_cast<int>(words_.size() * 4));
}

void OBinaryArchive::AppendEndWord()
{
    // The pending word is W[0] until the first end. For example, when words_ holds 7 words, the
    // pending word receives 7 and the new end word at index 7 holds 0xFFFFFFFF.
    words_[pendingEndWord_] = static_cast<uint32_t>(words_.size());
    pendingEndWord_ = words_.size();
    words_.push_back(NO_END_WORD);
}

void OBinaryArchive::BeginStructure(const std::string& tag)
{
    EnterNesting();
    WriteString(tag);
}

void OBinaryArchive::EndStructure()
{
    LeaveNesting();
    AppendEndWord();
}

void OBinaryArchive::EndCollection()
{
    LeaveNesting();
    AppendEndWord();
}

void OBinaryArchive::BeginField(const std::string& name)
{
    WriteString(name);
}

void OBinaryArchive::WriteFloat(float value)
{
    words_.push_back(std::bit_cast<uint32_t>(value));
}

void OBinaryArchive::WriteInt(int32_t value)
{
    words_.push_back(static_cast<uint32_t>(value));
}

void OBinaryArchive::WriteUInt(uint32_t value)
{
    words_.push_back(value);
}

void OBinaryArchive::WriteHex(uint32_t value)
{
    words_.push_back(value);
}

void OBinaryArchive::WriteBool(bool value)
{
    words_.push_back(value ? 0xFFFFFFFF : 0);
}

void OBinaryArchive::WriteString(const std::string& value)
{
    const size_t start = words_.size();
    // Zero fill pads the final word. For example, "abcde" takes one length word and two byte
    // words.
    words_.resize(start + 1 + (value.size() + 3) / 4, 0);
    words_[start] = static_cast<uint32_t>(value.size());
    std::memcpy(words_.data() + start + 1, value.data(), value.size());
}

} // namespace Zobrel
