/*
 * Maps each archive operation onto one lexer call. Structures and collections are framed by "{ }"
 * and "[ ]", and nesting is entered after each opening bracket and left after each closing one.
 * Tags and strings are quoted strings, while field names are identifiers. Position messages add
 * the lexer's current line number.
 */
#include "Common/Objects/ITextArchive.h"

#include <cmath>
#include <limits>

namespace Zobrel {

ITextArchive::ITextArchive(Stream& stream, const std::string& sourceName)
    : lexer_(stream)
    , sourceName_(sourceName)
    , nesting_(sourceName_)
{
    lexer_.SetSourceName(sourceName);
}

std::string ITextArchive::PeekStructureTag()
{
    return lexer_.PeekQuotedString();
}

std::string ITextArchive::PeekFieldName()
{
    return lexer_.PeekIdentifier();
}

std::string ITextArchive::BeginStructure()
{
    std::string tag = lexer_.ReadQuotedString();
    lexer_.Expect('{');
    nesting_.Enter();
    return tag;
}

void ITextArchive::EndStructure()
{
    lexer_.Expect('}');
    nesting_.Leave();
}

void ITextArchive::BeginCollection()
{
    lexer_.Expect('[');
    nesting_.Enter();
}

void ITextArchive::EndCollection()
{
    lexer_.Expect(']');
    nesting_.Leave();
}

bool ITextArchive::AtStructureEnd()
{
    // Only looks at the next character. The brace itself is consumed by EndStructure.
    return lexer_.PeekChar() == '}';
}

bool ITextArchive::AtCollectionEnd()
{
    return lexer_.PeekChar() == ']';
}

std::string ITextArchive::ReadFieldName()
{
    return lexer_.ReadIdentifier();
}

float ITextArchive::ReadFloat()
{
    // Numbers beyond the float range become infinities, as the hardware
    // rounds them, without an undefined narrowing.
    constexpr double FLOAT_OVERFLOW = 0x1.ffffffp127;
    // FLOAT_OVERFLOW lies halfway between FLT_MAX and 2^128. Round-to-nearest takes anything at or
    // past it to infinity, so 1e39 gives +infinity. A value just below the limit becomes FLT_MAX
    // through the cast.
    const double value = lexer_.ReadFloat();
    if (std::fabs(value) >= FLOAT_OVERFLOW)
        return std::signbit(value) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

int32_t ITextArchive::ReadInt()
{
    return lexer_.ReadInt();
}

uint32_t ITextArchive::ReadUInt()
{
    return lexer_.ReadUInt();
}

uint32_t ITextArchive::ReadHex()
{
    return lexer_.ReadHex();
}

bool ITextArchive::ReadBool()
{
    return lexer_.ReadBool();
}

std::string ITextArchive::ReadString()
{
    return lexer_.ReadQuotedString();
}

std::string ITextArchive::GetSourceName()
{
    return sourceName_;
}

std::string ITextArchive::DescribePosition()
{
    return sourceName_ + ", line " + std::to_string(lexer_.GetLineNumber());
}

} // namespace Zobrel
