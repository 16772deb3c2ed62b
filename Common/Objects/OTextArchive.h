#pragma once

#include "Common/Objects/OArchive.h"

#include <string_view>
#include <vector>

namespace Zobrel {

class Stream;

// Writes the text archive format to a caller's stream, every piece at once
// (nothing is buffered). Structures and multi-line collections take lines of
// their own, indented with one TAB per level; a single-line collection keeps
// everything inside it, nested structures included, on the current line.
class OTextArchive : public OArchive {
public:
    // Flag bit 0: lines end with CR LF rather than LF.
    static constexpr int CR_LF_LINE_ENDS = 1;

    // The stream is not owned.
    OTextArchive(Stream& stream, int flags);

    void BeginStructure(const std::string& tag) override;
    void EndStructure() override;
    void BeginCollection(bool multiline) override;
    void EndCollection() override;
    void BeginItem() override;
    void EndItem() override;
    void BeginField(const std::string& name) override;
    void EndField() override;
    void WriteFloat(float value) override;
    void WriteInt(int32_t value) override;
    void WriteUInt(uint32_t value) override;
    void WriteHex(uint32_t value) override;
    void WriteBool(bool value) override;
    void WriteString(const std::string& value) override;

private:
    enum Context : int32_t {
        StructureContext = 0,
        MultiLineCollectionContext = 1,
        SingleLineCollectionContext = 2,
        ItemContext = 3,
        FieldContext = 4,
    };

    void Push(Context context);
    void Pop(Context expected);
    void PopCollection();
    bool OnSingleLine() const { return singleLineCollections_ > 0; }
    void Put(std::string_view text);
    void PutIndent();
    void PutNewline();

    std::vector<Context> contexts_;
    int indentation_ = 0;
    int flags_;
    Stream& stream_;
    // Single-line collections on the context stack.
    int singleLineCollections_ = 0;
};

} // namespace Zobrel
