#pragma once

#include "Common/Objects/IArchive.h"
#include "Common/Objects/OBinaryArchive.h"
#include "Common/Objects/OTextArchive.h"
#include "Common/Objects/Object.h"
#include "Common/Storage/MemoryStream.h"
#include "tests/Common/Objects/TestClasses.h"
#include "tests/fuzz/Support/FuzzFatal.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ObjectsFuzz {

using VandrilFuzz::FatalError;

// Reads one object with the archive reader `Reader` from the input; an
// object that was read is written again in both formats.
template <class Reader>
int ReadArchive(const uint8_t* data, size_t size)
{
    static const bool registered = (ObjectsTest::RegisterTestClasses(), true);
    (void)registered;
    Zobrel::MemoryStream input(data, static_cast<int>(size), 0);
    try {
        Reader archive(input, "fuzz input");
        std::unique_ptr<Zobrel::Object> object(Zobrel::ReadObjectFromArchive(archive));
        Zobrel::MemoryStream text;
        Zobrel::OTextArchive textOut(text, 0);
        object->Write(textOut);
        Zobrel::OBinaryArchive binaryOut;
        object->Write(binaryOut);
    } catch (const FatalError&) {
    }
    return 0;
}

} // namespace ObjectsFuzz
