/*
 * Formats printf-style text in the C locale, either into a caller's buffer, into per-thread static
 * buffers or into std::string, and parses numbers back in the same locale. VSprintf tries three
 * sizes in turn: the thread's 1024-byte buffer, then a 4092-byte heap buffer, then a 16384-byte
 * one, and panics when none holds the text. The parsers first strip blanks and reject any
 * character a plain decimal number cannot hold.
 */
#include "Common/Core/CLocale.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace Zobrel {

namespace Detail {

    locale_t CLocale()
    {
        // Made on the first call and kept for the program's life; a function-local static is
        // initialised once even when threads race to the first call.
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        return locale;
    }

} // namespace Detail

namespace {

    constexpr int STATIC_ATTEMPT_SIZE = 1024;
    constexpr int HEAP_ATTEMPT_SIZE = 4092;
    constexpr int LAST_ATTEMPT_SIZE = 16384;

    // Fatal messages may be formatted on the texture preloading thread, so
    // every thread formats into buffers of its own.
    thread_local char SprintfBuffer[STATIC_ATTEMPT_SIZE];
    // 16 bytes hold the longest int, "-2147483648", with its NUL; 64 bytes hold FLT_MAX printed
    // with five decimals (39 digits, a point and 5 digits).
    thread_local char IntBuffer[16];
    thread_local char UIntBuffer[16];
    thread_local char FloatBuffer[64];

    // Returns whether VSprintf may stop: false only when formatting fails, which happens when the
    // text needs 4092 bytes or more, since one byte goes to the NUL.
    bool HeapAttempt(std::string& out, const char* format, va_list args)
    {
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[HEAP_ATTEMPT_SIZE]);
        if (!buffer)
            return true; // out of memory: the result stays empty
        const int length = VFormatToBuffer(HEAP_ATTEMPT_SIZE, buffer.get(), format, args);
        if (length < 0)
            return false;
        out.assign(buffer.get(), length);
        return true;
    }

} // namespace

// Returns the length without the NUL only when the whole text fit, else -1. With size 8,
// formatting 123456789 makes vsnprintf report 9, so the call gives -1 while the buffer holds the
// truncated "1234567".
int VFormatToBuffer(int size, char* buffer, const char* format, va_list args)
{
    if (!format)
        PanicError(__FILE__, __LINE__, "Zobrel::FormatToBuffer(): no format");
    if (!buffer || size <= 0)
        return -1;
    Detail::ScopedCLocale cLocale;
    const int length = std::vsnprintf(buffer, size, format, args);
    if (length < 0) {
        // After an encoding error the buffer's contents are unspecified, so a leading NUL leaves
        // callers an empty string.
        buffer[0] = '\0';
        return -1;
    }
    return length < size ? length : -1;
}

int FormatToBuffer(int size, char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = VFormatToBuffer(size, buffer, format, args);
    va_end(args);
    return length;
}

// Out is assigned only for a nonempty result; an empty text or any failure leaves it as it was. A
// failed allocation also gives -1.
int VSprintfToString(std::string& out, int size, const char* format, va_list args)
{
    if (size <= 0)
        return -1;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    if (!buffer)
        return -1;
    const int length = VFormatToBuffer(size, buffer.get(), format, args);
    if (length > 0)
        out.assign(buffer.get(), length);
    return length;
}

std::string VSprintf(const char* format, va_list args)
{
    std::string result;
    va_list attempt;

    // Each attempt needs its own va_copy: a va_list that vsnprintf has consumed cannot be read
    // again.
    va_copy(attempt, args);
    int length = VFormatToBuffer(STATIC_ATTEMPT_SIZE, SprintfBuffer, format, attempt);
    va_end(attempt);
    // A length of 0 also lands here and returns an empty string.
    if (length >= 0) {
        result.assign(SprintfBuffer, length);
        return result;
    }

    va_copy(attempt, args);
    const bool done = HeapAttempt(result, format, attempt);
    va_end(attempt);
    if (done)
        return result;

    va_copy(attempt, args);
    length = VSprintfToString(result, LAST_ATTEMPT_SIZE, format, attempt);
    va_end(attempt);
    // Reached when 16384 bytes do not hold the text, and also when that buffer could not be
    // allocated.
    if (length < 0)
        PanicError(__FILE__, __LINE__, "Zobrel::Sprintf(): resulting string is too long");
    return result;
}

std::string Sprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = VSprintf(format, args);
    va_end(args);
    return result;
}

const char* IntToString(int value)
{
    // The returned pointer is the thread's own buffer, overwritten by this thread's next call.
    FormatToBuffer(sizeof IntBuffer, IntBuffer, "%i", value);
    return IntBuffer;
}

const char* UIntToString(unsigned value)
{
    FormatToBuffer(sizeof UIntBuffer, UIntBuffer, "%u", value);
    return UIntBuffer;
}

const char* FloatToString(float value)
{
    // NaN is reported as "0" rather than the "nan" printf would write. 1.5f becomes "1.50000".
    if (std::isnan(value))
        return "0";
    FormatToBuffer(sizeof FloatBuffer, FloatBuffer, "%0.5f", value);
    return FloatBuffer;
}

namespace {

    // Keeps the characters a number may hold, skipping blanks; false when
    // the text holds anything else or a second sign or separator.
    bool CollectNumber(const char* text, bool allowSeparator, std::string& kept)
    {
        // Blanks are dropped before parsing, so " 1 2 " is kept as "12"; an empty or all-blank
        // text passes with nothing kept and parses as 0.
        bool seenMinus = false;
        bool seenSeparator = false;
        for (const char* c = text; *c; ++c) {
            if (*c == ' ' || *c == '\t')
                continue;
            if (*c == '-') {
                if (seenMinus)
                    return false;
                seenMinus = true;
            } else if (*c == '.' || *c == ',') {
                if (!allowSeparator || seenSeparator)
                    return false;
                seenSeparator = true;
            } else if (*c < '0' || *c > '9') {
                return false;
            }
            kept.push_back(*c);
        }
        return true;
    }

} // namespace

// On false, *out is left untouched; strtod_l in the C locale reads "." as the decimal point
// whatever locale the process uses.
bool ParseFloat(const char* text, float* out)
{
    std::string kept;
    if (!text || !CollectNumber(text, true, kept))
        return false;
    *out = static_cast<float>(strtod_l(kept.c_str(), nullptr, Detail::CLocale()));
    return true;
}

// Separators are refused here, so "1.5" fails; on false, *out is left untouched.
bool ParseInt(const char* text, int* out)
{
    std::string kept;
    if (!text || !CollectNumber(text, false, kept))
        return false;
    *out = static_cast<int>(std::strtol(kept.c_str(), nullptr, 10));
    return true;
}

} // namespace Zobrel
