#pragma once

#include "ScriptDebugger/Common/Command.h"

#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace Kelvash {

// What the debugger is shown about one Lua value. `thread` is the handle of
// the Lua thread the value belongs to (see Detail::Context::HandleOf): a
// number the debugger only echoes, never a pointer.
class LuaVar {
public:
    // The empty record.
    LuaVar() = default;
    // The record of the value at `index` of L's stack.
    LuaVar(std::int32_t thread, lua_State* L, std::string name, int index);
    virtual ~LuaVar() = default;
    LuaVar(const LuaVar&) = default;
    LuaVar& operator=(const LuaVar&) = default;

    // The record that carries an error message in place of a value.
    static LuaVar Error(std::int32_t thread, std::string message);

    // Keeps the value reachable by number through the weak reference table;
    // -1 for values that cannot be expanded (neither a table nor with a
    // metatable).
    static std::int32_t RegisterValue(lua_State* L, int index);
    static bool ValueHasFields(lua_State* L, int index);
    // Pushes the value registered under `ref` (nil when it is gone); -1 with
    // nothing pushed when the record has no reference.
    std::int32_t PushValue(lua_State* L) const;

    std::int32_t thread = 0;
    std::string name;
    std::string value;
    std::int32_t type = -1;
    std::int32_t ref = -1;
    bool hasFields = false;

    friend bool operator==(const LuaVar& a, const LuaVar& b)
    {
        return a.thread == b.thread && a.name == b.name && a.value == b.value && a.type == b.type && a.ref == b.ref
            && a.hasFields == b.hasFields;
    }
};

// The Lua type name of a type code; empty for codes outside 0 to 8.
const char* LuaTypeName(std::int32_t type);

void WriteLuaVar(BodyWriter& writer, const LuaVar& value);
bool ReadLuaVar(BodyReader& reader, LuaVar& value);

// The light-userdata key of the reference table in the registry.
void* ReferenceTableKey();

} // namespace Kelvash
