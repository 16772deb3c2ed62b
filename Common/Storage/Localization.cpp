/*
 * Keeps a case-sensitive map of translated texts and moves it to and from a bracketed text file.
 * Load rejects UTF-16 and UTF-32 signatures, then loops: skip to "[", read the key up to "]", and
 * take everything up to the next "[" as the text. Save writes a UTF-8 signature and then, for each
 * entry, "[key]", a line break, the text and two line breaks, which the trimming on load removes
 * again.
 */
#include "Common/Storage/Localization.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileStream.h"

namespace Zobrel {

namespace {

// The bytes before the next `stop`, leaving the stream on it.
std::string ReadUntil(Stream& stream, char stop)
{
    std::string text;
    char byte;
    while (stream.ReadByte(byte)) {
        if (byte == stop) {
            // Stepping back one byte leaves the stop character unread, so the caller decides
            // whether to skip it.
            stream.Seek(-1, 1);
            break;
        }
        text += byte;
    }
    return text;
}

void DropPrefix(std::string& text, char c)
{
    if (!text.empty() && text.front() == c)
        text.erase(0, 1);
}

void DropSuffix(std::string& text, char c)
{
    if (!text.empty() && text.back() == c)
        text.pop_back();
}

// One line break of either kind after "]", up to two at the end.
std::string TrimLineBreaks(std::string text)
{
    // This strips one leading break, either "\r\n" or "\n", and up to two trailing ones, so
    // "\nHi\n\n" becomes "Hi".
    DropPrefix(text, '\r');
    DropPrefix(text, '\n');
    for (int i = 0; i < 2; ++i) {
        DropSuffix(text, '\n');
        DropSuffix(text, '\r');
    }
    return text;
}

} // namespace

int Localization::DetectByteOrder(Stream& stream)
{
    stream.Seek(0, 0);
    char first, second;
    if (!stream.ReadByte(first) || !stream.ReadByte(second))
        return BYTE_ORDER_NONE;
    auto byte = [](char c) { return static_cast<unsigned char>(c); };
    if (byte(first) == 0xFE && byte(second) == 0xFF)
        return BYTE_ORDER_UTF16_BE;
    if (byte(first) == 0xFF && byte(second) == 0xFE)
        return BYTE_ORDER_UTF16_LE;
    char third, fourth;
    if (byte(first) == 0xEF && byte(second) == 0xBB && stream.ReadByte(third) && byte(third) == 0xBF)
        return BYTE_ORDER_UTF8;
    // The UTF-8 test may already have read a third byte, so the UTF-32 test rereads from offset 2.
    stream.Seek(2, 0);
    if (first == 0 && second == 0 && stream.ReadByte(third) && stream.ReadByte(fourth) && byte(third) == 0xFE
        && byte(fourth) == 0xFF)
        return BYTE_ORDER_UTF32_BE;
    stream.Seek(0, 0);
    return BYTE_ORDER_NONE;
}

void Localization::Load(const std::string& path)
{
    if (!BundleSystem::GetInstance()->PathExists(path, FIND_FILE))
        return;
    FileStream stream(path, OPEN_READ | OPEN_THROUGH);
    int order = DetectByteOrder(stream);
    if (order != BYTE_ORDER_NONE && order != BYTE_ORDER_UTF8)
        PanicErrorString(__FILE__, __LINE__, Sprintf("Unsupported byte order in '%s'", path.c_str()));
    while (!stream.IsEof()) {
        // Any text before the first "[" is discarded.
        ReadUntil(stream, '[');
        stream.Seek(1, 1);
        std::string key = ReadUntil(stream, ']');
        stream.Seek(1, 1);
        std::string text = TrimLineBreaks(ReadUntil(stream, '['));
        // A section with an empty key is dropped, and a repeated key keeps the text read last.
        if (!key.empty())
            entries_[key] = text;
    }
}

void Localization::Save(const std::string& path) const
{
    FileStream stream(path, OPEN_CREATE_ALWAYS);
    stream.WriteCString("\xEF\xBB\xBF");
    for (const auto& [key, text] : entries_) {
        stream.WriteCString("[");
        stream.WriteString(key);
        stream.WriteCString("]\n");
        stream.WriteString(text);
        stream.WriteCString("\n\n");
    }
}

std::string Localization::GetEntry(const std::string& key) const
{
    auto found = entries_.find(key);
    return found == entries_.end() ? std::string() : found->second;
}

void Localization::SetEntry(const std::string& key, const std::string& text)
{
    std::string safe = text;
    ReplaceChar(safe, '[', '(');
    ReplaceChar(safe, ']', ')');
    entries_[key] = safe;
}

} // namespace Zobrel
