#pragma once

#include "Common/Objects/OTextArchive.h"
#include "Common/Storage/OwnedFileStream.h"

namespace Zobrel {

// A text archive written, with LF line ends, to a file in the bundle for
// writing; the file is complete when the archive is destroyed.
class OTextFileArchive : private Detail::OwnedFileStream, public OTextArchive {
public:
    explicit OTextFileArchive(const std::string& path)
        : OwnedFileStream(path, OPEN_WRITE | OPEN_CREATE_ALWAYS), OTextArchive(fileStream_, 0)
    {
    }
};

} // namespace Zobrel
