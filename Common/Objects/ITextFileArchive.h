#pragma once

#include "Common/Objects/ITextArchive.h"
#include "Common/Storage/OwnedFileStream.h"

namespace Zobrel {

// A text archive read from a file found through the bundle system.
class ITextFileArchive : private Detail::OwnedFileStream, public ITextArchive {
public:
    explicit ITextFileArchive(const std::string& path)
        : OwnedFileStream(path, OPEN_READ | OPEN_THROUGH), ITextArchive(fileStream_, path)
    {
    }
};

} // namespace Zobrel
