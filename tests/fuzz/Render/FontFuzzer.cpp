// Reads the input as a font file (text or binary archive) with one blank
// page image, then lays text out with it. Damage must end in the engine's
// fatal error, never in a crash.
#include "Common/Render/Font.h"
#include "tests/Common/Render/FontTestSupport.h"
#include "tests/fuzz/Support/FuzzFatal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace Zobrel;

namespace {

void LayOutText(const Font& font)
{
    const std::u16string text = u"Ab, c\u00e9\nWWW \u4e2d\u6587 x";
    Vector2 size;
    font.MeasureString(size, text, 1.5f);
    font.CalcTextHeight(text, 40.0f, 12.0f, 2.0f);
    // Line by line, as text is wrapped; the line after the last one is 0.
    for (int start = 0, next = 0; start < int(text.size()); start = next) {
        const int end = font.FindLineBreak(start, 30.0f, text, 1.0f);
        next = font.SkipLineBreak(std::max(end, start + 1), text);
        if (next <= start)
            break;
    }
    font.GetKerning(u'A', u'b');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = (RegisterFontClasses(), true);
    (void)registered;
    static RenderTest::ScopedMemoryPages pagesInMemory;
    try {
        auto font = RenderTest::MakeFont(std::string(reinterpret_cast<const char*>(data), size));
        LayOutText(*font);
    } catch (const VandrilFuzz::FatalError&) {
    }
    return 0;
}
