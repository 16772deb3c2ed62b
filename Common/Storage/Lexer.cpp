/*
 * Reads tokens (identifiers, quoted strings, integers, hex, floats, booleans) from a Stream,
 * skipping blanks and '#' comments before each. Every public call opens an Operation. For a
 * MemoryStream, the outermost one copies the data, size and position into window_, Tell and SeekTo
 * move only window_.position, and closing writes that position back. Other streams are read and
 * seeked directly. Peek calls add a PositionGuard so reading ahead leaves the position unchanged,
 * and Fail reports errors with the line number and a quote of the line.
 */
#include "Common/Storage/Lexer.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Storage/MemoryStream.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Zobrel {

namespace {

    bool IsBlank(int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
    bool IsDigit(int c) { return c >= '0' && c <= '9'; }
    bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    bool IsIdentifierChar(int c) { return IsLetter(c) || IsDigit(c) || c == '.'; }
    bool IsHexTokenChar(int c)
    {
        return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == 'x' || c == 'X';
    }

    constexpr size_t MAX_QUOTED_LINE_LENGTH = 4096;

    // Expects an uppercase letter digit, as ReadHex uppercases its token before calling it.
    uint32_t HexDigitValue(char c) { return IsDigit(c) ? uint32_t(c - '0') : uint32_t(c - 'A' + 10); }

} // namespace

// Spans one public operation; nested operations share the outermost one's
// window.
class Lexer::Operation {
public:
    explicit Operation(Lexer& lexer)
        : lexer_(lexer)
    {
        // Only the outermost operation opens the window and only its end closes it, so nested
        // calls such as SkipWhitespace inside Expect share one position.
        if (lexer_.operationDepth_++ == 0)
            lexer_.OpenWindow();
    }
    ~Operation()
    {
        if (--lexer_.operationDepth_ == 0)
            lexer_.CloseWindow();
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    Lexer& lexer_;
};

// Restores the position when it goes out of scope.
class Lexer::PositionGuard {
public:
    explicit PositionGuard(Lexer& lexer)
        : lexer_(lexer)
        , position_(lexer.Tell())
    {
    }
    ~PositionGuard() { lexer_.SeekTo(position_); }
    PositionGuard(const PositionGuard&) = delete;
    PositionGuard& operator=(const PositionGuard&) = delete;

private:
    Lexer& lexer_;
    int position_;
};

void Lexer::SetStream(Stream& stream)
{
    stream_ = &stream;
    memoryStream_ = dynamic_cast<MemoryStream*>(&stream);
    // Only the very start of a text can hold the mark.
    if (stream.GetPosition() == 0) {
        // Peeks up to the mark's length without advancing, then seeks to the length
        // ByteOrderMarkLength reports. A negative read count is treated as 0.
        char start[UTF8_BYTE_ORDER_MARK.size()];
        const int read = std::max(stream.Read(start, sizeof start, false), 0);
        stream.Seek(static_cast<int>(ByteOrderMarkLength(std::string_view(start, static_cast<size_t>(read)))), 0);
    }
}

void Lexer::OpenWindow()
{
    if (!memoryStream_)
        return;
    // A snapshot: data and size are taken once per outermost operation.
    window_ = Window { memoryStream_->GetData(), memoryStream_->GetSize(), memoryStream_->GetPosition() };
}

void Lexer::CloseWindow()
{
    if (!window_.data)
        return;
    // Hands the window's position back to the stream; the cleared window, with null data, means
    // direct stream access again.
    memoryStream_->Seek(window_.position, 0);
    window_ = Window {};
}

int Lexer::PeekStreamByte() const
{
    char c;
    // Bytes are widened as unsigned, so 0xFF reads as 255 and only the end gives -1.
    return stream_->PeekByte(c) ? static_cast<unsigned char>(c) : -1;
}

int Lexer::ReadStreamByte()
{
    char c;
    return stream_->ReadByte(c) ? static_cast<unsigned char>(c) : -1;
}

int Lexer::Tell() const
{
    return window_.data ? window_.position : stream_->GetPosition();
}

void Lexer::SeekTo(int position)
{
    if (window_.data)
        window_.position = position;
    else
        stream_->Seek(position, 0);
}

bool Lexer::IsEof() const
{
    return window_.data ? window_.position >= window_.size : stream_->IsEof();
}

void Lexer::SkipWhitespace()
{
    Operation operation(*this);
    bool inComment = false;
    // A '#' starts a comment that runs to the end of the line, and the newline ending it is
    // consumed too. Blanks, then '# x', a newline and 'foo' leave the lexer before 'f'.
    for (int c = PeekByte(); c != -1; c = PeekByte()) {
        if (inComment) {
            inComment = c != '\n';
        } else if (c == '#') {
            inComment = true;
        } else if (!IsBlank(c)) {
            return;
        }
        ReadByte();
    }
}

char Lexer::PeekChar()
{
    Operation operation(*this);
    // The guard is declared after the Operation, so it is destroyed first and restores the
    // position before the window hands it back.
    PositionGuard guard(*this);
    SkipWhitespace();
    return static_cast<char>(PeekByte());
}

void Lexer::Expect(char expected)
{
    Operation operation(*this);
    SkipWhitespace();
    if (ReadByte() != static_cast<unsigned char>(expected))
        Fail(__LINE__, Sprintf("Couldn't get expected '%c'", expected));
}

void Lexer::Expect(const std::string& expected)
{
    Operation operation(*this);
    SkipWhitespace();
    for (char c : expected) {
        // Characters matched before a mismatch stay consumed.
        if (ReadByte() != static_cast<unsigned char>(c))
            Fail(__LINE__, Sprintf("Couldn't get expected '%s'", expected.c_str()));
    }
}

std::string Lexer::ReadIdentifier()
{
    Operation operation(*this);
    SkipWhitespace();
    std::string identifier;
    // Letters, digits and dots are taken; the result is empty, without an error, when the next
    // character is none of these.
    while (IsIdentifierChar(PeekByte()))
        identifier += static_cast<char>(ReadByte());
    return identifier;
}

std::string Lexer::PeekIdentifier()
{
    Operation operation(*this);
    PositionGuard guard(*this);
    return ReadIdentifier();
}

std::string Lexer::ReadQuotedString()
{
    Operation operation(*this);
    SkipWhitespace();
    const int quote = PeekByte();
    if (quote != '"' && quote != '\'')
        Fail(__LINE__, "Illegal symbol found near quoted string");
    ReadByte();

    std::string text;
    for (;;) {
        const int c = PeekByte();
        // Only the opening quote's kind closes the string, so the other kind may appear unescaped
        // inside.
        if (c == quote)
            break;
        if (c == -1)
            Fail(__LINE__, "Unterminated string");
        if (c == '\n')
            Fail(__LINE__, "Illegal EOL found inside quoted string");
        ReadByte();
        if (c != '\\') {
            text += static_cast<char>(c);
            continue;
        }
        // Only six escapes are known; any other character after a backslash fails.
        switch (ReadByte()) {
        case '"': text += '"'; break;
        case '\'': text += '\''; break;
        case '\\': text += '\\'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        default: Fail(__LINE__, "Invalid escape sequence");
        }
    }
    ReadByte();
    return text;
}

std::string Lexer::PeekQuotedString()
{
    Operation operation(*this);
    PositionGuard guard(*this);
    return ReadQuotedString();
}

bool Lexer::ReadSign()
{
    const int sign = PeekByte();
    // A '+' is consumed too and reads as not negative.
    if (sign != '-' && sign != '+')
        return false;
    ReadByte();
    return sign == '-';
}

uint32_t Lexer::ReadDecimal()
{
    if (!IsDigit(PeekByte()))
        Fail(__LINE__, "Couldn't find expected integer expression");
    // Values beyond 32 bits keep their low 32 bits, as a 64-bit conversion
    // gives them.
    uint32_t value = 0;
    // For example, 4294967297 keeps only its low bits and reads as 1.
    while (IsDigit(PeekByte()))
        value = value * 10 + uint32_t(ReadByte() - '0');
    return value;
}

void Lexer::AppendDigits(std::string& token)
{
    while (IsDigit(PeekByte()))
        token += static_cast<char>(ReadByte());
}

int32_t Lexer::ReadInt()
{
    Operation operation(*this);
    SkipWhitespace();
    const bool negative = ReadSign();
    const uint32_t value = ReadDecimal();
    // Negating in unsigned reaches the lowest value: "-2147483648" reads 2147483648, and 0u minus
    // it is still 2147483648, which converts to -2147483648.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

uint32_t Lexer::ReadUInt()
{
    Operation operation(*this);
    SkipWhitespace();
    return ReadDecimal();
}

double Lexer::ReadFloat()
{
    Operation operation(*this);
    SkipWhitespace();
    const bool negative = ReadSign();
    std::string token;
    AppendDigits(token);
    if (PeekByte() == '.')
        token += static_cast<char>(ReadByte());
    AppendDigits(token);
    // Takes digits, an optional dot and digits, with no exponent, so a lone sign or dot fails.
    // ".5" becomes "0.5" and "3." becomes "3" so that from_chars in fixed format accepts them.
    if (token.empty() || token == ".")
        Fail(__LINE__, "Couldn't find expected floating-point expression");
    if (token.front() == '.')
        token.insert(token.begin(), '0');
    if (token.back() == '.')
        token.pop_back();

    double value = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::fixed);
    // A value too large for a double gives HUGE_VAL, and the sign still applies.
    if (result.ec == std::errc::result_out_of_range)
        value = HUGE_VAL;
    return negative ? -value : value;
}

uint32_t Lexer::ReadHex()
{
    Operation operation(*this);
    SkipWhitespace();
    std::string token;
    while (IsHexTokenChar(PeekByte()))
        token += UpperChar(static_cast<char>(ReadByte()));
    // The token needs the 0X prefix, at least one more character and no second X, so "0x" and
    // "0x1x" fail.
    if (token.size() < 3 || token.compare(0, 2, "0X") != 0 || token.find('X', 2) != std::string::npos)
        Fail(__LINE__, "Invalid number");

    // The prefix and leading zeros are skipped before counting digits. "0x00FF" counts 2 digits
    // and gives 255, "0x000" counts none and gives 0, and nine significant digits fail.
    const size_t first = token.find_first_not_of("0X");
    const size_t digits = first == std::string::npos ? 0 : token.size() - first;
    if (digits > 8)
        Fail(__LINE__, "Invalid number");
    uint32_t value = 0;
    for (size_t i = token.size() - digits; i < token.size(); ++i)
        value = (value << 4) | HexDigitValue(token[i]);
    return value;
}

bool Lexer::ReadBool()
{
    Operation operation(*this);
    const std::string word = ReadIdentifier();
    // An empty identifier, as at the end of input, fails like any other word.
    if (word == "true" || word == "1")
        return true;
    if (word == "false" || word == "0")
        return false;
    Fail(__LINE__, "Couldn't find expected boolean expression");
}

int Lexer::GetLineNumber()
{
    Operation operation(*this);
    if (IsEof())
        return -1;
    PositionGuard guard(*this);
    const int position = Tell();
    SeekTo(0);
    int lineFeeds = 0;
    for (int i = 0; i < position; ++i) {
        if (ReadByte() == '\n')
            ++lineFeeds;
    }
    return lineFeeds + 1;
}

std::string Lexer::SyntaxError(const std::string& message)
{
    Operation operation(*this);
    const int line = GetLineNumber();
    // Skips line - 1 line feeds from the start to reach the error's line; the position is not
    // restored afterwards.
    SeekTo(0);
    for (int lineFeeds = 0; lineFeeds < line - 1;) {
        const int c = ReadByte();
        if (c == -1)
            break;
        if (c == '\n')
            ++lineFeeds;
    }
    // Damaged input may be one enormous line; the message quotes its start.
    std::string quoted;
    for (int c = ReadByte(); c != -1 && c != '\n' && quoted.size() < MAX_QUOTED_LINE_LENGTH; c = ReadByte())
        quoted += static_cast<char>(c);
    // Reading from 0 includes any byte order mark, which is cut from the first line's quote.
    if (line == 1)
        quoted.erase(0, ByteOrderMarkLength(quoted));
    std::string text = Sprintf("Syntax error on line %d.\n Error: %s\n Line was: %s", line, message.c_str(), quoted.c_str());
    // A game has many files of each format; the message says which one.
    if (!sourceName_.empty())
        text += "\n File: " + sourceName_;
    return text;
}

void Lexer::Fail(int line, const std::string& message)
{
    // The caller passes its own source line, so the panic points at the check that failed.
    PanicErrorString(__FILE__, line, SyntaxError(message));
}

} // namespace Zobrel
