/*
 * Pins the debugger's wire encoding in four ways. It fixes the byte images of strings, ints,
 * bools, stop notices, breakpoints and the command header. It round-trips every body encoder
 * through its decoder. It checks that decoders refuse lengths, counts and body sizes that cannot
 * fit. Bytes writes expected images from literal values, and Wire builds bodies field by field for
 * the decoding cases.
 */
#include "ScriptDebugger/Common/CommandBody.h"
#include "tests/ScriptDebugger/FakeDebugger.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Kelvash;
using Kelvash::Testing::Wire;

// Turns a list of byte values into a std::string, so expected encodings can be written as numbers,
// including values above 0x7F.
std::string Bytes(std::initializer_list<unsigned char> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A string is a four-byte big-endian length and then its raw bytes, so "" is four zero bytes and
// "abc" has length 3. Ints are big-endian two's complement. A bool takes four bytes with its value
// in the first. A stop notice is the source string, then line, serial and repeat flag, here 12, 1
// and false.
TEST(WireFormat, EncodingsMatchTheProtocolBytes)
{
    EXPECT_EQ(EncodeString(""), Bytes({ 0, 0, 0, 0 }));
    EXPECT_EQ(EncodeString("abc"), Bytes({ 0, 0, 0, 3, 0x61, 0x62, 0x63 }));
    EXPECT_EQ(EncodeInt(-1), Bytes({ 0xFF, 0xFF, 0xFF, 0xFF }));
    EXPECT_EQ(EncodeBool(true), Bytes({ 1, 0, 0, 0 }));
    EXPECT_EQ(EncodeBool(false), Bytes({ 0, 0, 0, 0 }));
    EXPECT_EQ(EncodeStopNotice({ "Main.lua", 12, 1, false }),
        Bytes({ 0, 0, 0, 8, 0x4D, 0x61, 0x69, 0x6E, 0x2E, 0x6C, 0x75, 0x61, 0, 0, 0, 0x0C, 0, 0, 0, 1, 0, 0, 0, 0 }));
    EXPECT_EQ(EncodeBreakpoint({ "@a", 0 }), Bytes({ 0, 0, 0, 2, '@', 'a', 0, 0, 0, 0 }));
}

// HeaderToNetwork rewrites the three fields in place as big-endian, so type CMD_PAUSED, id 5 and
// size 4 become 0,0,0,3 then 0,0,0,5 then 0,0,0,4. The appended bool shows that the body follows
// the 12 header bytes directly. HeaderToHost then restores the original values.
TEST(WireFormat, HeaderConvertsToNetworkOrder)
{
    CommandHeader header { CMD_PAUSED, 5, 4 };
    HeaderToNetwork(header);
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes += EncodeBool(true);
    EXPECT_EQ(bytes, Bytes({ 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 4, 1, 0, 0, 0 }));
    HeaderToHost(header);
    EXPECT_EQ(header.type, CMD_PAUSED);
    EXPECT_EQ(header.id, 5);
    EXPECT_EQ(header.size, 4);
}

// A set bit in any of the four bytes reads as true.
TEST(WireFormat, BoolReadsTrueForAnyNonzeroByte)
{
    const struct {
        std::string bytes;
        bool expected;
    } cases[] = {
        { Bytes({ 0, 0, 0, 1 }), true },
        { Bytes({ 0, 1, 0, 0 }), true },
        { Bytes({ 0xFF, 0xFF, 0xFF, 0xFF }), true },
        { Bytes({ 0, 0, 0, 0 }), false },
    };
    for (const auto& c : cases) {
        // The value starts at the opposite of the expectation, so a decoder that left it untouched
        // would fail.
        bool value = !c.expected;
        ASSERT_TRUE(DecodeBool(c.bytes, value));
        EXPECT_EQ(value, c.expected);
    }
}

// Covers every body type, including a list holding a default LuaVar, an empty string inside an
// expression list, and a negative int.
TEST(WireFormat, EveryBodyRoundTrips)
{
    LuaVar var;
    var.thread = 3;
    var.name = "x";
    var.value = "12";
    var.type = 3;
    var.ref = 7;
    var.hasFields = true;
    const BacktraceEntry entry { 1, "f", "@t.lua", "t.lua", 9, 0 };
    LogRecord record;
    record.kind = LOG_ERROR;
    record.backtrace = { entry, entry };
    record.text = "boom\n";
    record.source = "@t.lua";
    record.line = 9;
    record.sent = true;

    // decay_t strips the const reference, so decoded is a fresh writable value of the same type.
    // The decode must report success and also reproduce the value exactly under operator==.
    auto roundTrip = [](const auto& value, auto encode, auto decode) {
        std::decay_t<decltype(value)> decoded {};
        EXPECT_TRUE(decode(encode(value), decoded));
        EXPECT_TRUE(decoded == value);
    };
    roundTrip(Breakpoint { "@t.lua", 9 }, EncodeBreakpoint, DecodeBreakpoint);
    roundTrip(StopNotice { "@t.lua", 10, 3, true }, EncodeStopNotice, DecodeStopNotice);
    roundTrip(EvalListRequest { { "a", "", "b c" }, { 2, 1 } }, EncodeEvalList, DecodeEvalList);
    roundTrip(EvalRequest { "return 1", { 0, 4 } }, EncodeEval, DecodeEval);
    roundTrip(LocalsRequest { { 1, 2 }, false, true, true }, EncodeLocals, DecodeLocals);
    roundTrip(var, EncodeLuaVar, DecodeLuaVar);
    roundTrip(record, EncodeLog, DecodeLog);
    roundTrip(std::vector<LuaVar> { var, LuaVar() }, EncodeLuaVarList, DecodeLuaVarList);
    roundTrip(std::vector<BacktraceEntry> { entry }, EncodeBacktrace, DecodeBacktrace);
    roundTrip(std::string("text"), EncodeString, DecodeString);
    roundTrip(std::int32_t { -7 }, EncodeInt, DecodeInt);
}

TEST(WireFormat, LogRecordCarriesItsBacktraceLast)
{
    LogRecord record;
    record.kind = LOG_OUTPUT;
    record.text = "hi";
    record.line = 0;
    record.sent = true;
    // A log body is kind, text, source, line and sent flag, then the backtrace count. An empty
    // backtrace therefore ends the body with a zero int.
    const std::string expected = Wire().Int(0).Str("hi").Str("").Int(0).Bool(true).Int(0);
    EXPECT_EQ(EncodeLog(record), expected);
}

// Hostile lengths and counts fail before anything is allocated for them.
TEST(BodyReader, RefusesLengthsAndCountsThatDoNotFit)
{
    const struct {
        const char* what;
        std::string body;
    } strings[] = {
        { "negative length", Wire().Int(-1) },
        { "length past the end", Wire().Int(5).Bytes() + "abcd" },
        { "huge length", Wire().Int(0x7FFFFFFF) },
        { "truncated length", std::string(3, '\0') },
    };
    // A failed decode leaves its output untouched, so value keeps "kept". The four cases are a
    // length of -1, a length of 5 with only 4 bytes after it, 0x7FFFFFFF with nothing after it,
    // and only 3 of the 4 length bytes.
    for (const auto& c : strings) {
        std::string value = "kept";
        EXPECT_FALSE(DecodeString(c.body, value)) << c.what;
        EXPECT_EQ(value, "kept") << c.what;
    }

    std::vector<LuaVar> vars;
    EXPECT_FALSE(DecodeLuaVarList(Wire().Int(-2), vars));
    EXPECT_FALSE(DecodeLuaVarList(Wire().Int(0x7FFFFFFF).Bytes() + std::string(40, '\0'), vars));
    // One LuaVar needs at least 24 bytes, so two cannot fit into 47.
    EXPECT_FALSE(DecodeLuaVarList(Wire().Int(2).Bytes() + std::string(47, '\0'), vars));
    // 48 bytes is exactly two minimal LuaVars of six four-byte fields each, so the count check
    // uses that minimum and accepts the exact fit.
    EXPECT_TRUE(DecodeLuaVarList(Wire().Int(2).Bytes() + std::string(48, '\0'), vars));
    EXPECT_EQ(vars.size(), 2u);

    std::vector<BacktraceEntry> entries;
    // A million entries cannot fit in 24 bytes. A count of 3 followed by only two strings fails,
    // and so does a stop notice missing its repeat flag.
    EXPECT_FALSE(DecodeBacktrace(Wire().Int(1000000).Bytes() + std::string(24, '\0'), entries));
    EvalListRequest request;
    EXPECT_FALSE(DecodeEvalList(Wire().Int(3).Str("a").Str("b"), request));
    StopNotice notice;
    EXPECT_FALSE(DecodeStopNotice(Wire().Str("@t.lua").Int(1).Int(2), notice));
}

// Four bytes of an empty string become a string, a LuaVar and a reply in
// memory, so list counts have a bound of their own besides the body size.
TEST(BodyReader, ListsHoldABoundedNumberOfItems)
{
    // Builds an expression list of count empty strings, four zero bytes each, followed by the
    // thread and level ints.
    const auto emptyStrings = [](std::size_t count) {
        return Wire().Int(static_cast<std::int32_t>(count)).Bytes() + std::string(count * 4, '\0')
            + Wire().Int(0).Int(0).Bytes();
    };
    EvalListRequest request;
    // Exactly MaxListItems is accepted. One more is refused even though its bytes are all present,
    // and so is a list of 1 << 20. The backtrace body is sized at 24 bytes per entry, so only the
    // count limit can refuse it.
    EXPECT_TRUE(DecodeEvalList(emptyStrings(MaxListItems), request));
    EXPECT_EQ(request.expressions.size(), MaxListItems);
    EXPECT_FALSE(DecodeEvalList(emptyStrings(MaxListItems + 1), request));
    EXPECT_FALSE(DecodeEvalList(emptyStrings(1 << 20), request));
    std::vector<BacktraceEntry> entries;
    EXPECT_FALSE(DecodeBacktrace(
        Wire().Int(MaxListItems + 1).Bytes() + std::string((MaxListItems + 1) * 24, '\0'), entries));
}

TEST(BodyReader, AcceptsOnlyBoundedBodySizes)
{
    // Both ends of 0..MaxBodyBytes are accepted; one past the top and a negative size are not.
    EXPECT_TRUE(IsAcceptableBodySize(0));
    EXPECT_TRUE(IsAcceptableBodySize(MaxBodyBytes));
    EXPECT_FALSE(IsAcceptableBodySize(MaxBodyBytes + 1));
    EXPECT_FALSE(IsAcceptableBodySize(-1));
}

} // namespace
