#include "Common/Storage/PackedBundle.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/NameCase.h"
#include "Common/Core/Paths.h"
#include "Common/Core/Strings.h"
#include "Common/Storage/FileSystem.h"
#include "Common/Storage/LittleEndian.h"

#include <algorithm>
#include <unordered_set>

namespace Zobrel {

namespace {

FileSystem* Disk()
{
    return FileSystem::GetInstance();
}

constexpr std::int64_t COPY_CHUNK_BYTES = 65536;

// Appends the folders an entry's name makes, relative to the listed folder:
// those its name passes through and, for a folder's own entry, itself;
// only the first of them unless the listing is recursive. `listed` holds the
// folded names of those appended before, so that none comes twice.
void ListFolders(const std::string& rest, bool isFolder, bool recursive, std::unordered_set<std::string>& listed,
    std::vector<std::string>& out)
{
    std::vector<std::size_t> ends;
    for (std::size_t slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/', slash + 1))
        ends.push_back(slash);
    if (isFolder)
        ends.push_back(rest.size());
    if (!recursive && ends.size() > 1)
        ends.resize(1);
    for (std::size_t end : ends) {
        std::string folder = rest.substr(0, end);
        if (listed.insert(FoldNameCase(folder)).second)
            out.push_back(std::move(folder));
    }
}

} // namespace

std::unique_ptr<PackedBundle> PackedBundle::Open(const std::string& path, int flags)
{
    std::unique_ptr<PackedBundle> bundle(new PackedBundle(path, flags));
    if (!bundle->Load()) {
        Disk()->SetLastError(FS_BUNDLE_CORRUPTED);
        return nullptr;
    }
    return bundle;
}

PackedBundle::PackedBundle(std::string path, int flags)
    : Bundle(std::move(path)), flags_(flags)
{
}

bool PackedBundle::Load()
{
    file_ = Disk()->OpenFile(rootPath_, flags_);
    if (!file_)
        PanicErrorString(__FILE__, __LINE__, Sprintf("Unable to open packed bundle: %s", rootPath_.c_str()));

    unsigned char bytes[PackedBundleHeader::SIZE];
    if (flags_ & (OPEN_CREATE_NEW | OPEN_CREATE_ALWAYS)) {
        header_.Encode(bytes);
        changed_ = Disk()->WriteFile(file_, bytes, PackedBundleHeader::SIZE) == PackedBundleHeader::SIZE;
        if (!changed_)
            PanicErrorString(__FILE__, __LINE__, Sprintf("Unable to open packed bundle: %s", rootPath_.c_str()));
        return true;
    }
    // Each message names the bundle: a game has two, and scripts mount more.
    if (Disk()->ReadFile(file_, bytes, PackedBundleHeader::SIZE) != PackedBundleHeader::SIZE)
        PanicErrorString(__FILE__, __LINE__, Sprintf("Unable to read packed bundle header: %s", rootPath_.c_str()));
    header_ = PackedBundleHeader::Decode(bytes);
    if (header_.signature != PackedBundleHeader::SIGNATURE)
        PanicErrorString(__FILE__, __LINE__, Sprintf("Invalid bundle signature: %s", rootPath_.c_str()));
    return ReadDirectory();
}

bool PackedBundle::ReadBytes(std::int64_t offset, std::int64_t count, std::vector<unsigned char>& bytes)
{
    if (count < 0 || offset < 0 || offset > Disk()->GetFileSize(file_) - count)
        return false;
    std::size_t start = bytes.size();
    bytes.resize(start + static_cast<std::size_t>(count));
    if (count == 0)
        return true;
    return Disk()->SeekFile(file_, offset, 0) == offset
        && Disk()->ReadFile(file_, bytes.data() + start, static_cast<int>(count)) == count;
}

bool PackedBundle::ReadDirectory()
{
    // Every count is checked against the file before anything is read on
    // its strength, so a damaged bundle never makes us allocate or read
    // past the file.
    const std::int64_t fileSize = Disk()->GetFileSize(file_);
    if (header_.directoryOffset < PackedBundleHeader::SIZE || header_.directoryOffset > std::uint64_t(fileSize))
        return false;
    std::int64_t at = static_cast<std::int64_t>(header_.directoryOffset);
    std::vector<unsigned char> bytes;
    if (!ReadBytes(at, 4, bytes))
        return false;
    std::int32_t count = static_cast<std::int32_t>(ReadLittleEndian32(bytes.data()));
    if (count < 0 || std::int64_t(count) * 24 > fileSize || !ReadBytes(at + 4, std::int64_t(count) * 24 + 4, bytes))
        return false;
    std::int32_t tableSize = static_cast<std::int32_t>(ReadLittleEndian32(bytes.data() + bytes.size() - 4));
    if (tableSize < 0 || tableSize > INT32_MAX - 1 || !ReadBytes(at + std::int64_t(bytes.size()), tableSize, bytes))
        return false;
    return directory_.Decode(bytes, fileSize);
}

void PackedBundle::WriteDirectory()
{
    // The directory goes after everything else and reaches the disk before
    // the header names it; until then the old header and directory stand.
    std::vector<unsigned char> bytes = directory_.Encode();
    std::int64_t end = Disk()->GetFileSize(file_);
    int count = static_cast<int>(bytes.size());
    if (Disk()->SeekFile(file_, end, 0) != end || Disk()->WriteFile(file_, bytes.data(), count) != count
        || !Disk()->SyncFile(file_)) {
        DebugPrintString(Sprintf("Unable to write the directory of packed bundle: %s\n", rootPath_.c_str()));
        return;
    }
    header_.directoryOffset = static_cast<std::uint64_t>(end);
    unsigned char header[PackedBundleHeader::SIZE];
    header_.Encode(header);
    if (Disk()->SeekFile(file_, 0, 0) != 0 || Disk()->WriteFile(file_, header, PackedBundleHeader::SIZE) != PackedBundleHeader::SIZE
        || !Disk()->SyncFile(file_))
        DebugPrintString(Sprintf("Unable to write the header of packed bundle: %s\n", rootPath_.c_str()));
}

bool PackedBundle::NeedsCompaction() const
{
    // Closing leaves the file so far plus the new directory. The bundle is
    // rewritten once the bytes nothing refers to any more (old directories,
    // old data of rewritten files) outweigh the live ones, so a bundle saved
    // to again and again stays below twice its live size.
    std::int64_t dataBytes = 0;
    for (const PackedBundleEntry& entry : directory_.Entries())
        dataBytes += entry.size;
    const std::int64_t directoryBytes = static_cast<std::int64_t>(directory_.Encode().size());
    const std::int64_t live = PackedBundleHeader::SIZE + dataBytes + directoryBytes;
    const std::int64_t dead = Disk()->GetFileSize(file_) - PackedBundleHeader::SIZE - dataBytes;
    return dead > live;
}

bool PackedBundle::CopyData(FileHandle* target, const PackedBundleEntry& entry)
{
    std::vector<unsigned char> chunk;
    for (std::int64_t done = 0; done < entry.size;) {
        const std::int64_t count = std::min<std::int64_t>(entry.size - done, COPY_CHUNK_BYTES);
        chunk.clear();
        if (!ReadBytes(entry.dataOffset + done, count, chunk)
            || Disk()->WriteFile(target, chunk.data(), static_cast<int>(count)) != count)
            return false;
        done += count;
    }
    return true;
}

bool PackedBundle::Compact()
{
    // Live files are laid out one after another behind the header, in
    // directory order, and the directory follows them; the new bundle
    // replaces the old one only once it is whole on the disk.
    PackedBundleDirectory compacted = directory_;
    std::int64_t at = PackedBundleHeader::SIZE;
    for (PackedBundleEntry entry : directory_.Entries()) {
        if (entry.IsDirectory())
            continue;
        entry.dataOffset = at;
        compacted.Store(entry);
        at += entry.size;
    }
    PackedBundleHeader header = header_;
    header.directoryOffset = static_cast<std::uint64_t>(at);
    auto writeBundle = [&](FileHandle* target) {
        unsigned char bytes[PackedBundleHeader::SIZE];
        header.Encode(bytes);
        if (Disk()->WriteFile(target, bytes, PackedBundleHeader::SIZE) != PackedBundleHeader::SIZE)
            return false;
        for (const PackedBundleEntry& entry : directory_.Entries()) {
            if (!entry.IsDirectory() && !CopyData(target, entry))
                return false;
        }
        std::vector<unsigned char> directory = compacted.Encode();
        const int size = static_cast<int>(directory.size());
        return Disk()->WriteFile(target, directory.data(), size) == size;
    };
    if (Disk()->ReplaceFile(rootPath_, writeBundle) != REPLACE_DONE) {
        DebugPrintString(Sprintf("Unable to compact packed bundle: %s\n", rootPath_.c_str()));
        return false;
    }
    return true;
}

PackedBundle::~PackedBundle()
{
    CloseAllFiles();
    if (file_) {
        // A failed compaction leaves the old bundle, which then takes its
        // new directory in place.
        if (IsWritable() && changed_ && !(NeedsCompaction() && Compact()))
            WriteDirectory();
        Disk()->CloseFile(file_);
    }
}

void PackedBundle::ValidateHandle(const FileHandle* handle, const char* file, int line, const char* message)
{
    if (!openFiles_.Contains(handle))
        PanicError(file, line, message);
}

bool PackedBundle::PathExists(const std::string& path, int kind)
{
    std::lock_guard guard(lock_);
    std::string name = PackedBundleDirectory::NormalizeName(path);
    if (name.empty() && (kind & FIND_DIRECTORY))
        return true;
    std::optional<PackedBundleEntry> entry = directory_.Find(name);
    if (!entry)
        return kind != FIND_FILE && directory_.HoldsNamesBelow(name);
    if (kind == FIND_DIRECTORY)
        return entry->IsDirectory();
    if (kind == FIND_FILE)
        return !entry->IsDirectory();
    return true;
}

bool PackedBundle::GetDirectoryContents(std::vector<std::string>& out, const std::string& path, int kind,
    bool recursive)
{
    std::lock_guard guard(lock_);
    std::string prefix = PackedBundleDirectory::NormalizeName(path);
    // Folders are listed once each, whether they have entries or only
    // names below them, in the spelling met first.
    std::unordered_set<std::string> foldersListed;
    for (const PackedBundleEntry& entry : directory_.Entries()) {
        std::string name = directory_.NameOf(entry);
        // Listing compares with case, unlike lookups.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (!prefix.empty() && name[prefix.size()] != '/')
            continue;
        std::string rest = prefix.empty() ? name : name.substr(prefix.size() + 1);
        if (kind != FIND_FILE)
            ListFolders(rest, entry.IsDirectory(), recursive, foldersListed, out);
        if (kind != FIND_DIRECTORY && !entry.IsDirectory() && (recursive || rest.find('/') == std::string::npos))
            out.push_back(std::move(rest));
    }
    return true;
}

std::int64_t PackedBundle::GetFileSize(FileHandle* handle)
{
    ValidateHandle(handle, __FILE__, __LINE__,
        "Zobrel::PackedBundle.GetFileSize(): file handle is wrong or file is not opened");
    return handle->size;
}

std::int64_t PackedBundle::GetFileSizeByName(const std::string& path)
{
    std::lock_guard guard(lock_);
    std::optional<PackedBundleEntry> entry = directory_.Find(PackedBundleDirectory::NormalizeName(path));
    return entry ? entry->size : -1;
}

FileHandle* PackedBundle::OpenFile(const std::string& path, int flags)
{
    std::lock_guard guard(lock_);
    std::string name = PackedBundleDirectory::NormalizeName(path);
    flags = CompleteOpenFlags(flags);
    if (flags & OPEN_CREATE_PARENTS) {
        std::string parent = ExtractBranch(name);
        if (!PathExists(parent, FIND_DIRECTORY) && !CreateDirectory(parent, true))
            return nullptr;
    }
    if (flags & (OPEN_CREATE_NEW | OPEN_CREATE_ALWAYS))
        return OpenForWriting(name, flags);
    return OpenForReading(name, flags);
}

bool PackedBundle::HasWriter() const
{
    for (FileHandle* h = openFiles_.GetNext(nullptr); h; h = openFiles_.GetNext(h))
        if (OpensForWriting(h->openFlags))
            return true;
    return false;
}

FileHandle* PackedBundle::NewHandle(const PackedBundleEntry& entry, std::int64_t size, int flags)
{
    auto* handle = new FileHandle;
    handle->size = size;
    handle->openFlags = flags;
    handle->entry = std::make_unique<PackedBundleEntry>(entry);
    openFiles_.Add(handle);
    return handle;
}

FileHandle* PackedBundle::OpenForWriting(const std::string& name, int flags)
{
    if (!IsWritable())
        PanicError(__FILE__, __LINE__, "Zobrel::PackedBundle.OpenFile(): Bundle is not opened for writing");
    // Here "create new" alone rewrites a file that must already exist.
    if (!(flags & OPEN_CREATE_ALWAYS) && !PathExists(name, FIND_FILE))
        return nullptr;
    if (HasWriter())
        PanicError(__FILE__, __LINE__,
            "Zobrel::PackedBundle.OpenFile(): Only one file can be opened for writing in the same time");

    std::optional<PackedBundleEntry> existing = directory_.Find(name);
    if (existing && existing->IsDirectory()) {
        Disk()->SetLastError(FS_ACCESS_DENIED);
        return nullptr;
    }
    // The data always goes to fresh space at the end of the bundle file:
    // written in place it could run into the next file, and the old
    // contents must stay readable until the new directory is on disk.
    PackedBundleEntry entry;
    entry.dataOffset = Disk()->GetFileSize(file_);
    if (existing) {
        entry.nameOffset = existing->nameOffset;
    } else {
        entry.nameOffset = directory_.AddName(name);
        directory_.Store(entry);
        changed_ = true;
    }
    return NewHandle(entry, 0, flags);
}

FileHandle* PackedBundle::OpenForReading(const std::string& name, int flags)
{
    if (flags & OPEN_WRITE)
        PanicError(__FILE__, __LINE__, "Zobrel::PackedBundle.OpenFile(): Opening files for writing is not implemented");
    std::optional<PackedBundleEntry> entry = directory_.Find(name);
    if (!entry)
        return nullptr;
    return NewHandle(*entry, entry->size, flags);
}

void PackedBundle::CloseFile(FileHandle* handle)
{
    std::lock_guard guard(lock_);
    ValidateHandle(handle, __FILE__, __LINE__,
        "Zobrel::PackedBundle.CloseFile(): file handle is wrong or file is not opened");
    // Only a writer has anything to tell the directory; a reader's copy of
    // the entry may be older than what another writer stored since.
    if (OpensForWriting(handle->openFlags)) {
        handle->entry->size = handle->size;
        directory_.Store(*handle->entry);
        changed_ = true;
    }
    openFiles_.Remove(handle);
    delete handle;
}

int PackedBundle::ReadFile(FileHandle* handle, void* buffer, int count)
{
    if (!buffer || count < 0)
        return -1;
    std::lock_guard guard(lock_);
    ValidateHandle(handle, __FILE__, __LINE__,
        "Zobrel::PackedBundle.ReadFile(): file handle is wrong or file is not opened");
    count = static_cast<int>(std::clamp<std::int64_t>(handle->size - handle->position, 0, count));
    std::int64_t at = handle->entry->dataOffset + handle->position;
    // A range past the end of the bundle file is damage, not a short file;
    // seeking there would also make a writable bundle file longer.
    if (at > Disk()->GetFileSize(file_) - count)
        return -1;
    // Files read one after the other need no seek between them.
    if ((file_->position != at && Disk()->SeekFile(file_, at, 0) != at)
        || Disk()->ReadFile(file_, buffer, count) != count)
        return -1;
    handle->position += count;
    return count;
}

int PackedBundle::WriteFile(FileHandle* handle, const void* buffer, int count)
{
    if (!buffer || count < 0)
        return -1;
    std::lock_guard guard(lock_);
    ValidateHandle(handle, __FILE__, __LINE__,
        "Zobrel::PackedBundle.WriteFile(): file handle is wrong or file is not opened");
    if (!OpensForWriting(handle->openFlags))
        PanicError(__FILE__, __LINE__, "Zobrel::PackedBundle.WriteFile(): file is not opened in write mode");
    std::int64_t at = handle->entry->dataOffset + handle->position;
    if (Disk()->SeekFile(file_, at, 0) != at || Disk()->WriteFile(file_, buffer, count) != count)
        return -1;
    handle->position += count;
    handle->size = std::max(handle->size, handle->position);
    return count;
}

std::int64_t PackedBundle::SeekFile(FileHandle* handle, std::int64_t offset, int origin)
{
    std::lock_guard guard(lock_);
    ValidateHandle(handle, __FILE__, __LINE__,
        "Zobrel::PackedBundle.SeekFile(): file handle is wrong or file is not opened");
    if (origin == 1 && offset == 0)
        return handle->position;
    std::int64_t target = origin == 1 ? handle->position + offset : origin == 2 ? handle->size + offset : offset;
    if (target > handle->size) {
        if (!OpensForWriting(handle->openFlags))
            PanicError(__FILE__, __LINE__, "Zobrel::PackedBundle.SeekFile(): file is not opened in write mode");
        // The writer's data ends the bundle file, so this lengthens both.
        std::int64_t end = handle->entry->dataOffset + target;
        if (Disk()->SeekFile(file_, end, 0) != end)
            return -1;
        handle->size = target;
    }
    handle->position = std::max<std::int64_t>(target, 0);
    return handle->position;
}

bool PackedBundle::SetEndOfFile(FileHandle* handle)
{
    std::lock_guard guard(lock_);
    ValidateHandle(handle, __FILE__, __LINE__,
        "Zobrel::PackedBundle.SetEndOfFile(): file handle is wrong or file is not opened");
    if (!OpensForWriting(handle->openFlags))
        PanicError(__FILE__, __LINE__, "Zobrel::PackedBundle.SetEndOfFile(): file is not opened in write mode");
    handle->size = handle->position;
    return true;
}

bool PackedBundle::CreateDirectory(const std::string& path, bool recursive)
{
    std::lock_guard guard(lock_);
    std::string name = PackedBundleDirectory::NormalizeName(path);
    if (PathExists(name, FIND_DIRECTORY))
        return true;
    if (PathExists(name, FIND_FILE))
        return false;
    std::string parent = PackedBundleDirectory::NormalizeName(ExtractBranch(name));
    if (recursive && !parent.empty() && !CreateDirectory(parent, true))
        return false;
    if (!PathExists(parent, FIND_DIRECTORY))
        return false;
    PackedBundleEntry entry;
    entry.flags = PackedBundleEntry::DIRECTORY;
    entry.nameOffset = directory_.AddName(name);
    directory_.Store(entry);
    changed_ = true;
    return true;
}

bool PackedBundle::RemoveDirectory(const std::string&, bool)
{
    PanicError(__FILE__, __LINE__, "Zobrel::BundledFileSystem.RemoveDirectory(): not implemented");
}

bool PackedBundle::DeleteFile(const std::string&)
{
    PanicError(__FILE__, __LINE__, "Zobrel::BundledFileSystem.DeleteFile(): not implemented");
}

} // namespace Zobrel
