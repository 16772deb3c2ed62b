/*
 * Fuzzes object reading by running the shared archive target with the binary reader.
 */
#include "Common/Objects/IBinaryArchive.h"
#include "tests/fuzz/Objects/ArchiveFuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ObjectsFuzz::ReadArchive<Zobrel::IBinaryArchive>(data, size);
}
