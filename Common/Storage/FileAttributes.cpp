/*
 * Builds and queries the attribute database. LoadAll walks every mounted folder, root first, and
 * Parse reads each folder's ".attributes" file as records of a quoted pattern, a name and a quoted
 * value. ResolvePattern turns the pattern into a case-folded path prefix, and the record is
 * appended to the list for its lower-cased name. Get searches that list from the newest record
 * back and returns the first one whose prefix begins the queried path; the typed getters parse
 * that text.
 */
#include "Common/Storage/FileAttributes.h"

#include "Common/Storage/Lexer.h"
#include "Common/Core/NameCase.h"
#include "Common/Core/Paths.h"
#include "Common/Core/Strings.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileStream.h"

namespace Zobrel {

FileAttributes* FileAttributes::GetInstance()
{
    static FileAttributes instance;
    return &instance;
}

void FileAttributes::LoadAll()
{
    attributes_.clear();
    BundleSystem* bundles = BundleSystem::GetInstance();
    std::vector<std::string> folders;
    // Byte order puts every folder before its subfolders.
    bundles->GetDirectoryContents(folders, "", FIND_DIRECTORY, true);
    // An empty name for the root goes first, so the root's file is read before any subfolder's.
    folders.insert(folders.begin(), std::string());
    for (const std::string& folder : folders) {
        std::string file = ConcatPaths(folder, ".attributes");
        if (bundles->PathExists(file, FIND_FILE_DIRECTORY))
            Parse(file, folder);
    }
}

bool FileAttributes::ResolvePattern(const std::string& folder, const std::string& pattern, std::string& prefix)
{
    std::string resolved;
    if (pattern == "*") {
        // "*" covers the whole folder: the folder's own path becomes the prefix.
        resolved = folder;
    } else {
        BundleSystem* bundles = BundleSystem::GetInstance();
        std::string full = ConcatPaths(folder, pattern);
        if (bundles->PathExists(full, FIND_FILE))
            resolved = ExtractPathWithoutExtension(full);
        else if (bundles->PathExists(full, FIND_DIRECTORY))
            resolved = full + "/";
        else
            return false;
    }
    prefix = FoldNameCase(GetNormalizedPath(resolved));
    return true;
}

void FileAttributes::Parse(const std::string& file, const std::string& folder)
{
    FileStream stream(file, OPEN_READ);
    Lexer lexer(stream);
    lexer.SetSourceName(file);
    lexer.SkipWhitespace();
    while (!lexer.IsEof()) {
        std::string pattern = lexer.ReadQuotedString();
        std::string name = LowerCase(lexer.ReadIdentifier());
        std::string value = lexer.ReadQuotedString();
        std::string prefix;
        // A pattern that names no existing file or folder drops its record.
        if (ResolvePattern(folder, pattern, prefix))
            attributes_[name].push_back(Entry { prefix, value });
        lexer.SkipWhitespace();
    }
}

std::string FileAttributes::Get(const std::string& path, const std::string& name, const std::string& fallback) const
{
    auto found = attributes_.find(LowerCase(name));
    if (found == attributes_.end())
        return fallback;
    std::string key = FoldNameCase(ExtractPathWithoutExtension(GetNormalizedPath(path)));
    const std::vector<Entry>& entries = found->second;
    // Example: key "sounds/ui/click" is begun by both "sounds/" and "sounds/ui/click"; the record
    // read later wins.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (key.compare(0, it->prefix.size(), it->prefix) == 0 && it->prefix.size() <= key.size())
            return it->value;
    return fallback;
}

bool FileAttributes::GetBool(const std::string& path, const std::string& name, bool fallback) const
{
    std::string value = Get(path, name, std::string());
    return value.empty() ? fallback : LowerCase(value) == "true";
}

float FileAttributes::GetFloat(const std::string& path, const std::string& name, float fallback) const
{
    std::string value = Get(path, name, std::string());
    float parsed = fallback;
    // parsed keeps the fallback if ParseFloat fails, though the fallback is returned in that case
    // anyway.
    return !value.empty() && ParseFloat(value.c_str(), &parsed) ? parsed : fallback;
}

int FileAttributes::GetInt(const std::string& path, const std::string& name, int fallback) const
{
    std::string value = Get(path, name, std::string());
    int parsed = fallback;
    return !value.empty() && ParseInt(value.c_str(), &parsed) ? parsed : fallback;
}

} // namespace Zobrel
