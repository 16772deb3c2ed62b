#pragma once

#include "Common/Storage/Lexer.h"
#include "Common/Objects/IArchive.h"
#include "Common/Objects/ArchiveNesting.h"

namespace Zobrel {

class Stream;

// Reads the text archive format from a caller's stream, each operation one
// lexer operation:
//
//   "Zobrel::Font" {                  a structure: tag, "{", fields, "}"
//       ResolutionFactor 1.00000      a field: name, value
//       Color 0xFFFFFFFF
//       TexSize [ 2 72 ]              a collection: "[", values, "]"
//   }
//
// Tags and strings take single or double quotes; blanks and "#" comments may
// stand between any two tokens. Every reading error is a syntax error that
// names the line.
class ITextArchive : public IArchive {
public:
    // Reads from the stream's current position; the stream is not owned.
    ITextArchive(Stream& stream, const std::string& sourceName);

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
    std::string DescribePosition() override;

private:
    Lexer lexer_;
    std::string sourceName_;
    ArchiveNesting nesting_;
};

} // namespace Zobrel
