/*
 * Runs debugger expressions inside a paused Lua state and resolves names against a chosen stack
 * level. Context::Evaluate feeds the expression to lua_load through ReadChunkPieces. For a
 * non-negative level it wraps the expression in a prefix and suffix and installs two global C
 * closures that carry the target level as upvalue 1; the closures are removed after the run. One
 * closure gives its caller an environment whose __index and __newindex search first that caller's
 * locals and upvalues, then the target level's locals, upvalues and environment, through
 * GetLevelVariable and SetLevelVariable. EvaluateOne, EvaluateAll and EvaluateList evaluate only
 * on threads that are running and turn the results or the error into LuaVar answers.
 */
#include "ScriptDebugger/Common/Detail/Client/Evaluation.h"

#include "ScriptDebugger/Common/Detail/Client/Context.h"
#include "ScriptDebugger/Common/Detail/Client/LuaUtils.h"

#include <climits>
#include <cstring>
#include <type_traits>

namespace Kelvash::Detail {

// Every evaluation chunk is loaded under this name, so its frames and error messages carry it.
const char* const EvaluationChunkName = "__DURVANE_DUMMY_FUNCTION__";

namespace {

constexpr const char* temporaryName = "(*temporary)";
constexpr const char* metatableName = "(*metatable)";

bool IsName(const char* candidate, const char* name)
{
    // Lua names unnamed stack slots "(*temporary)". Such a slot never matches, even when that name
    // is asked for.
    return std::strcmp(candidate, name) == 0 && std::strcmp(candidate, temporaryName) != 0;
}

// The number of the first item that `get` names `name` (pushing its value,
// which is popped again), or 0.
template <typename Get>
int FindNamed(lua_State* L, const char* name, Get get)
{
    // get returns null past the last item. Each value it pushes is popped at once, so the stack is
    // left unchanged.
    for (int n = 1; const char* candidate = get(n); ++n) {
        lua_pop(L, 1);
        if (IsName(candidate, name))
            return n;
    }
    return 0;
}

// The first (outermost) local called `name`.
int FindLocal(lua_State* L, lua_Debug* ar, const char* name)
{
    return FindNamed(L, name, [&](int n) { return lua_getlocal(L, ar, n); });
}

int FindUpvalue(lua_State* L, int function, const char* name)
{
    return FindNamed(L, name, [&](int n) { return lua_getupvalue(L, function, n); });
}

// Leaves the first key of the table whose built-in text is `name` on top.
bool FindKeyByText(lua_State* L, int table, const char* name)
{
    lua_pushnil(L);
    // table must be an absolute index, since the key and value pushed here shift relative indices.
    // Popping the value leaves the key for the next lua_next call. On a match the loop stops with
    // that key on top; otherwise lua_next has already popped the final key.
    while (lua_next(L, table)) {
        lua_pop(L, 1);
        // Keys are compared by their text form, so a non-string key can match a name too.
        if (ValueToText(L, -1) == name)
            return true;
    }
    return false;
}

bool BooleanArgument(lua_State* L, int index, bool fallback)
{
    // Any non-boolean argument, nil or a missing one included, takes the fallback.
    return lua_isboolean(L, index) ? lua_toboolean(L, index) != 0 : fallback;
}

int EvaluatedLevel(lua_State* L)
{
    // Upvalue 1 holds the level that SetEvalGlobals or EvalSetMetatable stored with the closure.
    return static_cast<int>(lua_tointeger(L, lua_upvalueindex(1)));
}

// Levels seen from a handler: 0 the handler, 1 the wrapper function, 2 the
// wrapper chunk, 3 the function that was running when the hook was called.
constexpr int HandlerLevelOffset = 3;

// A stack level as the name lookup sees it. Lua keeps no function for a level
// that a tail call replaced: such a level has no locals, no upvalues and no
// environment of its own, so its free names resolve against the thread's
// globals.
struct LookupLevel {
    lua_Debug ar {};
    // False for a level whose function Lua no longer keeps.
    bool hasFunction = false;
};

bool FindLookupLevel(lua_State* L, int level, LookupLevel& found)
{
    // Lua takes a negative level for a lost tail call; no such level exists.
    if (level < 0 || !lua_getstack(L, level, &found.ar))
        return false;
    // The "f" option pushes the level's function. A non-function there marks a level without one.
    lua_getinfo(L, "f", &found.ar);
    found.hasFunction = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return true;
}

void PushLevelFunction(lua_State* L, LookupLevel& level) { lua_getinfo(L, "f", &level.ar); }

// Pushes the table that the level's free names resolve against, or nil when
// there is none.
void PushLevelEnvironment(lua_State* L, LookupLevel& level)
{
    if (!level.hasFunction) {
        // A level without a function resolves against the thread's globals.
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        return;
    }
    PushLevelFunction(L, level);
    lua_getfenv(L, -1);
    // lua_getfenv pushes the function's environment. The function below it is removed so that only
    // one value is left, and a non-table is turned into nil.
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

// The handlers' levels, saturated: a level that large exists nowhere.
int OffsetLevel(int level)
{
    // For example, level 0 becomes 3, the function running at the hook, and INT_MAX - 1 becomes
    // INT_MAX instead of overflowing.
    return level > INT_MAX - HandlerLevelOffset ? INT_MAX : level + HandlerLevelOffset;
}

int EvalSetMetatable(lua_State* L)
{
    // Builds an empty table whose metatable routes reads and writes through EvalEnvIndex and
    // EvalEnvNewIndex with the same level, then makes that table the environment of level 1, the
    // function that called this closure.
    const int level = EvaluatedLevel(L);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushinteger(L, level);
    lua_pushcclosure(L, EvalEnvIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushinteger(L, level);
    lua_pushcclosure(L, EvalEnvNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    // This sets the metatable on the empty table, which stays on top as the environment to
    // install.
    lua_setmetatable(L, -2);
    SetLevelEnvironment(L, 1, lua_gettop(L));
    return 0;
}

int EvalGetLocals(lua_State* L)
{
    // Unless booleans are passed, locals and upvalues are included and the environment is not.
    // OffsetLevel makes the level count from the function that was running at the hook.
    return GetLocalsTable(L, OffsetLevel(EvaluatedLevel(L)), BooleanArgument(L, 1, true),
        BooleanArgument(L, 2, true), BooleanArgument(L, 3, false));
}

void RawSetGlobal(lua_State* L, const char* name)
{
    // Expects the value on top. The name goes below it, and rawset bypasses any metamethods of the
    // globals table and pops both.
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

} // namespace

const char* ReadChunkPieces(lua_State*, void* data, size_t* size)
{
    // The step field picks the next piece. An absent prefix or suffix, or an empty expression, is
    // skipped by looping on, because a zero size would end the chunk early. After the suffix the
    // reader returns null with size 0, and step stays at 3 so any later call ends the chunk too.
    auto& pieces = *static_cast<ChunkPieces*>(data);
    for (;;) {
        switch (pieces.step++) {
        case 0:
            if (pieces.prefix) {
                *size = std::strlen(pieces.prefix);
                return pieces.prefix;
            }
            break;
        case 1:
            if (!pieces.expression.empty()) {
                *size = pieces.expression.size();
                return pieces.expression.data();
            }
            break;
        case 2:
            if (pieces.suffix) {
                *size = std::strlen(pieces.suffix);
                return pieces.suffix;
            }
            break;
        default:
            pieces.step = 3;
            *size = 0;
            return nullptr;
        }
    }
}

int EvalEnvIndex(lua_State* L)
{
    // luaL_checkstring raises an error for a non-string key. The lookup searches level 1, the
    // function that read the name, for locals and upvalues first, then the target level with its
    // environment; a name found nowhere reads as nil.
    const char* name = luaL_checkstring(L, 2);
    if (GetLevelVariable(L, 1, name, true, true, false) == 0)
        return 1;
    if (GetLevelVariable(L, OffsetLevel(EvaluatedLevel(L)), name, true, true, true) == 0)
        return 1;
    lua_pushnil(L);
    return 1;
}

int EvalEnvNewIndex(lua_State* L)
{
    // Unlike reads, a key of any type is accepted through its text form. A name found nowhere
    // raises an error, so an assignment never creates a variable.
    const std::string name = ValueToText(L, 2);
    if (SetLevelVariable(L, 1, name.c_str(), 3, true, true, false, false) == 0)
        return 0;
    if (SetLevelVariable(L, OffsetLevel(EvaluatedLevel(L)), name.c_str(), 3, true, true, true, false) == 0)
        return 0;
    return luaL_error(L, "Variable '%s' doesn't exist here.", name.c_str());
}

std::int32_t GetLevelVariable(lua_State* L, int level, const char* name, bool locals, bool upvalues,
    bool environment)
{
    LookupLevel found;
    // Returns -1 when the level is missing. On success the value is left on top and 0 is returned.
    if (!FindLookupLevel(L, level, found))
        return -1;
    if (locals && found.hasFunction) {
        if (const int n = FindLocal(L, &found.ar, name)) {
            // FindLocal popped the value it found, so the value is fetched again.
            lua_getlocal(L, &found.ar, n);
            return 0;
        }
    }
    const int top = lua_gettop(L);
    if (upvalues && found.hasFunction) {
        PushLevelFunction(L, found);
        if (const int n = FindUpvalue(L, top + 1, name)) {
            lua_getupvalue(L, top + 1, n);
            // The upvalue takes the function's slot, leaving exactly one new value above top.
            lua_replace(L, top + 1);
            return 0;
        }
        lua_settop(L, top);
    }
    if (environment) {
        PushLevelEnvironment(L, found);
        const int table = top + 1;
        if (lua_istable(L, table)) {
            // The name "(*metatable)" reads the environment's metatable, when it has one, instead
            // of a field.
            if (std::strcmp(name, metatableName) == 0 && lua_getmetatable(L, table)) {
                lua_replace(L, table);
                return 0;
            }
            if (FindKeyByText(L, table, name)) {
                // The key that FindKeyByText left on top fetches the field's real value, even when
                // that key is not a string.
                lua_rawget(L, table);
                lua_replace(L, table);
                return 0;
            }
        }
    }
    // Drops whatever this lookup pushed, such as a nil environment or a function without the
    // upvalue.
    lua_settop(L, top);
    return -1;
}

std::int32_t SetLevelVariable(lua_State* L, int level, const char* name, int valueIndex, bool locals, bool upvalues,
    bool environment, bool globals)
{
    // The absolute index stays valid while values are pushed below.
    valueIndex = AbsoluteIndex(L, valueIndex);
    LookupLevel found;
    if (!FindLookupLevel(L, level, found))
        return -1;
    if (locals && found.hasFunction) {
        if (const int n = FindLocal(L, &found.ar, name)) {
            lua_pushvalue(L, valueIndex);
            // lua_setlocal pops the pushed copy.
            lua_setlocal(L, &found.ar, n);
            return 0;
        }
    }
    const int top = lua_gettop(L);
    std::int32_t result = -1;
    if (upvalues && found.hasFunction) {
        PushLevelFunction(L, found);
        if (const int n = FindUpvalue(L, top + 1, name)) {
            lua_pushvalue(L, valueIndex);
            lua_setupvalue(L, top + 1, n);
            result = 0;
        }
        lua_settop(L, top);
    }
    if (result != 0 && environment) {
        PushLevelEnvironment(L, found);
        const int table = top + 1;
        if (lua_istable(L, table) && FindKeyByText(L, table, name)) {
            lua_pushvalue(L, valueIndex);
            lua_settable(L, table);
            result = 0;
        }
        lua_settop(L, top);
    }
    // With globals set, a name held by no local, upvalue or environment field is written as a
    // global of the thread.
    if (result != 0 && globals) {
        lua_pushstring(L, name);
        lua_pushvalue(L, valueIndex);
        lua_settable(L, LUA_GLOBALSINDEX);
        result = 0;
    }
    lua_settop(L, top);
    return result;
}

// Returns the number of results, as a Lua C function does: 0 when the level is missing, otherwise
// 1 for the new table.
int GetLocalsTable(lua_State* L, int level, bool locals, bool upvalues, bool environment)
{
    LookupLevel found;
    if (!FindLookupLevel(L, level, found))
        return 0;
    lua_newtable(L);
    const int table = lua_gettop(L);
    auto store = [&](const char* name) {
        if (std::strcmp(name, temporaryName) == 0) {
            lua_pop(L, 1);
            return;
        }
        lua_pushstring(L, name);
        lua_insert(L, -2);
        lua_rawset(L, table);
    };
    // A later entry overwrites an earlier one with the same name. Among locals the innermost one
    // wins, upvalues override locals, and environment fields override both.
    if (locals && found.hasFunction) {
        for (int n = 1; const char* name = lua_getlocal(L, &found.ar, n); ++n)
            store(name);
    }
    if (upvalues && found.hasFunction) {
        PushLevelFunction(L, found);
        const int function = lua_gettop(L);
        for (int n = 1; const char* name = lua_getupvalue(L, function, n); ++n)
            store(name);
        lua_settop(L, table);
    }
    if (environment) {
        PushLevelEnvironment(L, found);
        const int env = lua_gettop(L);
        if (lua_istable(L, env)) {
            if (lua_getmetatable(L, env))
                store(metatableName);
            lua_pushnil(L);
            while (lua_next(L, env)) {
                // Keys are stored by their text form, so distinct keys with the same text collapse
                // into one entry and the last one visited wins. The original key stays below for
                // lua_next.
                const std::string key = ValueToText(L, -2);
                lua_pushlstring(L, key.data(), key.size());
                lua_insert(L, -2);
                lua_rawset(L, table);
            }
        }
    }
    // Drops the function or environment pushed above the result table.
    lua_settop(L, table);
    return 1;
}

std::int32_t SetLevelEnvironment(lua_State* L, int level, int tableIndex)
{
    tableIndex = AbsoluteIndex(L, tableIndex);
    LookupLevel found;
    // Returns -1 for a non-table, a missing level, or a level without a function.
    if (!lua_istable(L, tableIndex) || !FindLookupLevel(L, level, found) || !found.hasFunction)
        return -1;
    PushLevelFunction(L, found);
    lua_pushvalue(L, tableIndex);
    lua_setfenv(L, -2);
    lua_pop(L, 1);
    return 0;
}

void SetEvalGlobals(lua_State* L, int level)
{
    // Both closures carry the level as upvalue 1, which EvaluatedLevel reads back.
    lua_pushinteger(L, level);
    lua_pushcclosure(L, EvalSetMetatable, 1);
    RawSetGlobal(L, "__Kelvash_setmetatable__");
    lua_pushinteger(L, level);
    lua_pushcclosure(L, EvalGetLocals, 1);
    RawSetGlobal(L, "__Kelvash_getlocals__");
}

void ClearEvalGlobals(lua_State* L)
{
    lua_pushnil(L);
    RawSetGlobal(L, "__Kelvash_setmetatable__");
    lua_pushnil(L);
    RawSetGlobal(L, "__Kelvash_getlocals__");
}

std::int32_t Context::Evaluate(lua_State* L, std::int32_t level, const std::string& expression, bool hookFlag)
{
    std::lock_guard lock(m_lock);
    StackGuard guard(L, this, hookFlag);
    // An empty expression runs nothing and counts as a success.
    if (expression.empty())
        return 0;
    ChunkPieces pieces { expression };
    // A negative level runs the expression bare, without prefix, suffix or helper globals.
    if (level >= 0) {
        SetEvalGlobals(L, level);
        pieces.prefix = EvaluationPrefix;
        pieces.suffix = EvaluationSuffix;
    }
    // The results, or the error value from a failed load or run, stay on the stack for the caller
    // to read.
    const bool ok = lua_load(L, ReadChunkPieces, &pieces, EvaluationChunkName) == 0
        && lua_pcall(L, 0, LUA_MULTRET, 0) == 0;
    // The helper globals are removed after either outcome, even when none were set.
    ClearEvalGlobals(L);
    return ok ? 0 : -1;
}

// Code runs only on threads that are running now (the current one or one
// that resumed it); a suspended coroutine must not be called into.
lua_State* Context::ThreadForLevel(const StackLevel& level, std::int32_t& handle)
{
    lua_State* L = ThreadOf(level.thread);
    if (!L || !FindRunningRecord(L))
        return nullptr;
    handle = HandleOf(L);
    return L;
}

ThreadRecord* Context::FindRunningRecord(lua_State* L)
{
    for (ThreadRecord* record : m_threadStack) {
        if (record->L == L)
            return record;
    }
    return nullptr;
}

// Evaluates on the level's thread and lets `describe` make the answer from
// the results (or the error value) above `top`; the stack is then restored.
template <typename Describe>
auto Context::EvaluateAndDescribe(const std::string& expression, const StackLevel& level, bool hookFlag,
    Describe describe)
{
    using Answer = std::invoke_result_t<Describe, lua_State*, std::int32_t, int, bool>;
    std::lock_guard lock(m_lock);
    std::int32_t handle = 0;
    lua_State* L = ThreadForLevel(level, handle);
    if (!L)
        return Answer {};
    StackGuard guard(L, this, hookFlag);
    // describe reads the results or the error above this top.
    const int top = lua_gettop(L);
    const bool ok = Evaluate(L, level.level, expression, hookFlag) == 0;
    Answer answer = describe(L, handle, top, ok);
    lua_settop(L, top);
    return answer;
}

std::vector<LuaVar> Context::EvaluateAll(const std::string& expression, const StackLevel& level, bool hookFlag)
{
    return EvaluateAndDescribe(expression, level, hookFlag, [&](lua_State* L, std::int32_t handle, int top, bool ok) {
        std::vector<LuaVar> out;
        if (!ok) {
            out.push_back(LuaVar::Error(handle, ParseErrorLocation(ToStringText(L, -1)).message));
            return out;
        }
        // Each result becomes one entry, in order. An expression that yields nothing gives an
        // empty list.
        for (int index = top + 1; index <= lua_gettop(L); ++index)
            out.emplace_back(handle, L, expression, index);
        return out;
    });
}

LuaVar Context::EvaluateOne(const std::string& expression, const StackLevel& level, bool hookFlag)
{
    return EvaluateAndDescribe(expression, level, hookFlag, [&](lua_State* L, std::int32_t handle, int top, bool ok) {
        if (!ok) {
            // An error value without a string form is shown by its built-in text.
            const std::string text = lua_isstring(L, -1) ? std::string(lua_tostring(L, -1)) : ValueToText(L, -1);
            return LuaVar::Error(handle, ParseErrorLocation(text).message);
        }
        // An expression without a result gives a default LuaVar.
        return lua_gettop(L) > top ? LuaVar(handle, L, expression, top + 1) : LuaVar();
    });
}

std::vector<LuaVar> Context::EvaluateList(const std::vector<std::string>& expressions, const StackLevel& level,
    bool hookFlag)
{
    std::lock_guard lock(m_lock);
    std::vector<LuaVar> out;
    out.reserve(expressions.size());
    // Each expression is evaluated on its own, so a failure yields an error entry in its place and
    // the rest still run. The output keeps the order and length of expressions.
    for (const std::string& expression : expressions)
        out.push_back(EvaluateOne(expression, level, hookFlag));
    return out;
}

} // namespace Kelvash::Detail
