/*
 * Encodes and decodes the body of each protocol command. Each Encode chains BodyWriter calls in a
 * fixed field order and takes the finished string. The matching Decode reads the same fields in
 * the same order through a BodyReader. Every decoder goes through DecodeWith, so the caller's
 * value is assigned only after every field has been read. The field order is the wire layout, so
 * an Encode and its Decode must change together.
 */
#include "ScriptDebugger/Common/CommandBody.h"

namespace Kelvash {

namespace {

// Runs `read` on a reader of the body; the value changes only on success.
template <typename T, typename Read>
bool DecodeWith(const std::string& body, T& value, Read read)
{
    BodyReader reader(body);
    // Decoding into a copy keeps a read that fails halfway from ever reaching the caller; fields
    // the reader does not touch keep the caller's values.
    T decoded = value;
    if (!read(reader, decoded))
        return false;
    // The caller's value is replaced only here, after the whole read succeeded, so a false return
    // always leaves it as it was.
    value = std::move(decoded);
    return true;
}

} // namespace

std::string EncodeBool(bool value)
{
    return BodyWriter().Bool(value).Take();
}

std::string EncodeInt(std::int32_t value)
{
    return BodyWriter().Int(value).Take();
}

std::string EncodeString(const std::string& value)
{
    return BodyWriter().String(value).Take();
}

std::string EncodeBreakpoint(const Breakpoint& value)
{
    return BodyWriter().Put(value).Take();
}

std::string EncodeStopNotice(const StopNotice& value)
{
    // The field order is source, line, serial, then repeat; DecodeStopNotice reads them in exactly
    // this order.
    return BodyWriter().String(value.source).Int(value.line).Int(value.serial).Bool(value.repeat).Take();
}

std::string EncodeEvalList(const EvalListRequest& value)
{
    // The expression list comes before the level, unlike EncodeEval, which writes its single
    // expression as a plain string.
    return BodyWriter().Put(value.expressions).Put(value.level).Take();
}

std::string EncodeEval(const EvalRequest& value)
{
    return BodyWriter().String(value.expression).Put(value.level).Take();
}

std::string EncodeLuaVar(const LuaVar& value)
{
    BodyWriter writer;
    // LuaVar has no Put overload here; WriteLuaVar writes it field by field, and EncodeLuaVarList
    // uses the same function for each item.
    WriteLuaVar(writer, value);
    return writer.Take();
}

std::string EncodeLocals(const LocalsRequest& value)
{
    // The level comes first, followed by the three flags in the order locals, upvalues,
    // environment; DecodeLocals reads them back in that order.
    return BodyWriter().Put(value.level).Bool(value.locals).Bool(value.upvalues).Bool(value.environment).Take();
}

std::string EncodeLog(const LogRecord& value)
{
    return BodyWriter().Put(value).Take();
}

std::string EncodeLuaVarList(const std::vector<LuaVar>& values)
{
    BodyWriter writer;
    // A 32-bit count goes ahead of the items, so a reader knows how many WriteLuaVar records
    // follow.
    writer.Int(static_cast<std::int32_t>(values.size()));
    for (const LuaVar& value : values)
        WriteLuaVar(writer, value);
    return writer.Take();
}

std::string EncodeBacktrace(const std::vector<BacktraceEntry>& values)
{
    return BodyWriter().Put(values).Take();
}

bool DecodeBool(const std::string& body, bool& value)
{
    return DecodeWith(body, value, [](BodyReader& r, bool& v) { return r.Bool(v); });
}

bool DecodeInt(const std::string& body, std::int32_t& value)
{
    return DecodeWith(body, value, [](BodyReader& r, std::int32_t& v) { return r.Int(v); });
}

bool DecodeString(const std::string& body, std::string& value)
{
    return DecodeWith(body, value, [](BodyReader& r, std::string& v) { return r.String(v); });
}

bool DecodeBreakpoint(const std::string& body, Breakpoint& value)
{
    return DecodeWith(body, value, [](BodyReader& r, Breakpoint& v) { return r.Get(v); });
}

bool DecodeStopNotice(const std::string& body, StopNotice& value)
{
    return DecodeWith(body, value, [](BodyReader& r, StopNotice& v) {
        // The && chain stops at the first field that fails, and DecodeWith then discards the
        // partly filled copy.
        return r.String(v.source) && r.Int(v.line) && r.Int(v.serial) && r.Bool(v.repeat);
    });
}

bool DecodeEvalList(const std::string& body, EvalListRequest& value)
{
    return DecodeWith(body, value, [](BodyReader& r, EvalListRequest& v) { return r.Get(v.expressions) && r.Get(v.level); });
}

bool DecodeEval(const std::string& body, EvalRequest& value)
{
    return DecodeWith(body, value, [](BodyReader& r, EvalRequest& v) { return r.String(v.expression) && r.Get(v.level); });
}

bool DecodeLuaVar(const std::string& body, LuaVar& value)
{
    return DecodeWith(body, value, [](BodyReader& r, LuaVar& v) { return ReadLuaVar(r, v); });
}

bool DecodeLocals(const std::string& body, LocalsRequest& value)
{
    return DecodeWith(body, value, [](BodyReader& r, LocalsRequest& v) {
        return r.Get(v.level) && r.Bool(v.locals) && r.Bool(v.upvalues) && r.Bool(v.environment);
    });
}

bool DecodeLog(const std::string& body, LogRecord& value)
{
    return DecodeWith(body, value, [](BodyReader& r, LogRecord& v) { return r.Get(v); });
}

bool DecodeLuaVarList(const std::string& body, std::vector<LuaVar>& values)
{
    return DecodeWith(body, values, [](BodyReader& r, std::vector<LuaVar>& v) {
        // This pairs with EncodeLuaVarList: a count, then one ReadLuaVar record per item, with
        // MinLuaVarBytes handed to List alongside the item reader.
        return r.List(v, MinLuaVarBytes, [](BodyReader& reader, LuaVar& item) { return ReadLuaVar(reader, item); });
    });
}

bool DecodeBacktrace(const std::string& body, std::vector<BacktraceEntry>& values)
{
    return DecodeWith(body, values, [](BodyReader& r, std::vector<BacktraceEntry>& v) { return r.Get(v); });
}

} // namespace Kelvash
