/*
 * Declares the request and notice structs carried in command bodies, and one Encode/Decode pair
 * for each body layout. The defaulted equality on each struct compares member by member, so a
 * value can be checked against its own encode-then-decode round trip.
 */
#pragma once

#include "ScriptDebugger/Common/Command.h"
#include "ScriptDebugger/Common/LuaVar.h"

#include <string>
#include <vector>

// One writer and one reader per body layout of the protocol. A reader returns
// false when the body does not hold its fields; it never reads past the body.
namespace Kelvash {

// Four fields carried in the order source, line, serial, repeat; both EncodeStopNotice and
// DecodeStopNotice depend on that order.
struct StopNotice {
    std::string source;
    std::int32_t line = 0;
    std::int32_t serial = 0;
    bool repeat = false;
    friend bool operator==(const StopNotice&, const StopNotice&) = default;
};

// Carries several expressions to be evaluated against one stack level.
struct EvalListRequest {
    std::vector<std::string> expressions;
    StackLevel level;
    friend bool operator==(const EvalListRequest&, const EvalListRequest&) = default;
};

struct EvalRequest {
    std::string expression;
    StackLevel level;
    friend bool operator==(const EvalRequest&, const EvalRequest&) = default;
};

// A default-constructed request asks for locals and upvalues but not for the environment.
struct LocalsRequest {
    StackLevel level;
    bool locals = true;
    bool upvalues = true;
    bool environment = false;
    friend bool operator==(const LocalsRequest&, const LocalsRequest&) = default;
};

// Each encoder returns a new body string whose fields are written in the order its matching
// decoder expects.
std::string EncodeBool(bool value);
std::string EncodeInt(std::int32_t value);
std::string EncodeString(const std::string& value);
std::string EncodeBreakpoint(const Breakpoint& value);
std::string EncodeStopNotice(const StopNotice& value);
std::string EncodeEvalList(const EvalListRequest& value);
std::string EncodeEval(const EvalRequest& value);
std::string EncodeLuaVar(const LuaVar& value);
std::string EncodeLocals(const LocalsRequest& value);
std::string EncodeLog(const LogRecord& value);
std::string EncodeLuaVarList(const std::vector<LuaVar>& values);
std::string EncodeBacktrace(const std::vector<BacktraceEntry>& values);

// Each decoder returns false when the body does not hold all of its fields, and in that case
// leaves the output argument unchanged.
bool DecodeBool(const std::string& body, bool& value);
bool DecodeInt(const std::string& body, std::int32_t& value);
bool DecodeString(const std::string& body, std::string& value);
bool DecodeBreakpoint(const std::string& body, Breakpoint& value);
bool DecodeStopNotice(const std::string& body, StopNotice& value);
bool DecodeEvalList(const std::string& body, EvalListRequest& value);
bool DecodeEval(const std::string& body, EvalRequest& value);
bool DecodeLuaVar(const std::string& body, LuaVar& value);
bool DecodeLocals(const std::string& body, LocalsRequest& value);
bool DecodeLog(const std::string& body, LogRecord& value);
bool DecodeLuaVarList(const std::string& body, std::vector<LuaVar>& values);
bool DecodeBacktrace(const std::string& body, std::vector<BacktraceEntry>& values);

} // namespace Kelvash
