#pragma once

#include <map>
#include <string>

namespace VandrilTest {

// The path after "Crash report: " in a run's output; empty when none.
std::string CrashReportPath(const std::string& output);

// Every file of a zip archive by name, each read whole and checked against
// its CRC; empty when the archive is missing, cut short or damaged.
std::map<std::string, std::string> ReadZipArchive(const std::string& path);

} // namespace VandrilTest
