#pragma once

#include "Common/Storage/FileStream.h"

#include <string>

namespace Zobrel::Detail {

// Holds a file stream for an archive that owns its file. Listed as the
// archive's first base, it is opened before the archive binds to it and
// closed only after the archive is gone.
class OwnedFileStream {
protected:
    OwnedFileStream(const std::string& path, int flags)
        : fileStream_(path, flags)
    {
    }

    FileStream fileStream_;
};

} // namespace Zobrel::Detail
