#pragma once

#include <map>
#include <string>
#include <vector>

namespace Zobrel {

// Named text values that ".attributes" files attach to their folder, its
// subfolders or single files, read once from every folder of the mounted
// content. A value applies to every path its prefix begins; the most
// specific one read (deeper folders after their parents, later records
// after earlier ones) wins.
class FileAttributes {
public:
    static FileAttributes* GetInstance();

    // Rebuilds the database from every folder's ".attributes" file.
    void LoadAll();

    std::string Get(const std::string& path, const std::string& name, const std::string& fallback) const;
    // True exactly when the value is "true" in any letter case; an empty
    // or missing value gives the fallback.
    bool GetBool(const std::string& path, const std::string& name, bool fallback) const;
    float GetFloat(const std::string& path, const std::string& name, float fallback) const;
    int GetInt(const std::string& path, const std::string& name, int fallback) const;

private:
    struct Entry {
        std::string prefix; // normalized, its letter case folded
        std::string value;
    };

    void Parse(const std::string& file, const std::string& folder);
    // The prefix a record's pattern covers; false when it names nothing.
    static bool ResolvePattern(const std::string& folder, const std::string& pattern, std::string& prefix);

    std::map<std::string, std::vector<Entry>> attributes_;
};

} // namespace Zobrel
