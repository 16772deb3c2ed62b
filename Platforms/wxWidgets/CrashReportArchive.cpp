#include "Platforms/wxWidgets/CrashReportArchive.h"

#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Zobrel::wxWidgets {

namespace {

// How many other names an archive tries when its own is taken.
constexpr int ARCHIVE_NAME_ATTEMPTS = 100;

// The temporary folder as the bytes the environment holds: the toolkit reads
// it through the locale and falls back to "/tmp" for a name it cannot
// convert.
std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    struct stat status;
    if (!folder || !*folder || ::stat(folder, &status) != 0 || !S_ISDIR(status.st_mode))
        return "/tmp";
    return folder;
}

std::string NativeName(const wxString& name) { return std::string(name.fn_str()); }

} // namespace

CrashReportArchive::CrashReportArchive()
    : folder_(IsOk() ? NativeName(GetDirectory()) : std::string())
{
}

CrashReportArchive::~CrashReportArchive() = default;

int CrashReportArchive::CreateArchiveFile()
{
    const std::string base = TemporaryFolder() + folder_.substr(folder_.rfind('/'));
    for (int attempt = 0; attempt < ARCHIVE_NAME_ATTEMPTS; ++attempt) {
        const std::string path = attempt == 0 ? base + ".zip" : base + "-" + std::to_string(attempt) + ".zip";
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            archivePath_ = path;
            return descriptor;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

bool CrashReportArchive::WriteArchive(int descriptor)
{
    // The stream closes the descriptor.
    wxFileOutputStream output(descriptor);
    wxZipOutputStream archive(output, 9);
    wxString name, description;
    for (size_t n = 0; n < GetFilesCount(); ++n) {
        GetFile(n, &name, &description);
        auto* entry = new wxZipEntry(name);
        entry->SetComment(description);
        if (!archive.PutNextEntry(entry))
            return false;
        wxFFileInputStream input(wxString((folder_ + "/").c_str(), *wxConvFileName) + name);
        if (!input.IsOk() || !archive.Write(input).IsOk())
            return false;
    }
    return archive.Close() && output.Close();
}

bool CrashReportArchive::DoProcess()
{
    // Processing again (after the preview) writes the archive anew.
    RemoveArchive();
    if (GetFilesCount() == 0)
        return false;
    const int descriptor = CreateArchiveFile();
    if (descriptor < 0)
        return false;
    if (WriteArchive(descriptor))
        return true;
    RemoveArchive();
    return false;
}

void CrashReportArchive::RemoveArchive()
{
    if (!archivePath_.empty())
        ::unlink(archivePath_.c_str());
    archivePath_.clear();
}

void CrashReportArchive::RemoveFolder()
{
    if (folder_.empty())
        return;
    wxString name, description;
    for (size_t n = 0; n < GetFilesCount(); ++n)
        if (GetFile(n, &name, &description))
            ::unlink((folder_ + "/" + NativeName(name)).c_str());
    // A file whose writing failed is in the folder but not in the list; a
    // listing of the folder finds it, where a descriptor is left for one.
    if (::rmdir(folder_.c_str()) != 0)
        wxFileName::Rmdir(wxString(folder_.c_str(), *wxConvFileName), wxPATH_RMDIR_RECURSIVE);
    folder_.clear();
    Reset();
}

} // namespace Zobrel::wxWidgets
