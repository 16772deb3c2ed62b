#pragma once

// Paths are byte strings separated by "/" and joined with one "/". The
// normalized form upper-cases the drive or scheme up to the first ":", turns
// "\" into "/", collapses runs of separators, drops "." segments and resolves
// ".." against the segment before it (keeping ".." that has nothing to remove).

#include <string>

namespace Zobrel {

std::string GetNormalizedPath(const std::string& path);
// Only the separators change: each run of "\" and "/" becomes one "/".
std::string GetCorrectlySlashedPath(const std::string& path);
std::string ConcatPaths(const std::string& first, const std::string& second);
bool IsPathAbsolute(const std::string& path);

// "a/b.txt" gives "b.txt", "b" and "txt"; trailing separators are skipped.
std::string ExtractFileFullName(const std::string& path);
std::string ExtractFileName(const std::string& path);
std::string ExtractFileExtension(const std::string& path);
// The text before the last separator or ":" ("a/b/c" gives "a/b").
std::string ExtractFilePath(const std::string& path);
// The folder part with its trailing "/" ("a\b\c" gives "a/b/").
std::string ExtractBranch(const std::string& path);
std::string ExtractPathWithoutExtension(const std::string& path);

} // namespace Zobrel
