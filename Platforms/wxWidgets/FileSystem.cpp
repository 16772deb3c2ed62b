#include "Platforms/wxWidgets/FileSystem.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Paths.h"
#include "Common/Core/Strings.h"
#include "Platforms/wxWidgets/XdgFolders.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <set>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Zobrel::wxWidgets {

namespace {

constexpr int ZERO_FILL_CHUNK = 32768;

enum class Kind { Missing, File, Directory };

Kind KindOf(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return Kind::Missing;
    return S_ISDIR(status.st_mode) ? Kind::Directory : Kind::File;
}

int OpenMode(int flags)
{
    int mode = (flags & OPEN_READ) && (flags & OPEN_WRITE) ? O_RDWR : (flags & OPEN_WRITE) ? O_WRONLY : O_RDONLY;
    if (flags & OPEN_CREATE_ALWAYS)
        mode |= O_CREAT | O_TRUNC;
    else if (flags & OPEN_CREATE_NEW)
        mode |= O_CREAT | O_EXCL | O_NOFOLLOW;
    return mode | O_CLOEXEC;
}

// Opens `path` when it is a regular file (or a link to one), with its
// status; -1 otherwise, with errno set, EISDIR for a folder and 0 for any
// other kind. The open itself never waits: a FIFO or a device would block
// it until a writer or the device answered, however long that takes.
int OpenRegularFile(const std::string& path, int mode, mode_t permissions, struct stat& status)
{
    const int descriptor = ::open(path.c_str(), mode | O_NONBLOCK | O_NOCTTY, permissions);
    if (descriptor < 0) {
        // A FIFO without a reader, a device without its driver, a socket.
        if (errno == ENXIO)
            errno = 0;
        return -1;
    }
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
        && ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) == 0)
        return descriptor;
    const int failure = errno;
    ::close(descriptor);
    errno = S_ISDIR(status.st_mode) ? EISDIR : S_ISREG(status.st_mode) ? failure : 0;
    return -1;
}

// Writes all `count` bytes unless the system refuses; `done` counts those
// written. 0, or the errno of the refusal (ENOSPC for a write that makes no
// progress).
int WriteAll(int descriptor, const char* bytes, size_t count, size_t& done)
{
    done = 0;
    while (done < count) {
        ssize_t put = ::write(descriptor, bytes + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno : ENOSPC;
        done += static_cast<size_t>(put);
    }
    return 0;
}

// Sorted names of a folder's entries, split into folders and the rest.
void ReadEntries(const std::string& folder, std::vector<std::string>& folders, std::vector<std::string>& files)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
            isFolder = KindOf(folder + "/" + name) == Kind::Directory;
        (isFolder ? folders : files).push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
}

// A folder as the system knows it, whatever names and links lead to it.
struct FolderIdentity {
    dev_t device;
    ino_t inode;
    auto operator<=>(const FolderIdentity&) const = default;
};

// The folder `path` and every folder above it up to "/", by what they are
// on the disk (links resolved); empty when `path` cannot be resolved.
std::vector<FolderIdentity> FolderAndItsParents(const std::string& path)
{
    std::vector<FolderIdentity> chain;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return chain;
    std::string walk = real;
    std::free(real);
    for (;;) {
        struct stat status;
        if (::stat(walk.empty() ? "/" : walk.c_str(), &status) == 0)
            chain.push_back({ status.st_dev, status.st_ino });
        if (walk.empty())
            return chain;
        walk.erase(walk.rfind('/'));
    }
}

// The start of the names of the files beside `name` that saves write:
// "<name>.saving.", the name cut short where the whole would not leave room
// for the longest process id and random part within the longest name the
// system allows.
std::string ReplacementPrefix(const std::string& name)
{
    constexpr size_t LONGEST_TAIL = sizeof "4294967295.ffffffff" - 1;
    const std::string suffix = std::string(Zobrel::FileSystem::REPLACING_SUFFIX) + ".";
    size_t kept = std::min(name.size(), NAME_MAX - LONGEST_TAIL - suffix.size());
    // Cut between characters, so the name stays valid UTF-8.
    while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
        --kept;
    return name.substr(0, kept) + suffix;
}

// A positive process id written in decimal digits alone.
bool ParseProcessId(std::string_view digits, long& id)
{
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    id = std::stol(std::string(digits));
    return id > 0;
}

// One listing of a folder, with its subfolders when recursive. Each folder
// is entered once: folders that link to each other would otherwise be
// listed once per path of links that leads to them, which grows with the
// factorial of their number.
class FolderListing {
public:
    FolderListing(std::vector<std::string>& out, int kind, bool recursive)
        : out_(out), kind_(kind), recursive_(recursive)
    {
    }

    void List(const std::string& native, const std::string& relative)
    {
        if (!recursive_) {
            ListFolder(native, relative);
            return;
        }
        enclosing_ = FolderAndItsParents(native);
        if (!enclosing_.empty())
            listed_.insert(enclosing_.front());
        ClaimPlainTree(native);
        ListFolder(native, relative);
    }

private:
    // Marks the folders under `native` that are reached without links: they
    // are listed under their own paths, so a link to one is named but not
    // entered.
    void ClaimPlainTree(const std::string& native)
    {
        DIR* dir = ::opendir(native.c_str());
        if (!dir)
            return;
        std::vector<std::string> subfolders;
        while (dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == ".." || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN))
                continue;
            const std::string path = native + "/" + std::string(name);
            struct stat status;
            if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)
                && claimed_.insert({ status.st_dev, status.st_ino }).second)
                subfolders.push_back(path);
        }
        ::closedir(dir);
        for (const std::string& subfolder : subfolders)
            ClaimPlainTree(subfolder);
    }

    bool IsEnclosing(const FolderIdentity& folder) const
    {
        return std::find(enclosing_.begin(), enclosing_.end(), folder) != enclosing_.end();
    }

    // Lists the subfolder at `native` unless it was listed already or is one
    // of the enclosing folders: a link ("a -> .", "up -> ..", "root -> /")
    // or a mount that leads to a folder holding the one being listed would
    // list that folder inside itself without end, so it is named but not
    // entered. A linked folder elsewhere (shared assets) is listed as if it
    // were here, unless the tree holds it under a path of its own.
    void ListSubfolder(const std::string& native, const std::string& relative)
    {
        struct stat status;
        if (::lstat(native.c_str(), &status) != 0)
            return;
        const bool linked = S_ISLNK(status.st_mode);
        const std::vector<FolderIdentity> reached
            = linked ? FolderAndItsParents(native) : std::vector<FolderIdentity> { { status.st_dev, status.st_ino } };
        if (reached.empty() || IsEnclosing(reached.front()) || listed_.count(reached.front())
            || (linked && claimed_.count(reached.front())))
            return;
        listed_.insert(reached.front());
        if (linked)
            ClaimPlainTree(native);
        const size_t depth = enclosing_.size();
        for (const FolderIdentity& folder : reached)
            if (!IsEnclosing(folder))
                enclosing_.push_back(folder);
        ListFolder(native, relative);
        enclosing_.resize(depth);
    }

    void ListFolder(const std::string& native, const std::string& relative)
    {
        std::vector<std::string> folders, files;
        ReadEntries(native, folders, files);
        for (const std::string& folder : folders) {
            std::string name = ConcatPaths(relative, folder);
            if (kind_ & FIND_DIRECTORY)
                out_.push_back(name);
            if (recursive_)
                ListSubfolder(native + "/" + folder, name);
        }
        if (kind_ & FIND_FILE)
            for (const std::string& file : files)
                out_.push_back(ConcatPaths(relative, file));
    }

    std::vector<std::string>& out_;
    const int kind_;
    const bool recursive_;
    std::vector<FolderIdentity> enclosing_;
    std::set<FolderIdentity> listed_;
    std::set<FolderIdentity> claimed_;
};

} // namespace

FileSystem::~FileSystem()
{
    int closed = CloseAllFiles();
    if (closed > 0)
        DebugPrintString(Sprintf("%d file(s) were closed automatically at program termination (native FS)\n", closed));
}

int FileSystem::MapSystemError()
{
    return MapSystemError(errno);
}

void FileSystem::RecordOpenFailure()
{
    if (errno == 0)
        SetLastError(FS_ACCESS_DENIED); // not a regular file; no system error says so
    else
        MapSystemError();
}

int FileSystem::MapSystemError(int errorNumber)
{
    savedErrno_ = errorNumber;
    int code;
    switch (errorNumber) {
    case 0: code = FS_NO_ERROR; break;
    case ENOENT:
    case ENOTDIR: code = FS_NOT_FOUND; break;
    case EIO: code = FS_CRC_ERROR; break;
    case EACCES:
    case EISDIR: code = FS_ACCESS_DENIED; break;
    case EEXIST: code = FS_ALREADY_EXISTS; break;
    case ENOTEMPTY: code = FS_DIRECTORY_NOT_EMPTY; break;
    case ENAMETOOLONG: code = FS_PATH_TOO_LONG; break;
    default: code = FS_UNKNOWN_ERROR; break;
    }
    lastError_ = code;
    return code;
}

void FileSystem::SetLastError(int code)
{
    Zobrel::FileSystem::SetLastError(code);
    savedErrno_ = 0;
}

std::string FileSystem::GetSystemErrorText()
{
    return savedErrno_ == 0 ? std::string() : std::string(std::strerror(savedErrno_));
}

bool FileSystem::PathExists(const std::string& path, int kind)
{
    Kind found = KindOf(paths_.Resolve(path));
    if ((kind & FIND_FILE) && found == Kind::File)
        return true;
    return (kind & FIND_DIRECTORY) && found == Kind::Directory;
}

std::int64_t FileSystem::GetFileSize(FileHandle* handle)
{
    ValidateHandle(handle, __FILE__, __LINE__, "FileSystem.GetFileSize(): invalid file handle");
    return handle->size;
}

std::int64_t FileSystem::GetFileSizeByName(const std::string& path)
{
    struct stat status;
    if (::stat(paths_.Resolve(path).c_str(), &status) != 0) {
        MapSystemError();
        return -1;
    }
    return status.st_size;
}

FileHandle* FileSystem::OpenFile(const std::string& path, int flags)
{
    flags = CompleteOpenFlags(flags);
    if (flags & OPEN_CREATE_PARENTS) {
        std::string parent = ExtractBranch(path);
        if (!parent.empty() && !PathExists(parent, FIND_FILE_DIRECTORY) && !CreateDirectory(parent, true))
            return nullptr;
    }

    std::string native = paths_.Resolve(path);
    struct stat status;
    // Reading a folder, a FIFO or a device as a file makes no sense to any
    // caller.
    int descriptor = OpenRegularFile(native, OpenMode(flags), 0666, status);
    if (descriptor < 0) {
        RecordOpenFailure();
        return nullptr;
    }
    if (flags & (OPEN_CREATE_NEW | OPEN_CREATE_ALWAYS))
        paths_.ForgetParentOf(native);

    auto* handle = new FileHandle;
    handle->size = (flags & OPEN_CREATE_NEW) ? 0 : status.st_size;
    handle->openFlags = flags;
    handle->descriptor = descriptor;
    openHandles_.Add(handle);
    return handle;
}

void FileSystem::CloseFile(FileHandle* handle)
{
    if (!handle)
        return;
    std::lock_guard guard(lock_);
    ValidateHandle(handle, __FILE__, __LINE__, "FileSystem.CloseFile(): file handle is wrong or file is not opened");
    openHandles_.Remove(handle);
    ::close(handle->descriptor);
    delete handle;
}

int FileSystem::ReadFile(FileHandle* handle, void* buffer, int count)
{
    if (!buffer || count < 0) {
        SetLastError(FS_INVALID_PARAMETER);
        return -1;
    }
    std::lock_guard guard(lock_);
    ValidateHandle(handle, __FILE__, __LINE__, "FileSystem.ReadFile(): file handle is wrong or file is not opened");
    auto* bytes = static_cast<char*>(buffer);
    int done = 0;
    while (done < count) {
        ssize_t got = ::read(handle->descriptor, bytes + done, static_cast<size_t>(count - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            MapSystemError();
            handle->position += done;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<int>(got);
    }
    handle->position += done;
    return done;
}

int FileSystem::WriteFile(FileHandle* handle, const void* buffer, int count)
{
    if (!buffer || count < 0) {
        SetLastError(FS_INVALID_PARAMETER);
        return -1;
    }
    std::lock_guard guard(lock_);
    ValidateHandle(handle, __FILE__, __LINE__, "FileSystem.WriteFile(): file handle is wrong or file is not opened");
    size_t done = 0;
    const int failure = WriteAll(handle->descriptor, static_cast<const char*>(buffer), static_cast<size_t>(count), done);
    if (failure)
        MapSystemError(failure);
    handle->position += static_cast<std::int64_t>(done);
    handle->size = std::max(handle->size, handle->position);
    return failure ? -1 : count;
}

bool FileSystem::WriteZeros(FileHandle* handle, std::int64_t count)
{
    std::vector<char> zeros(static_cast<size_t>(std::min<std::int64_t>(count, ZERO_FILL_CHUNK)));
    while (count > 0) {
        const auto piece = static_cast<size_t>(std::min<std::int64_t>(count, ZERO_FILL_CHUNK));
        size_t put = 0;
        const int failure = WriteAll(handle->descriptor, zeros.data(), piece, put);
        handle->position += static_cast<std::int64_t>(put);
        handle->size = handle->position;
        count -= static_cast<std::int64_t>(put);
        if (failure) {
            MapSystemError(failure);
            return false;
        }
    }
    return true;
}

std::int64_t FileSystem::SeekFile(FileHandle* handle, std::int64_t offset, int origin)
{
    std::lock_guard guard(lock_);
    ValidateHandle(handle, __FILE__, __LINE__, "FileSystem.SeekFile(): file handle is wrong or file is not opened");
    std::int64_t target = offset;
    if (origin == 1) {
        if (offset == 0)
            return handle->position;
        target = handle->position + offset;
    } else if (origin == 2) {
        target = handle->size + offset;
    }

    if (target > handle->size) {
        off_t end = ::lseek(handle->descriptor, 0, SEEK_END);
        if (end < 0) {
            MapSystemError();
            return -1;
        }
        handle->position = handle->size = end;
        if (target > end && !WriteZeros(handle, target - end))
            return -1;
        if (handle->position != target) {
            // The file was already longer than this handle knew.
            off_t moved = ::lseek(handle->descriptor, target, SEEK_SET);
            if (moved < 0) {
                MapSystemError();
                return -1;
            }
            handle->position = moved;
        }
        return handle->position;
    }

    target = std::max<std::int64_t>(target, 0);
    off_t moved = ::lseek(handle->descriptor, target, SEEK_SET);
    if (moved < 0) {
        MapSystemError();
        return -1;
    }
    handle->position = moved;
    return moved;
}

bool FileSystem::SetEndOfFile(FileHandle* handle)
{
    std::lock_guard guard(lock_);
    ValidateHandle(handle, __FILE__, __LINE__, "FileSystem.SetEndOfFile(): file handle is wrong or file is not opened");
    int result;
    do
        result = ::ftruncate(handle->descriptor, handle->position);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        MapSystemError();
        return false;
    }
    handle->size = handle->position;
    return true;
}

bool FileSystem::SyncFile(FileHandle* handle)
{
    std::lock_guard guard(lock_);
    ValidateHandle(handle, __FILE__, __LINE__, "FileSystem.SyncFile(): file handle is wrong or file is not opened");
    if (::fsync(handle->descriptor) != 0) {
        MapSystemError();
        return false;
    }
    return true;
}

bool FileSystem::CopyContents(int from, int to)
{
    std::vector<char> chunk(ZERO_FILL_CHUNK * 2);
    for (;;) {
        ssize_t got = ::read(from, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            MapSystemError();
            return false;
        }
        if (got == 0)
            return true;
        size_t done = 0;
        if (int failure = WriteAll(to, chunk.data(), static_cast<size_t>(got), done)) {
            MapSystemError(failure);
            return false;
        }
    }
}

bool FileSystem::CopyFile(const std::string& source, const std::string& destination, bool failIfExists)
{
    std::string from = paths_.Resolve(source);
    std::string to = paths_.Resolve(destination);
    if (failIfExists && KindOf(to) != Kind::Missing) {
        MapSystemError(EEXIST);
        return false;
    }
    struct stat status;
    int input = OpenRegularFile(from, O_RDONLY | O_CLOEXEC, 0, status);
    if (input < 0) {
        RecordOpenFailure();
        return false;
    }
    // The copy replaces the destination only when it is complete and on the
    // disk, so a failed copy never leaves half a file.
    const bool copied = ReplaceFile(to, [this, input, &status](FileHandle* handle) {
        if (::fchmod(handle->descriptor, status.st_mode & 07777) != 0) {
            MapSystemError();
            return false;
        }
        return CopyContents(input, handle->descriptor);
    }) == REPLACE_DONE;
    ::close(input);
    return copied;
}

std::string FileSystem::NameReplacement(const std::string& path)
{
    // The process id tells a save still running from the leftover of one
    // that was killed; the random part makes the name hard to guess.
    thread_local std::mt19937 generator { std::random_device {}() };
    return ExtractBranch(path) + ReplacementPrefix(ExtractFileFullName(path))
        + Sprintf("%ld.%08x", static_cast<long>(::getpid()), static_cast<unsigned>(generator()));
}

void FileSystem::RemoveAbandonedReplacements(const std::string& path)
{
    const std::string prefix = ReplacementPrefix(ExtractFileFullName(path));
    std::string folder = ExtractBranch(paths_.Resolve(path));
    if (folder.empty())
        folder = "./";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> abandoned;
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix)
            continue;
        const std::string_view tail = name.substr(prefix.size());
        const size_t dot = tail.find('.');
        long owner = 0;
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == tail.size()
            || !ParseProcessId(tail.substr(0, dot), owner))
            continue;
        // Another save of this process may be writing it; a process that
        // still runs, whoever owns it, may be too.
        if (owner != ::getpid() && ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH)
            abandoned.push_back(folder + std::string(name));
    }
    ::closedir(dir);
    for (const std::string& leftover : abandoned)
        ::unlink(leftover.c_str());
}

bool FileSystem::Rename(const std::string& source, const std::string& destination)
{
    std::string from = paths_.Resolve(source);
    std::string to = paths_.Resolve(destination);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        if (errno != EXDEV || KindOf(from) != Kind::File) {
            MapSystemError();
            return false;
        }
        // Another device: the move becomes a copy and a removal.
        if (!CopyFile(from, to, false))
            return false;
        ::unlink(from.c_str());
    }
    paths_.ForgetParentOf(from);
    paths_.ForgetParentOf(to);
    return true;
}

bool FileSystem::CreateDirectory(const std::string& path, bool recursive)
{
    std::string native = paths_.Resolve(path);
    if (::mkdir(native.c_str(), 0777) == 0) {
        paths_.ForgetParentOf(native);
        return true;
    }
    int failure = errno;
    if (failure == EEXIST) {
        if (KindOf(native) == Kind::Directory)
            return true;
        MapSystemError(EEXIST);
        return false;
    }
    MapSystemError(failure);
    if (!recursive || failure != ENOENT)
        return false;
    std::string parent = ExtractBranch(path);
    if (parent.empty() || parent.size() >= path.size())
        return false;
    return CreateDirectory(parent, true) && CreateDirectory(path, false);
}

bool FileSystem::RemoveTree(const std::string& path)
{
    // Links are removed, never followed: removing a folder must not reach
    // into whatever a link inside it points to.
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) {
        MapSystemError();
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        if (::unlink(path.c_str()) != 0) {
            MapSystemError();
            return false;
        }
        return true;
    }
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    for (const std::string& name : names)
        if (!RemoveTree(path + "/" + name))
            return false;
    if (::rmdir(path.c_str()) != 0) {
        MapSystemError();
        return false;
    }
    return true;
}

bool FileSystem::RemoveDirectory(const std::string& path, bool recursive)
{
    std::string native = paths_.Resolve(path);
    paths_.ForgetParentOf(native);
    if (::rmdir(native.c_str()) == 0)
        return true;
    int failure = errno;
    if (!recursive || failure == ENOENT || failure == ENOTDIR) {
        MapSystemError(failure);
        return false;
    }
    return RemoveTree(native);
}

bool FileSystem::DeleteFile(const std::string& path)
{
    std::string native = paths_.Resolve(path);
    if (::unlink(native.c_str()) != 0)
        return false;
    paths_.ForgetParentOf(native);
    return true;
}

std::string FileSystem::GetCurrentDirectory()
{
    std::vector<char> buffer(PATH_MAX);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return GetNormalizedPath(std::string(buffer.data()) + "/");
}

bool FileSystem::SetCurrentDirectory(const std::string& path)
{
    paths_.ForgetAll();
    return ::chdir(paths_.Resolve(path).c_str()) == 0;
}

std::string FileSystem::GetExecutableDirectory()
{
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return std::string();
    return ExtractBranch(std::string(buffer.data(), static_cast<size_t>(length)));
}

std::string FileSystem::GetUserDataDirectory()
{
    return GetNormalizedPath(UserConfigFolder());
}

std::string FileSystem::MakeAbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return GetNormalizedPath(path);
    return GetNormalizedPath(GetCurrentDirectory() + "/" + path);
}

bool FileSystem::ListDirectory(std::vector<std::string>& out, const std::string& base, const std::string& relative,
    int kind, bool recursive)
{
    const std::string native = paths_.Resolve(ConcatPaths(base, relative));
    FolderListing(out, kind, recursive).List(native, relative);
    return true;
}

} // namespace Zobrel::wxWidgets
