/*
 * Helpers that run a writer callback into a string and feed a string to a reader callback, through
 * an in-memory stream. A text archive writes straight to the stream. A binary archive is filled in
 * memory and saved to the stream only after the callback returns.
 */
#include "ArchiveRoundTrip.h"

#include "Common/Objects/IBinaryArchive.h"
#include "Common/Objects/ITextArchive.h"
#include "Common/Objects/OBinaryArchive.h"
#include "Common/Objects/OTextArchive.h"
#include "Common/Storage/MemoryStream.h"

namespace AnimationTest {

using namespace Zobrel;

const char* ToString(ArchiveForm form)
{
    return form == ArchiveForm::Text ? "text" : "binary";
}

std::string WriteArchive(ArchiveForm form, const std::function<void(OArchive&)>& write)
{
    MemoryStream stream;
    if (form == ArchiveForm::Text) {
        OTextArchive archive(stream, 0);
        write(archive);
    } else {
        OBinaryArchive archive;
        write(archive);
        // Saving after the callback puts the whole binary archive in the stream before its
        // contents are taken out as a string.
        archive.SaveToStream(stream);
    }
    return stream.GetContentsAsString();
}

void ReadArchive(ArchiveForm form, const std::string& bytes, const std::function<void(IArchive&)>& read)
{
    MemoryStream stream(bytes.data(), static_cast<int>(bytes.size()), MemoryStream::AUTO_RESIZE);
    if (form == ArchiveForm::Text) {
        ITextArchive archive(stream, "test archive");
        read(archive);
    } else {
        IBinaryArchive archive(stream, "test archive");
        read(archive);
    }
}

} // namespace AnimationTest
