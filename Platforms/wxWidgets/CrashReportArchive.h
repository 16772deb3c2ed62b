#pragma once

#include <wx/debugrpt.h>

#include <string>

namespace Zobrel::wxWidgets {

// A debug report compressed into a zip archive in `$TMPDIR` (`/tmp` when it
// is unset or no folder), named after the report's folder. The name is one
// anyone can predict, so the archive is only ever a file created afresh:
// where the name is taken (a leftover, or a link planted there), it goes
// under another. The folder's name is used as the bytes it is, whatever the
// locale. An archive that is not written whole is removed again.
class CrashReportArchive : public wxDebugReport {
public:
    CrashReportArchive();
    ~CrashReportArchive() override;

    // The archive's path once processing wrote it; empty otherwise.
    const std::string& ArchivePath() const { return archivePath_; }
    // Removes the archive, if one was written.
    void RemoveArchive();
    // Removes the report's folder with the files it lists, without needing a
    // descriptor (there may be none left), and forgets it.
    void RemoveFolder();

protected:
    bool DoProcess() override;

private:
    // Creates the archive's file; -1 when no name could be had.
    int CreateArchiveFile();
    bool WriteArchive(int descriptor);

    // The report's folder, also once a failed processing made the report
    // forget it; empty when none was made.
    std::string folder_;
    std::string archivePath_;
};

} // namespace Zobrel::wxWidgets
