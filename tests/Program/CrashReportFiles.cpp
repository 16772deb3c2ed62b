/*
 * Pulls a crash report's path out of a run's output, and reads a zip archive into a map from entry
 * name to bytes; the map is empty unless every entry reads to a clean end and the count matches
 * the archive's directory.
 */
#include "CrashReportFiles.h"

#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <memory>

namespace VandrilTest {

std::string CrashReportPath(const std::string& output)
{
    const std::string label = "Crash report: ";
    const std::size_t at = output.find(label);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + label.size();
    // Without a trailing newline find gives npos, and substr clamps that oversized count to the
    // rest, so "Crash report: /tmp/r.zip" yields "/tmp/r.zip".
    return output.substr(start, output.find('\n', start) - start);
}

std::map<std::string, std::string> ReadZipArchive(const std::string& path)
{
    wxLogNull quiet;
    wxFFileInputStream file(wxString::FromUTF8(path));
    if (!file.IsOk())
        return {};
    wxZipInputStream zip(file);
    std::map<std::string, std::string> files;
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry())) {
        std::string bytes;
        char buffer[4096];
        while (zip.Read(buffer, sizeof buffer).LastRead() > 0)
            bytes.append(buffer, zip.LastRead());
        // The stream reports a CRC or length mismatch as an error at the end.
        if (zip.GetLastError() != wxSTREAM_EOF)
            return {};
        // A repeated name overwrites the earlier entry, so the map falls short of the total and
        // the archive is rejected below.
        files[entry->GetName().utf8_string()] = bytes;
    }
    // Only a whole archive ends with its central directory.
    if (zip.GetLastError() != wxSTREAM_EOF || zip.GetTotalEntries() != int(files.size()))
        return {};
    return files;
}

} // namespace VandrilTest
