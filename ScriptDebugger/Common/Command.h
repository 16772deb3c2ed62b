#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvash {

// Message types of the debugger protocol. 10, 11 and 30 have no layout.
enum CommandType : std::int32_t {
    CMD_NONE = 0,
    CMD_ABORT = 1,
    CMD_START = 2,
    CMD_PAUSED = 3,
    CMD_STOPPED = 4,
    CMD_RESEND_STOP = 5,
    CMD_TEXT_NOTICE = 6,
    CMD_SET_STOP_SERIAL = 7,
    CMD_ADD_BREAKPOINT = 8,
    CMD_REMOVE_BREAKPOINT = 9,
    CMD_STEP_INTO = 12,
    CMD_STEP_OVER = 13,
    CMD_STEP_OUT = 14,
    CMD_BREAK = 15,
    CMD_CONTINUE = 16,
    CMD_LOG = 17,
    CMD_EVAL_LIST = 18,
    CMD_EVAL_ALL = 19,
    CMD_EVAL = 20,
    CMD_GET_FIELDS = 21,
    CMD_GET_LOCALS = 22,
    CMD_GET_GLOBALS = 23,
    CMD_GET_REGISTRY = 24,
    CMD_GET_STACK = 25,
    CMD_GET_BACKTRACE = 26,
    REPLY_EMPTY_A = 27,
    REPLY_EMPTY_B = 28,
    REPLY_TEXT = 29,
    REPLY_VAR_LIST = 31,
    REPLY_VAR = 32,
    REPLY_BACKTRACE = 33,
};

// Kinds of log records.
enum LogKind : std::int32_t {
    LOG_OUTPUT = 0,
    LOG_ERROR = 1,
    LOG_PROGRESS = 3,
};

constexpr std::size_t HeaderBytes = 12;

// A body larger than this is taken as a broken peer, not allocated.
constexpr std::int32_t MaxBodyBytes = 64 * 1024 * 1024;

struct CommandHeader {
    std::int32_t type = 0;
    std::int32_t id = 0;
    std::int32_t size = 0;
};

// In-place conversions of the three fields between host and network order.
void HeaderToNetwork(CommandHeader& header);
void HeaderToHost(CommandHeader& header);

// A size the receiver accepts: not negative and within MaxBodyBytes.
bool IsAcceptableBodySize(std::int32_t size);

struct Breakpoint {
    std::string source;
    std::int32_t line = 0;

    // Ordered by line first: the hook looks breakpoints up on every line.
    friend std::strong_ordering operator<=>(const Breakpoint& a, const Breakpoint& b)
    {
        if (auto byLine = a.line <=> b.line; byLine != 0)
            return byLine;
        return a.source.compare(b.source) <=> 0;
    }
    friend bool operator==(const Breakpoint&, const Breakpoint&) = default;
};

// A breakpoint's place without owning its text, for lookups on every line.
struct BreakpointKey {
    std::string_view source;
    std::int32_t line = 0;
};

// Orders breakpoints and keys by line, then source, so that the set can be
// searched with a key without copying the chunk name.
struct BreakpointLess {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const
    {
        if (a.line != b.line)
            return a.line < b.line;
        return std::string_view(a.source) < std::string_view(b.source);
    }
};

struct StackLevel {
    std::int32_t thread = 0;
    std::int32_t level = 0;
    friend bool operator==(const StackLevel&, const StackLevel&) = default;
};

struct BacktraceEntry {
    std::int32_t thread = 0;
    std::string function;
    std::string source;
    std::string shortSource;
    std::int32_t line = -1;
    std::int32_t level = 0;
    friend bool operator==(const BacktraceEntry&, const BacktraceEntry&) = default;
};

struct LogRecord {
    std::int32_t kind = LOG_OUTPUT;
    std::vector<BacktraceEntry> backtrace;
    std::string text;
    std::string source;
    std::int32_t line = 0;
    bool sent = false;
    friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

// One message: header in host order, body bytes, and the response that waits
// for it when it is the reply to one of our requests. Copies share the
// response pointer; exactly one copy may handle it.
class Command {
public:
    class Response {
    public:
        virtual ~Response() = default;
        virtual std::int32_t Handle(const Command& reply) = 0;
    };

    Command() = default;
    Command(const CommandHeader& header, std::string body)
        : header_(header)
        , body_(std::move(body))
    {
    }

    CommandHeader& Header() { return header_; }
    const CommandHeader& Header() const { return header_; }
    std::int32_t Type() const { return header_.type; }
    std::int32_t Id() const { return header_.id; }
    std::string& Body() { return body_; }
    const std::string& Body() const { return body_; }

    Response* GetResponse() const { return response_; }
    void SetResponse(Response* response) { response_ = response; }
    bool HasResponse() const { return response_ != nullptr; }
    // Runs the attached response once, destroys it and clears the pointer.
    void HandleResponse();
    // Destroys an attached response without running it.
    void DiscardResponse();

private:
    CommandHeader header_;
    std::string body_;
    Response* response_ = nullptr;
};

// Appends the primitive encodings of the protocol to a body.
class BodyWriter {
public:
    BodyWriter& Int(std::int32_t value);
    BodyWriter& Bool(bool value);
    BodyWriter& String(const std::string& value);
    BodyWriter& Put(const Breakpoint& value);
    BodyWriter& Put(const StackLevel& value);
    BodyWriter& Put(const BacktraceEntry& value);
    BodyWriter& Put(const LogRecord& value);
    BodyWriter& Put(const std::vector<BacktraceEntry>& values);
    BodyWriter& Put(const std::vector<std::string>& values);
    // The body, holding no more memory than its bytes: bodies may wait long
    // in a write queue whose bound counts what they hold.
    std::string Take()
    {
        data_.shrink_to_fit();
        return std::move(data_);
    }

private:
    std::string data_;
};

// The most items a list in a body may hold. A list item expands well beyond
// its wire bytes (an empty string takes 4 bytes on the wire but becomes a
// string, an evaluation result and a reply), so the body size alone does not
// bound what a list costs.
constexpr std::size_t MaxListItems = 1 << 16;

// Reads the primitive encodings from a copy of a body. Every read checks that
// its bytes lie inside the body; lengths and counts are checked against the
// bytes left before anything is allocated, so a hostile body cannot make the
// reader allocate more than the body's own size. A read that fails returns
// false; the caller then treats the whole body as unreadable.
class BodyReader {
public:
    explicit BodyReader(std::string data)
        : _data(std::move(data))
    {
    }

    bool Int(std::int32_t& value);
    bool Bool(bool& value);
    bool String(std::string& value);
    bool Get(Breakpoint& value);
    bool Get(StackLevel& value);
    bool Get(BacktraceEntry& value);
    bool Get(LogRecord& value);
    bool Get(std::vector<BacktraceEntry>& values);
    bool Get(std::vector<std::string>& values);

    // Reads a count and checks that count items of at least minimumItemBytes
    // each fit into the bytes left.
    bool Count(std::int32_t& count, std::size_t minimumItemBytes);
    std::size_t BytesLeft() const { return _data.size() - _pos; }

    // Reads a list whose items are read by `readItem`.
    template <typename T, typename ReadItem>
    bool List(std::vector<T>& values, std::size_t minimumItemBytes, ReadItem readItem)
    {
        std::int32_t count = 0;
        if (!Count(count, minimumItemBytes) || static_cast<std::size_t>(count) > MaxListItems)
            return false;
        std::vector<T> items(static_cast<std::size_t>(count));
        for (T& item : items) {
            if (!readItem(*this, item))
                return false;
        }
        values = std::move(items);
        return true;
    }

private:
    bool Take(void* destination, std::size_t size);

    std::string _data;
    std::size_t _pos = 0;
};

// Minimum wire sizes of list items, used to bound counts before allocation.
constexpr std::size_t MinStringBytes = 4;
constexpr std::size_t MinBreakpointBytes = 8;
constexpr std::size_t MinLuaVarBytes = 24;
constexpr std::size_t MinBacktraceEntryBytes = 24;

} // namespace Kelvash
