/*
 * Encodes and decodes the debugger protocol's headers and bodies: integers as 32-bit network
 * order, strings as an integer length followed by their bytes, booleans as four bytes, and records
 * field by field. Each BodyWriter::Put and the BodyReader::Get for the same type must list the
 * same fields in the same order. The reader checks every read against the bytes left, and Count
 * rejects any count those bytes cannot hold before anything is allocated.
 */
#include "ScriptDebugger/Common/Command.h"

#include <arpa/inet.h>

#include <cstring>

namespace Kelvash {

namespace {

std::int32_t SwapToNetwork(std::int32_t value)
{
    // The casts only reinterpret bits, so negative values survive a round trip through SwapToHost.
    return static_cast<std::int32_t>(htonl(static_cast<std::uint32_t>(value)));
}

std::int32_t SwapToHost(std::int32_t value)
{
    return static_cast<std::int32_t>(ntohl(static_cast<std::uint32_t>(value)));
}

} // namespace

void HeaderToNetwork(CommandHeader& header)
{
    // Each call swaps in place, so on a little-endian host a second call on the same header undoes
    // the first.
    header.type = SwapToNetwork(header.type);
    header.id = SwapToNetwork(header.id);
    header.size = SwapToNetwork(header.size);
}

void HeaderToHost(CommandHeader& header)
{
    header.type = SwapToHost(header.type);
    header.id = SwapToHost(header.id);
    header.size = SwapToHost(header.size);
}

bool IsAcceptableBodySize(std::int32_t size)
{
    // Both ends count: 0 and MaxBodyBytes pass, while -1 and MaxBodyBytes + 1 fail.
    return size >= 0 && size <= MaxBodyBytes;
}

void Command::HandleResponse()
{
    if (!response_)
        return;
    Response* response = response_;
    // Cleared before Handle runs, so a Handle that calls HandleResponse or DiscardResponse on this
    // command neither runs nor deletes the response a second time.
    response_ = nullptr;
    response->Handle(*this);
    delete response;
}

void Command::DiscardResponse()
{
    delete response_;
    response_ = nullptr;
}

BodyWriter& BodyWriter::Int(std::int32_t value)
{
    // For example, 1 is written as 00 00 00 01 and -1 as FF FF FF FF.
    const std::int32_t network = SwapToNetwork(value);
    data_.append(reinterpret_cast<const char*>(&network), sizeof network);
    return *this;
}

// Booleans travel as a 32-bit little-endian 1 or 0, not byte-swapped like
// integers: the peer reads them that way.
BodyWriter& BodyWriter::Bool(bool value)
{
    const char bytes[4] = { static_cast<char>(value ? 1 : 0), 0, 0, 0 };
    data_.append(bytes, sizeof bytes);
    return *this;
}

BodyWriter& BodyWriter::String(const std::string& value)
{
    // For example, "ab" becomes 00 00 00 02 'a' 'b'.
    Int(static_cast<std::int32_t>(value.size()));
    data_.append(value);
    return *this;
}

BodyWriter& BodyWriter::Put(const Breakpoint& value)
{
    return String(value.source).Int(value.line);
}

BodyWriter& BodyWriter::Put(const StackLevel& value)
{
    return Int(value.thread).Int(value.level);
}

BodyWriter& BodyWriter::Put(const BacktraceEntry& value)
{
    return Int(value.thread).String(value.function).String(value.source).String(value.shortSource).Int(value.line).Int(value.level);
}

BodyWriter& BodyWriter::Put(const LogRecord& value)
{
    // The order differs from the struct's member order and puts backtrace last, as
    // BodyReader::Get(LogRecord&) reads it.
    return Int(value.kind).String(value.text).String(value.source).Int(value.line).Bool(value.sent).Put(value.backtrace);
}

BodyWriter& BodyWriter::Put(const std::vector<BacktraceEntry>& values)
{
    Int(static_cast<std::int32_t>(values.size()));
    for (const BacktraceEntry& value : values)
        Put(value);
    return *this;
}

BodyWriter& BodyWriter::Put(const std::vector<std::string>& values)
{
    Int(static_cast<std::int32_t>(values.size()));
    for (const std::string& value : values)
        String(value);
    return *this;
}

bool BodyReader::Take(void* destination, std::size_t size)
{
    // Compared with the bytes left rather than _pos + size, so a huge size cannot wrap around; a
    // failed take leaves _pos unchanged.
    if (size > _data.size() - _pos)
        return false;
    std::memcpy(destination, _data.data() + _pos, size);
    _pos += size;
    return true;
}

bool BodyReader::Int(std::int32_t& value)
{
    std::int32_t network = 0;
    if (!Take(&network, sizeof network))
        return false;
    value = SwapToHost(network);
    return true;
}

bool BodyReader::Bool(bool& value)
{
    unsigned char bytes[4];
    if (!Take(bytes, sizeof bytes))
        return false;
    // Any nonzero byte reads as true, not just the leading 1 that the writer sends.
    value = (bytes[0] | bytes[1] | bytes[2] | bytes[3]) != 0;
    return true;
}

bool BodyReader::String(std::string& value)
{
    std::int32_t length = 0;
    // A minimum of one byte per character makes Count refuse any length longer than the bytes
    // left, so assign never reaches past the body.
    if (!Count(length, 1))
        return false;
    value.assign(_data, _pos, static_cast<std::size_t>(length));
    _pos += static_cast<std::size_t>(length);
    return true;
}

bool BodyReader::Count(std::int32_t& count, std::size_t minimumItemBytes)
{
    const std::size_t start = _pos;
    std::int32_t value = 0;
    if (!Int(value))
        return false;
    // The count is checked against the bytes left after the count itself. With 10 bytes left and 4
    // bytes per item, at most 2 items pass, and a refused count rewinds _pos.
    if (value < 0 || static_cast<std::size_t>(value) > BytesLeft() / minimumItemBytes) {
        _pos = start;
        return false;
    }
    count = value;
    return true;
}

bool BodyReader::Get(Breakpoint& value)
{
    // The && stops at the first failed field; any fields read before it keep their new values.
    return String(value.source) && Int(value.line);
}

bool BodyReader::Get(StackLevel& value)
{
    return Int(value.thread) && Int(value.level);
}

bool BodyReader::Get(BacktraceEntry& value)
{
    return Int(value.thread) && String(value.function) && String(value.source) && String(value.shortSource)
        && Int(value.line) && Int(value.level);
}

bool BodyReader::Get(LogRecord& value)
{
    return Int(value.kind) && String(value.text) && String(value.source) && Int(value.line) && Bool(value.sent)
        && Get(value.backtrace);
}

bool BodyReader::Get(std::vector<BacktraceEntry>& values)
{
    // An entry needs at least 24 bytes on the wire: three integers and three string length
    // prefixes.
    return List(values, MinBacktraceEntryBytes, [](BodyReader& reader, BacktraceEntry& item) { return reader.Get(item); });
}

bool BodyReader::Get(std::vector<std::string>& values)
{
    return List(values, MinStringBytes, [](BodyReader& reader, std::string& item) { return reader.String(item); });
}

} // namespace Kelvash
