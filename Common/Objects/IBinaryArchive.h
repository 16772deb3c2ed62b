#pragma once

#include "Common/Objects/ArchiveNesting.h"
#include "Common/Objects/IArchive.h"

#include <vector>

namespace Zobrel {

class Stream;

// Reads the binary archive format: little-endian 32-bit words W[0..n-1].
// W[0] is the index of the first end word; every end word (written for each
// structure end and collection end) holds the index of the next one, the last
// 0xFFFFFFFF. Strings are a byte length and the bytes padded to whole words;
// numbers and bools are one word each; nothing marks a beginning. The whole
// archive is loaded at construction and every index, length and end-word link
// is checked against it, so damaged input is a fatal error naming the archive.
class IBinaryArchive : public IArchive {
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
    void EndStructure() override;
    void BeginCollection() override;
    void EndCollection() override;
    void BeginItem() override {}
    void EndItem() override {}
    bool AtStructureEnd() override;
    bool AtCollectionEnd() override;
    std::string ReadFieldName() override;
    void EndField() override {}
    float ReadFloat() override;
    int32_t ReadInt() override;
    uint32_t ReadUInt() override;
    uint32_t ReadHex() override;
    bool ReadBool() override;
    std::string ReadString() override;
    std::string GetSourceName() override;

private:
    void Load(Stream& stream);
    uint32_t ReadWord();
    // Returns the string at `index` and the index of the word after it.
    std::string StringAt(size_t index, size_t& next) const;
    void PassEndWord();
    void CheckEndLink(uint32_t link, size_t after) const;
    [[noreturn]] void Damaged(const char* what) const;

    std::vector<uint32_t> words_;
    size_t readIndex_ = 1;
    uint32_t nextEnd_ = 0;
    std::string sourceName_;
    ArchiveNesting nesting_;
};

} // namespace Zobrel
