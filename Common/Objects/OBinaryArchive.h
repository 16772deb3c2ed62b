#pragma once

#include "Common/Objects/OArchive.h"

#include <vector>

namespace Zobrel {

class Stream;

// Builds a binary archive (the format IBinaryArchive reads) in memory; nothing
// is written anywhere until SaveToStream. Each structure or collection end
// fills the previous end word with its own index, so the finished archive
// chains all end words from W[0] on.
class OBinaryArchive : public OArchive {
public:
    OBinaryArchive();

    void SaveToStream(Stream& stream) const;

    void BeginStructure(const std::string& tag) override;
    void EndStructure() override;
    void BeginCollection(bool) override { EnterNesting(); }
    void EndCollection() override;
    void BeginItem() override {}
    void EndItem() override {}
    void BeginField(const std::string& name) override;
    void EndField() override {}
    void WriteFloat(float value) override;
    void WriteInt(int32_t value) override;
    void WriteUInt(uint32_t value) override;
    void WriteHex(uint32_t value) override;
    void WriteBool(bool value) override;
    void WriteString(const std::string& value) override;

private:
    void AppendEndWord();

    std::vector<uint32_t> words_;
    size_t pendingEndWord_ = 0;
};

} // namespace Zobrel
