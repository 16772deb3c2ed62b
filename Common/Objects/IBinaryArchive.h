#pragma once

#include "Common/Objects/ArchiveNesting.h"
#include "Common/Objects/IArchive.h"

#include <bit>
#include <memory>

namespace Zobrel {

class Stream;

// Reads the binary archive format: little-endian 32-bit words W[0..n-1].
// W[0] is the index of the first end word; every end word (written for each
// structure end and collection end) holds the index of the next one, the last
// 0xFFFFFFFF. Strings are a byte length and the bytes padded to whole words;
// numbers and bools are one word each; nothing marks a beginning. The whole
// archive is loaded at construction and every index, length and end-word link
// is checked against it, so damaged input is a fatal error naming the archive.
//
// Final, so that the object reader, once it knows it reads a binary archive,
// calls these operations directly.
class IBinaryArchive final : public IArchive {
public:
    // Loads from the stream's current position to its end; the stream is not
    // kept.
    IBinaryArchive(Stream& stream, const std::string& sourceName);
    // Loads the whole file found at `path` through the mounted bundles; the
    // file is closed again before the constructor returns.
    explicit IBinaryArchive(const std::string& path);

    std::string PeekStructureTag() override;
    std::string PeekFieldName() override;
    std::string BeginStructure() override;
    void EndStructure() override { PassEndWord(); }
    void BeginCollection() override { nesting_.Enter(); }
    void EndCollection() override { PassEndWord(); }
    void BeginItem() override {}
    void EndItem() override {}
    bool AtStructureEnd() override { return readIndex_ == nextEnd_; }
    bool AtCollectionEnd() override { return readIndex_ == nextEnd_; }
    std::string ReadFieldName() override;
    void EndField() override {}
    float ReadFloat() override { return std::bit_cast<float>(ReadWord()); }
    int32_t ReadInt() override { return static_cast<int32_t>(ReadWord()); }
    uint32_t ReadUInt() override { return ReadWord(); }
    uint32_t ReadHex() override { return ReadWord(); }
    bool ReadBool() override { return ReadWord() != 0; }
    std::string ReadString() override;
    std::string GetSourceName() override;

    // Views into the loaded words, valid as long as the archive.
    std::string_view PeekStructureTagInPlace() override;
    std::string_view BeginStructureInPlace() override;
    std::string_view ReadFieldNameInPlace() override { return ReadStringInPlace(); }

private:
    void ReadFloatTuple(float* values, int count) override;
    void Load(Stream& stream);
    uint32_t ReadWord()
    {
        if (readIndex_ >= wordCount_)
            Damaged("it ends before the value");
        return words_[readIndex_++];
    }
    // Returns the string at `index` and the index of the word after it.
    std::string_view StringAt(size_t index, size_t& next) const
    {
        if (index >= wordCount_)
            Damaged("it ends before the string");
        const uint64_t length = words_[index];
        const uint64_t stringWords = (length + 3) / 4;
        if (stringWords > wordCount_ - index - 1)
            Damaged("a string runs past its end");
        next = index + 1 + static_cast<size_t>(stringWords);
        return std::string_view(reinterpret_cast<const char*>(&words_[index + 1]), static_cast<size_t>(length));
    }
    std::string_view ReadStringInPlace()
    {
        size_t next = 0;
        const std::string_view text = StringAt(readIndex_, next);
        readIndex_ = next;
        return text;
    }
    void PassEndWord()
    {
        if (readIndex_ != nextEnd_)
            Damaged("a structure or collection does not end at its end word");
        nextEnd_ = words_[readIndex_];
        CheckEndLink(nextEnd_, readIndex_);
        ++readIndex_;
        nesting_.Leave();
    }
    void CheckEndLink(uint32_t link, size_t after) const
    {
        // End words lie in position order, so each link points forward.
        if (link != NO_END_WORD && (link <= after || link >= wordCount_))
            Damaged("an end word points outside the archive");
    }
    [[noreturn]] void Damaged(const char* what) const;

    static constexpr uint32_t NO_END_WORD = 0xFFFFFFFF;

    // Not a vector: the whole file is read over it, so zeroing it first would
    // only cost time.
    std::unique_ptr<uint32_t[]> words_;
    size_t wordCount_ = 0;
    size_t readIndex_ = 1;
    uint32_t nextEnd_ = 0;
    std::string sourceName_;
    ArchiveNesting nesting_;
};

} // namespace Zobrel
