#pragma once

#include "Common/Core/NameCase.h"
#include "Common/Storage/PackedBundleEntry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Zobrel {

// The header at the start of a packed bundle file, 24 bytes little-endian.
struct PackedBundleHeader {
    static constexpr std::uint32_t SIGNATURE = 0xECEDDECE;
    static constexpr int SIZE = 24;

    std::uint32_t signature = SIGNATURE;
    std::uint32_t version = 1;
    std::uint64_t directoryOffset = SIZE;
    std::uint32_t reserved[2] = { 0, 0 };

    void Encode(unsigned char* bytes) const;
    static PackedBundleHeader Decode(const unsigned char* bytes);
};

// The directory of a packed bundle: entries kept sorted by name without
// regard to case, and the table of their names. Names are normalized
// bundle-relative paths without a trailing "/"; the empty name is the root.
// Lookups fold letter case as the content's own system does (NameCase.h);
// the order on disk folds A-Z only, so names beyond ASCII are also found
// through an index of folded names.
class PackedBundleDirectory {
public:
    // Takes the bytes found at the directory offset, which may be followed
    // by other bytes, of a bundle file of `fileSize` bytes. False, leaving
    // this directory empty, unless the counts and every name offset fit those
    // bytes, every file's data lies within the bundle file, and the entries
    // are in name order (lookups search them by halves, so an entry out of
    // order would stay unfound).
    bool Decode(const std::vector<unsigned char>& bytes, std::int64_t fileSize);
    std::vector<unsigned char> Encode() const;

    std::optional<PackedBundleEntry> Find(const std::string& name) const;
    // Whether an entry's name lies below `folder`: file names make their
    // folders, whether these have entries of their own or not.
    bool HoldsNamesBelow(const std::string& folder) const;
    // Stores the entry over the one of the same name, or inserts it.
    void Store(const PackedBundleEntry& entry);
    // Appends a name to the table; returns its offset.
    std::uint32_t AddName(const std::string& name);

    const char* NameOf(const PackedBundleEntry& entry) const;
    const std::vector<PackedBundleEntry>& Entries() const { return entries_; }

    // Directory names as stored: "\" and "/" as one "/", "." and ".."
    // resolved, no trailing "/".
    static std::string NormalizeName(const std::string& path);
    // Byte order after folding A-Z to a-z.
    static int CompareNames(const char* a, const char* b);

private:
    // First entry whose name is not below `name`.
    std::vector<PackedBundleEntry>::const_iterator LowerBound(const char* name) const;

    struct FoldedIndex {
        std::unordered_map<std::string, std::size_t> entries; // folded name to the first entry of it
        std::unordered_set<std::string> folders; // folded names of the folders the entries' names make
    };
    // Only names beyond ASCII can miss their other spellings in name order.
    bool NeedsFoldedIndex(const std::string& name) const { return namesBeyondAscii_ || !IsAsciiText(name); }
    // Built when first needed, again after an entry was inserted.
    const FoldedIndex& Folded() const;
    void NoteNewName(const char* name);

    std::vector<PackedBundleEntry> entries_;
    std::vector<char> names_;
    bool namesBeyondAscii_ = false;
    mutable std::optional<FoldedIndex> folded_;
};

} // namespace Zobrel
