#pragma once

#include <cstdint>
#include <string>

namespace Zobrel {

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
    explicit Lexer(Stream& stream)
        : stream_(&stream)
    {
    }

    // The stream is not owned and must outlive the lexer.
    void SetStream(Stream& stream) { stream_ = &stream; }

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
    // -1 at the end of the stream; every byte value otherwise.
    int PeekByte() const;
    int ReadByte();
    void AppendDigits(std::string& token);
    [[noreturn]] void Fail(int line, const std::string& message);

    Stream* stream_ = nullptr;
};

} // namespace Zobrel
