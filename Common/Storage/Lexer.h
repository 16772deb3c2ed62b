#pragma once

#include <cstdint>
#include <string>

namespace Zobrel {

class MemoryStream;
class Stream;

// Cuts the text of a stream into tokens on demand: the caller names the kind
// of token it expects and the lexer reads exactly that one, or ends the
// program with a syntax error that quotes the line. It keeps no state besides
// the stream, so peeks seek the stream back and line numbers are found by
// rescanning the stream when a message needs one.
//
// Blanks (TAB, LF, CR, SPACE) and "#" comments that run to the next LF may
// stand before every token.
class Lexer {
public:
    Lexer() = default;
    explicit Lexer(Stream& stream) { SetStream(stream); }

    // The stream is not owned and must outlive the lexer. A byte-order mark
    // at the stream's start is skipped.
    void SetStream(Stream& stream);
    // The file the text comes from, named in syntax errors when not empty.
    void SetSourceName(const std::string& name) { sourceName_ = name; }

    bool IsEof() const;
    void SkipWhitespace();
    // The next character after blanks and comments (-1 at the end); nothing
    // is consumed, not even the blanks.
    char PeekChar();

    void Expect(char expected);
    // Compares only as many bytes as `expected` has.
    void Expect(const std::string& expected);

    // A run of ASCII letters, digits and "."; may be empty.
    std::string ReadIdentifier();
    std::string PeekIdentifier();
    // Single- or double-quoted, escapes resolved.
    std::string ReadQuotedString();
    std::string PeekQuotedString();

    int32_t ReadInt();
    uint32_t ReadUInt();
    // Digits with an optional fraction; no exponent.
    double ReadFloat();
    // "0x" and at most 8 significant hexadecimal digits.
    uint32_t ReadHex();
    // true, false, 1 or 0.
    bool ReadBool();

    // 1-based line of the current position, -1 at the end of the stream.
    int GetLineNumber();
    // The full text of a syntax error: the line number and the quoted line.
    // Moves the stream position.
    std::string SyntaxError(const std::string& message);

private:
    std::string sourceName_;

    class Operation;
    class PositionGuard;

    // During an operation on a memory stream the lexer reads the stream's
    // bytes directly, a byte test costing no call; the stream's position is
    // brought up to date when the operation ends or fails.
    struct Window {
        const char* data = nullptr;
        int size = 0;
        int position = 0;
    };

    // -1 at the end of the stream; every byte value otherwise.
    int PeekByte() const
    {
        if (window_.data) [[likely]]
            return window_.position < window_.size ? static_cast<unsigned char>(window_.data[window_.position]) : -1;
        return PeekStreamByte();
    }
    int ReadByte()
    {
        if (window_.data) [[likely]]
            return window_.position < window_.size ? static_cast<unsigned char>(window_.data[window_.position++]) : -1;
        return ReadStreamByte();
    }
    int PeekStreamByte() const;
    int ReadStreamByte();
    int Tell() const;
    void SeekTo(int position);
    void OpenWindow();
    void CloseWindow();
    // Reads an optional '+' or '-'; true after a '-'.
    bool ReadSign();
    // The low 32 bits of the unsigned decimal number that must come next.
    uint32_t ReadDecimal();
    void AppendDigits(std::string& token);
    [[noreturn]] void Fail(int line, const std::string& message);

    Stream* stream_ = nullptr;
    MemoryStream* memoryStream_ = nullptr;
    Window window_;
    int operationDepth_ = 0;
};

} // namespace Zobrel
