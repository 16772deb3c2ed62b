#include "Common/Objects/IBinaryArchive.h"

#include "Common/Core/Fatal.h"
#include "Common/Storage/FileStream.h"
#include "Common/Storage/FileOpenFlags.h"
#include "Common/Storage/Stream.h"
#include "Common/Core/Strings.h"

#include <bit>
#include <cstring>

namespace Zobrel {

namespace {

    constexpr uint32_t NoEndWord = 0xFFFFFFFF;

    // Words and string bytes are taken from the file as they lie in memory.
    static_assert(std::endian::native == std::endian::little);

} // namespace

IBinaryArchive::IBinaryArchive(Stream& stream, const std::string& sourceName)
    : sourceName_(sourceName)
    , nesting_(sourceName_)
{
    Load(stream);
}

IBinaryArchive::IBinaryArchive(const std::string& path)
    : sourceName_(path)
    , nesting_(sourceName_)
{
    FileStream file(path, OPEN_READ | OPEN_THROUGH);
    Load(file);
}

void IBinaryArchive::Load(Stream& stream)
{
    const int byteCount = stream.GetSize() - stream.GetPosition();
    if (byteCount % 4 != 0)
        PanicError(__FILE__, __LINE__, "Stream size for IBinaryArchive must be multiple of 4!");
    if (byteCount <= 0)
        Damaged("it is empty");
    words_.resize(static_cast<size_t>(byteCount) / 4);
    if (stream.Read(words_.data(), byteCount, true) != byteCount)
        Damaged("it could not be read whole");
    CheckEndLink(words_[0], 0);
    nextEnd_ = words_[0];
}

void IBinaryArchive::Damaged(const char* what) const
{
    PanicErrorString(__FILE__, __LINE__, Sprintf("Stream read error in binary archive \"%s\": %s", sourceName_.c_str(), what));
}

void IBinaryArchive::CheckEndLink(uint32_t link, size_t after) const
{
    // End words lie in position order, so each link points forward.
    if (link != NoEndWord && (link <= after || link >= words_.size()))
        Damaged("an end word points outside the archive");
}

uint32_t IBinaryArchive::ReadWord()
{
    if (readIndex_ >= words_.size())
        Damaged("it ends before the value");
    return words_[readIndex_++];
}

std::string IBinaryArchive::StringAt(size_t index, size_t& next) const
{
    if (index >= words_.size())
        Damaged("it ends before the string");
    const uint64_t length = words_[index];
    const uint64_t wordCount = (length + 3) / 4;
    if (wordCount > words_.size() - index - 1)
        Damaged("a string runs past its end");
    next = index + 1 + static_cast<size_t>(wordCount);
    return std::string(reinterpret_cast<const char*>(&words_[index + 1]), static_cast<size_t>(length));
}

std::string IBinaryArchive::ReadString()
{
    size_t next = 0;
    std::string text = StringAt(readIndex_, next);
    readIndex_ = next;
    return text;
}

std::string IBinaryArchive::PeekStructureTag()
{
    size_t next = 0;
    return StringAt(readIndex_, next);
}

std::string IBinaryArchive::PeekFieldName()
{
    return PeekStructureTag();
}

std::string IBinaryArchive::BeginStructure()
{
    std::string tag = ReadString();
    nesting_.Enter();
    return tag;
}

void IBinaryArchive::PassEndWord()
{
    if (readIndex_ != nextEnd_)
        Damaged("a structure or collection does not end at its end word");
    nextEnd_ = words_[readIndex_];
    CheckEndLink(nextEnd_, readIndex_);
    ++readIndex_;
    nesting_.Leave();
}

void IBinaryArchive::EndStructure()
{
    PassEndWord();
}

void IBinaryArchive::BeginCollection()
{
    nesting_.Enter();
}

void IBinaryArchive::EndCollection()
{
    PassEndWord();
}

bool IBinaryArchive::AtStructureEnd()
{
    return readIndex_ == nextEnd_;
}

bool IBinaryArchive::AtCollectionEnd()
{
    return readIndex_ == nextEnd_;
}

std::string IBinaryArchive::ReadFieldName()
{
    return ReadString();
}

float IBinaryArchive::ReadFloat()
{
    return std::bit_cast<float>(ReadWord());
}

int32_t IBinaryArchive::ReadInt()
{
    return static_cast<int32_t>(ReadWord());
}

uint32_t IBinaryArchive::ReadUInt()
{
    return ReadWord();
}

uint32_t IBinaryArchive::ReadHex()
{
    return ReadWord();
}

bool IBinaryArchive::ReadBool()
{
    return ReadWord() != 0;
}

std::string IBinaryArchive::GetSourceName()
{
    return sourceName_;
}

} // namespace Zobrel
