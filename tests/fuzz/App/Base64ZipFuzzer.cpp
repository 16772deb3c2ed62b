// Any text given to UnzipFromBase64 must give a text or the fatal error, and
// any text must come back unchanged through ZipToBase64 and UnzipFromBase64.
#include "Common/App/ScriptUtilities.h"

#include "tests/fuzz/Support/FuzzFatal.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        Zobrel::UnzipFromBase64(text);
    } catch (const VandrilFuzz::FatalError&) {
    }
    if (Zobrel::UnzipFromBase64(Zobrel::ZipToBase64(text)) != text)
        std::abort();
    return 0;
}
