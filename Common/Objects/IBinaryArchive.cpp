/*
 * Loads a whole binary archive into a word array and reads from it by index. Each read checks
 * bounds against the array. The constructors load every remaining word and check the first
 * end-word link. Structure and collection begins count nesting, and their ends check and follow
 * the chain of end words.
 */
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
    // The archive is everything from the stream's position to its end. For example, 12 bytes give
    // three words, while 10 bytes fail the multiple-of-4 check.
    const int byteCount = stream.GetSize() - stream.GetPosition();
    if (byteCount % 4 != 0)
        PanicError(__FILE__, __LINE__, "Stream size for IBinaryArchive must be multiple of 4!");
    if (byteCount <= 0)
        Damaged("it is empty");
    wordCount_ = static_cast<size_t>(byteCount) / 4;
    words_ = std::make_unique_for_overwrite<uint32_t[]>(wordCount_);
    if (stream.Read(words_.get(), byteCount, true) != byteCount)
        Damaged("it could not be read whole");
    // W[0] must point forward into the archive or be 0xFFFFFFFF. Reading then starts at index 1.
    CheckEndLink(words_[0], 0);
    nextEnd_ = words_[0];
}

void IBinaryArchive::Damaged(const char* what) const
{
    PanicErrorString(__FILE__, __LINE__, Sprintf("Stream read error in binary archive \"%s\": %s", sourceName_.c_str(), what));
}

std::string IBinaryArchive::ReadString()
{
    return std::string(ReadStringInPlace());
}

std::string_view IBinaryArchive::PeekStructureTagInPlace()
{
    // Reads the string at readIndex_ without moving past it, and the following index is thrown
    // away.
    size_t next = 0;
    return StringAt(readIndex_, next);
}

std::string IBinaryArchive::PeekStructureTag()
{
    return std::string(PeekStructureTagInPlace());
}

std::string IBinaryArchive::PeekFieldName()
{
    // A field name is stored as a string, just as a tag is, so peeking at it works the same way.
    return PeekStructureTag();
}

std::string_view IBinaryArchive::BeginStructureInPlace()
{
    const std::string_view tag = ReadStringInPlace();
    nesting_.Enter();
    return tag;
}

std::string IBinaryArchive::BeginStructure()
{
    return std::string(BeginStructureInPlace());
}

std::string IBinaryArchive::ReadFieldName()
{
    return ReadString();
}

// As BeginCollection, the separate float reads and EndCollection would: a
// tuple cut short by the end of the archive fails as its first missing value
// would have.
void IBinaryArchive::ReadFloatTuple(float* values, int count)
{
    nesting_.Enter();
    // One check covers the whole tuple. For example, three floats with only two words left fail
    // here. After the copy, the end word must come next.
    if (wordCount_ - readIndex_ < static_cast<size_t>(count))
        Damaged("it ends before the value");
    std::memcpy(values, &words_[readIndex_], static_cast<size_t>(count) * sizeof(float));
    readIndex_ += static_cast<size_t>(count);
    PassEndWord();
}

std::string IBinaryArchive::GetSourceName()
{
    return sourceName_;
}

} // namespace Zobrel
