#pragma once

#include "ScriptDebugger/Common/Detail/Client/CallFrame.h"

#include <lua.hpp>

#include <string>

namespace Kelvash::Detail {

class Context;

// Held by every operation of the client that works on a Lua stack. With a
// context it also sets the context's hook flag for its lifetime and restores
// it afterwards, also when a Lua error leaves the operation.
class StackGuard {
public:
    explicit StackGuard(lua_State* L, Context* context = nullptr, bool hookFlag = false);
    ~StackGuard();
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

    // Asserts that the operation leaves exactly `pushed` values behind.
    void Check(int pushed) const;

private:
    Context* m_context;
    lua_State* m_L;
    int m_top;
    bool m_savedHookFlag = false;
};

// An absolute form of a stack index, so that pushes do not move it.
int AbsoluteIndex(lua_State* L, int index);

// Pushes the registry's table under the light-userdata `key`. A missing one
// is created with the weak `mode` when `create` is set (the result is then
// true), otherwise nil is pushed.
bool PushRegistryTable(lua_State* L, void* key, const char* mode, bool create);

// The built-in short text: "none", "nil", booleans, numbers, strings up to a
// zero byte, otherwise "<type name>: <address>".
std::string ValueToText(lua_State* L, int index);
// The text through the script table's "tostring", or the built-in one.
std::string ToStringText(lua_State* L, int index);
// The value text of a LuaVar through "tostring_for_varvalue", or the built-in.
std::string VarValueText(lua_State* L, int index);
// The built-in value text: a __tostring result, else like ValueToText but
// without the type name before an address.
std::string VarValueBuiltinText(lua_State* L, int index);
// The detailed text of the values in the slots first to last.
std::string DetailText(lua_State* L, int first, int last);
// The text that names the function of a frame.
std::string FunctionDescription(const CallFrame& frame);

// Runs the value's __tostring protected. False when it has none or when it
// raised an error: the caller then uses its built-in text.
bool CallToStringMeta(lua_State* L, int index, std::string& text);

// Pushes the field `name` of the global table "Kelvash" (raw reads) and
// returns true; pushes nothing and returns false when it is not a table.
bool GetScriptTableFunction(lua_State* L, const char* name);

// The global table "Kelvash" with tostring, tostring_for_varvalue,
// tostring_detail and get_luavar_table.
void RegisterScriptTable(lua_State* L);

// The engine's library set: base, table, string, math and debug, without the
// base functions that reach the file system or the console (print, dofile,
// loadfile); scripts print through the engine.
void OpenStandardLibraries(lua_State* L);

} // namespace Kelvash::Detail
