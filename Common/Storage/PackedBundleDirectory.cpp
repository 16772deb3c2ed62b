/*
 * Encodes and decodes a packed bundle's header and directory, and keeps the directory's entries
 * sorted by name with A-Z folded so lookups can search by halves. Decode checks every count, name
 * offset and data range before taking anything, and Encode writes the same layout back. A new name
 * goes into the table through AddName before Store places its entry at the sorted position.
 * Lookups that miss and involve text beyond ASCII fall back to a folded-name index, which is built
 * when first needed and dropped whenever an insert shifts positions.
 */
#include "Common/Storage/PackedBundleDirectory.h"

#include "Common/Core/Paths.h"
#include "Common/Storage/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace Zobrel {

namespace {

// Each directory record holds the data offset and size (8 bytes each), then the flags and name
// offset (4 bytes each), in that order.
constexpr std::size_t ENTRY_SIZE = 24;

// Folds only the ASCII capitals. Every other byte, including each byte of a multi-byte character,
// passes unchanged, which is why names beyond ASCII need the folded index.
unsigned char FoldCase(char c)
{
    unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

} // namespace

// Bytes 0-3 hold the signature, 4-7 the version, 8-15 the directory offset and 16-23 the two
// reserved words, so the buffer must hold at least SIZE bytes.
void PackedBundleHeader::Encode(unsigned char* bytes) const
{
    WriteLittleEndian32(bytes, signature);
    WriteLittleEndian32(bytes + 4, version);
    WriteLittleEndian64(bytes + 8, directoryOffset);
    WriteLittleEndian32(bytes + 16, reserved[0]);
    WriteLittleEndian32(bytes + 20, reserved[1]);
}

PackedBundleHeader PackedBundleHeader::Decode(const unsigned char* bytes)
{
    PackedBundleHeader header;
    header.signature = ReadLittleEndian32(bytes);
    header.version = ReadLittleEndian32(bytes + 4);
    header.directoryOffset = ReadLittleEndian64(bytes + 8);
    header.reserved[0] = ReadLittleEndian32(bytes + 16);
    header.reserved[1] = ReadLittleEndian32(bytes + 20);
    return header;
}

std::string PackedBundleDirectory::NormalizeName(const std::string& path)
{
    std::string name = GetNormalizedPath(path);
    // Strips any trailing '/' left after normalizing, so stored names never end in one.
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

// Stops at the first folded bytes that differ. A name that is a prefix of the other sorts first
// because its terminating 0 is smaller: 'data' against 'Data/x' gives -1, and 'ABC' equals 'abc'.
int PackedBundleDirectory::CompareNames(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char x = FoldCase(*a), y = FoldCase(*b);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

// The layout is a 32-bit entry count, then that many ENTRY_SIZE records, then a 32-bit table size,
// then the name table.
bool PackedBundleDirectory::Decode(const std::vector<unsigned char>& bytes, std::int64_t fileSize)
{
    entries_.clear();
    names_.clear();
    const std::size_t available = bytes.size();
    if (available < 4)
        return false;
    std::int32_t count = static_cast<std::int32_t>(ReadLittleEndian32(bytes.data()));
    // Dividing instead of multiplying keeps the bound from overflowing. For example, 100 bytes
    // hold at most (100-4)/24 = 4 records.
    if (count < 0 || (available - 4) / ENTRY_SIZE < static_cast<std::size_t>(count))
        return false;
    std::size_t tableAt = 4 + static_cast<std::size_t>(count) * ENTRY_SIZE;
    // The previous check guarantees tableAt <= available, so this subtraction cannot wrap.
    if (available - tableAt < 4)
        return false;
    std::int32_t tableSize = static_cast<std::int32_t>(ReadLittleEndian32(bytes.data() + tableAt));
    if (tableSize < 0 || available - tableAt - 4 < static_cast<std::size_t>(tableSize))
        return false;
    // A table that ends in a zero byte terminates the name at every offset.
    const unsigned char* table = bytes.data() + tableAt + 4;
    if (tableSize > 0 && table[tableSize - 1] != 0)
        return false;

    std::vector<PackedBundleEntry> entries(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const unsigned char* record = bytes.data() + 4 + i * ENTRY_SIZE;
        PackedBundleEntry& entry = entries[i];
        entry.dataOffset = static_cast<std::int64_t>(ReadLittleEndian64(record));
        entry.size = static_cast<std::int64_t>(ReadLittleEndian64(record + 8));
        entry.flags = ReadLittleEndian32(record + 16);
        entry.nameOffset = ReadLittleEndian32(record + 20);
        // Comparing size with fileSize - dataOffset avoids overflowing the sum. A data offset past
        // the file end makes the right side negative, so even a zero-size entry there is refused.
        // A zero tableSize refuses every entry.
        if (entry.dataOffset < 0 || entry.size < 0 || entry.size > fileSize - entry.dataOffset
            || entry.nameOffset >= static_cast<std::uint32_t>(tableSize))
            return false;
    }
    auto nameOf = [table](const PackedBundleEntry& entry) { return reinterpret_cast<const char*>(table + entry.nameOffset); };
    // Equal neighbours pass, so duplicate names are accepted, and LowerBound then finds the first
    // of them.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (CompareNames(nameOf(entries[i - 1]), nameOf(entries[i])) > 0)
            return false;
    }
    // The members are replaced only once every check has passed; on failure they stay cleared from
    // the start.
    entries_ = std::move(entries);
    names_.assign(table, table + tableSize);
    namesBeyondAscii_ = false;
    folded_.reset();
    for (const PackedBundleEntry& entry : entries_)
        NoteNewName(NameOf(entry));
    return true;
}

std::vector<unsigned char> PackedBundleDirectory::Encode() const
{
    // Eight bytes cover the two 32-bit counts, plus the records and the whole name table,
    // including names that no entry uses any more.
    std::vector<unsigned char> bytes(8 + entries_.size() * ENTRY_SIZE + names_.size());
    WriteLittleEndian32(bytes.data(), static_cast<std::uint32_t>(entries_.size()));
    unsigned char* record = bytes.data() + 4;
    for (const PackedBundleEntry& entry : entries_) {
        WriteLittleEndian64(record, static_cast<std::uint64_t>(entry.dataOffset));
        WriteLittleEndian64(record + 8, static_cast<std::uint64_t>(entry.size));
        WriteLittleEndian32(record + 16, entry.flags);
        WriteLittleEndian32(record + 20, entry.nameOffset);
        record += ENTRY_SIZE;
    }
    WriteLittleEndian32(record, static_cast<std::uint32_t>(names_.size()));
    if (!names_.empty())
        std::memcpy(record + 4, names_.data(), names_.size());
    return bytes;
}

// Points into names_, so a later AddName can invalidate earlier results when the table grows.
const char* PackedBundleDirectory::NameOf(const PackedBundleEntry& entry) const
{
    return names_.data() + entry.nameOffset;
}

std::vector<PackedBundleEntry>::const_iterator PackedBundleDirectory::LowerBound(const char* name) const
{
    return std::lower_bound(entries_.begin(), entries_.end(), name,
        [this](const PackedBundleEntry& entry, const char* wanted) { return CompareNames(NameOf(entry), wanted) < 0; });
}

// Tries an exact A-Z-folded match first. The folded index is consulted only when this directory or
// the wanted name holds non-ASCII text.
std::optional<PackedBundleEntry> PackedBundleDirectory::Find(const std::string& name) const
{
    auto found = LowerBound(name.c_str());
    if (found != entries_.end() && CompareNames(NameOf(*found), name.c_str()) == 0)
        return *found;
    if (!NeedsFoldedIndex(name))
        return std::nullopt;
    const FoldedIndex& folded = Folded();
    auto indexed = folded.entries.find(FoldNameCase(name));
    if (indexed == folded.entries.end())
        return std::nullopt;
    return entries_[indexed->second];
}

bool PackedBundleDirectory::HoldsNamesBelow(const std::string& folder) const
{
    // Every name below the folder begins with its name and a "/", and those
    // names follow one another in name order from there.
    const std::string prefix = folder + "/";
    // For folder 'Data', the prefix 'Data/' matches an entry 'data/map.bin' found at its lower
    // bound.
    auto first = LowerBound(prefix.c_str());
    if (first != entries_.end()) {
        const char* name = NameOf(*first);
        std::size_t same = 0;
        while (same < prefix.size() && FoldCase(name[same]) == FoldCase(prefix[same]))
            ++same;
        if (same == prefix.size())
            return true;
    }
    return NeedsFoldedIndex(folder) && Folded().folders.contains(FoldNameCase(folder));
}

// Maps each folded name to its entry position, with the first one winning because emplace keeps an
// existing key. It also records every prefix before a '/', so 'a/b/c.txt' adds the folders 'a' and
// 'a/b'.
const PackedBundleDirectory::FoldedIndex& PackedBundleDirectory::Folded() const
{
    if (folded_)
        return *folded_;
    FoldedIndex& index = folded_.emplace();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::string name = FoldNameCase(NameOf(entries_[i]));
        index.entries.emplace(name, i);
        for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
            index.folders.insert(name.substr(0, slash));
    }
    return index;
}

void PackedBundleDirectory::NoteNewName(const char* name)
{
    // Once set, the flag stays set until Decode recomputes it.
    namesBeyondAscii_ = namesBeyondAscii_ || !IsAsciiText(name);
}

// The entry's name must already be in the table (through AddName), since its place is found by
// name. A replacement keeps its position. An insert at the lower bound keeps the order but shifts
// later positions, so the folded index is dropped.
void PackedBundleDirectory::Store(const PackedBundleEntry& entry)
{
    auto at = LowerBound(NameOf(entry));
    if (at != entries_.end() && CompareNames(NameOf(*at), NameOf(entry)) == 0) {
        entries_[static_cast<std::size_t>(at - entries_.begin())] = entry;
        return;
    }
    entries_.insert(at, entry);
    NoteNewName(NameOf(entry));
    folded_.reset();
}

// Names are appended and never reused: with a 10-byte table, adding 'a/b' returns 10 and leaves
// the table at 14 bytes.
std::uint32_t PackedBundleDirectory::AddName(const std::string& name)
{
    auto offset = static_cast<std::uint32_t>(names_.size());
    names_.insert(names_.end(), name.begin(), name.end());
    names_.push_back('\0');
    return offset;
}

} // namespace Zobrel
