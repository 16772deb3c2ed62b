#pragma once

#include <map>
#include <string>

namespace VandrilTest {

// Writes a packed bundle of `files` (name to bytes) with the engine's own
// bundle code, which writes no entries for their folders, as the authors'
// packing script does not.
void WritePackedBundle(const std::string& path, const std::map<std::string, std::string>& files);

} // namespace VandrilTest
