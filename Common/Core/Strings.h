#pragma once

// The engine's string library. Byte strings hold UTF-8 (or ASCII); character
// classes and case changes are ASCII only. Positions are 0-based and searches
// answer -1 when nothing is found. Numbers are formatted and parsed the same
// whatever the process locale is.

#include <cstdarg>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Zobrel {

// ---- Formatting --------------------------------------------------------

// printf-style into `buffer` of `size` bytes, always NUL-terminated. Returns
// the length, or -1 when the text was cut (or the buffer is null or empty).
int FormatToBuffer(int size, char* buffer, const char* format, ...) __attribute__((format(printf, 3, 4)));
int VFormatToBuffer(int size, char* buffer, const char* format, va_list args);

// printf-style formatting of texts up to 16383 characters; longer is fatal.
std::string Sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VSprintf(const char* format, va_list args);

// Formats into a heap buffer of `size` bytes and assigns a non-empty result
// to `out`. Returns the length, or -1 when it does not fit.
int VSprintfToString(std::string& out, int size, const char* format, va_list args);

// The returned text lives in a per-thread buffer until the next call of the
// same function on the same thread.
const char* IntToString(int value);
const char* UIntToString(unsigned value);
// "%0.5f"; NaN gives "0".
const char* FloatToString(float value);

// ---- Parsing -----------------------------------------------------------

// Lenient: blanks anywhere are skipped, one "-" and (for floats) one "." or
// "," are allowed, anything else fails. On failure `out` is left as it was.
bool ParseFloat(const char* text, float* out);
bool ParseInt(const char* text, int* out);

// ---- Comparison (a null C string counts as absent) ---------------------

int StringCompare(const char* a, const char* b);
int StringCompare(const std::string& a, const char* b);
int StringCompare(const char* a, const std::string& b);
int StringCompare(const std::string& a, const std::string& b);

// Answers the difference of the first differing bytes after folding A-Z.
int StringCompareNoCase(const char* a, const char* b);
int StringCompareNoCase(const std::string& a, const char* b);
int StringCompareNoCase(const char* a, const std::string& b);
int StringCompareNoCase(const std::string& a, const std::string& b);

bool StringEquals(const char* a, const char* b);
bool StringEquals(const std::string& a, const char* b);
bool StringEquals(const char* a, const std::string& b);
bool StringEquals(const std::string& a, const std::string& b);

bool IsEmptyString(const char* text);

// ---- Search ------------------------------------------------------------

constexpr int STRING_END = -1; // "from the end" for the backward searches

int StringFind(const std::string& text, char pattern, int from = 0);
int StringFind(const std::string& text, const std::string& pattern, int from = 0);
int StringFind(const std::string& text, const char* pattern, int from = 0); // null pattern: 0
int StringFind(const char* text, char pattern, int from = 0);
int StringFind(const char* text, const char* pattern, int from = 0);
int StringFind(const std::string& text, const std::string& pattern, int from, int to);
int StringFind(const std::string& text, char pattern, int from, int to);

int StringFindLast(const std::string& text, char pattern, int from = STRING_END);
int StringFindLast(const std::string& text, const std::string& pattern, int from = STRING_END);
int StringFindLast(const std::string& text, const char* pattern, int from = STRING_END); // null: min(from, length)
int StringFindLast(const char* text, char pattern, int from = STRING_END);
int StringFindLast(const char* text, const char* pattern, int from = STRING_END);
int StringFindLast(const std::string& text, const std::string& pattern, int from, int to);
int StringFindLast(const std::string& text, char pattern, int from, int to);

int StringFindFirstOf(const std::string& text, const std::string& set, int from = 0);
int StringFindFirstOf(const char* text, const char* set, int from = 0);
int StringFindFirstOf(const std::string& text, const std::string& set, int from, int to);
int StringFindLastOf(const std::string& text, const std::string& set, int from = STRING_END);
int StringFindLastOf(const char* text, const char* set, int from = STRING_END);
int StringFindLastOf(const std::string& text, const std::string& set, int from, int to);
int StringFindFirstNotOf(const std::string& text, const std::string& set, int from = 0);
int StringFindLastNotOf(const std::string& text, const std::string& set, int from = STRING_END);

// ---- Substrings, case and trimming -------------------------------------

std::string LeftStr(const std::string& s, int count);
std::string LeftStr(const char* s, int count);
std::string RightStr(const std::string& s, int count);
std::string RightStr(const char* s, int count);
std::string MidStr(const std::string& s, int start, int count);
std::string MidStr(const char* s, int start, int count);
// `other` written over s from `position` on; the result never grows.
std::string Paste(const std::string& s, int position, const std::string& other);

std::string LowerCase(const std::string& s);
std::string UpperCase(const std::string& s);
char LowerChar(char c);
char UpperChar(char c);

// Without the spaces (' ' only) or the bytes of `set` at either end.
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
std::string Trim(const std::string& s, const char* set);
std::string TrimLeft(const std::string& s, const char* set);
std::string TrimRight(const std::string& s, const char* set);

// ---- Editing -----------------------------------------------------------

// Replaces every occurrence, left to right, never searching inserted text
// again. A null or empty pattern changes nothing; a null replacement is "".
void ReplaceAll(std::string& s, const char* pattern, const char* replacement);
void ReplaceAll(std::string& s, const std::string& pattern, const std::string& replacement);
void ReplaceChar(std::string& s, char from, char to);
void EraseChars(char* s, int position, int count);
void EraseChars(std::string& s, int position, int count);

// Pieces between separators; an empty text gives none and a separator at
// the very end gives no empty last piece.
std::vector<std::string> SplitString(const std::string& s, char separator);
std::vector<std::string> SplitStringBy(const std::string& s, const char* set);

// ---- Text encoding -----------------------------------------------------

// One code unit per byte; bytes above 0x7F become "?".
std::u16string WidenString(const std::string& s);
std::u16string Utf8ToWide(const std::string& s);
std::string WideToUtf8(const std::u16string& s);
// Windows editors start UTF-8 texts with a byte-order mark; every reader of
// the game's texts skips it.
constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// The length of the byte-order mark `text` starts with: 3, or 0 for none.
std::size_t ByteOrderMarkLength(std::string_view text);
// Appends the UTF-8 bytes of one code point.
void AppendUtf8(std::string& out, unsigned codePoint);
// Decodes one lenient UTF-8 sequence and advances the cursor. Stray bytes
// pass through as their own value. The first form stops at a NUL byte.
unsigned DecodeUtf8(const char*& cursor);
unsigned DecodeUtf8(const char*& cursor, const char* end);

// ---- Names -------------------------------------------------------------

// The readable name of a type ("Zobrel::FileSystem").
std::string GetTypeName(const std::type_info& type);

} // namespace Zobrel
