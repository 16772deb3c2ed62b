// Drives the script package the way a careless script would: every byte
// pair of the input picks a bound function, method, field read or field
// write and its arguments out of a pool of odd values (nil, not-a-number,
// +-2^40, -1, texts with zero bytes, tables, objects of the wrong class,
// destroyed objects, collections of dead objects). Each call runs under a
// protected call: a script error is an answer, a fatal error ends the input,
// anything else is a finding.
//
// Left out: what ends or escapes the process (ShellExecute, SetupScreenSaver,
// file and profile writes), "new" and the operations that hand the script
// engine-owned objects to free (they leak by design), and the operations
// whose misuse the package does not guard (delete of an object something
// else owns, one animator in two collections, a class record's descriptors
// or an object's class record taken from elsewhere).
#include "Bindings/ScriptBindings.h"
#include "Common/App/LuaState.h"
#include "Common/App/PlayHaven.h"
#include "Common/App/Steam.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Storage/BundleSystem.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/PlatformFiles.h"
#include "tests/Bindings/BindingTestClasses.h"
#include "tests/fuzz/Support/FuzzFatal.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdio>

using namespace Zobrel;

// Huge counts (a list resized to 2^32 - 1 strings) fail to allocate instead
// of ending the run.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=512"; }

namespace {

// Builds the pool ("Pool", "PoolSize") and the callables ("Calls": {kind,
// function}) once per state; tears the engine-owned objects down again.
constexpr const char* Setup = R"lua(
local Z = Zobrel
local denied = {
    ShellExecute = true, SetupScreenSaver = true, SaveStringToFile = true, SaveApplicationData = true,
    ReadApplicationData = true, CreateSceneFromFile = true, LoadSceneFromFile = true,
    new = true, delete = true, Clone = true, CreateObject = true, CreateInstance = true,
    OverrideClassInfo = true, RegisterProperty = true, RegisterCollection = true,
}
-- Classes whose every member is left out, and members left out per class.
local deniedClasses = { Application = true, ClassInfo = true, ObjectCollection = true }
local deniedMembers = {
    AnimatorCollection = { Add = true, Put = true, Insert = true, Set = true },
    ObjectCollection = { ownsObjects = true },
}

Pool, PoolSize = {}, 0
local function add(value) PoolSize = PoolSize + 1; Pool[PoolSize] = value end
for _, value in ipairs({ 0, 1, -1, 2.7, -2.5, 2^40, -2^40, 2^31, 0/0, 1/0, "", "a\0b", "Angle", "Lit", "Label",
        "Test::Dial", "Zobrel::Object", "$Hello", "7", {}, true, false }) do
    add(value)
end
add(nil)
add(Z.Vector2(1, 2)); add(Z.Vector3(1, 2, 3)); add(Z.IntVector2(3, 4)); add(Z.Aabb2(0, 0, 1, 1))
add(Z.Color(1, 2, 3)); add(Z.Matrix32(1)); add(Z.Matrix44(1)); add(Z.RandomPair(1, 2))
local names = Z.StringVector(); names:push_back("x"); add(names)
add(Z.Object())
local dead = Z.Object:new(); dead:delete(); add(dead)
local registry = Z.ClassRegistry:GetInstance(); add(registry)
Dial = registry:CreateObject("Test::Dial"); add(Dial)
add(Dial.animators); add(Dial.animators:Create("Angle"))
local doomed = registry:CreateObject("Test::Dial")
add(doomed.animators); add(doomed.animators:Create("Lit")); doomed:delete()
local info = registry:FindClass("Test::Dial"); add(info)
add(info:FindProperty("Angle")); add(tolua.cast(info:FindProperty("Angle"), "Zobrel::FloatPropertyInfo"))
add(tolua.cast(info:FindProperty("Lit"), "Zobrel::BoolPropertyInfo"))
add(tolua.cast(info:FindProperty("Label"), "Zobrel::StringPropertyInfo"))
local keeper = Z.ObjectCollection(false); keeper:Add(Z.Object:new_local()); keeper:Add(Dial); add(keeper)
add(Z.iPhoneGC()); add(Z.Steam:GetInstance()); add(Z.PlayHaven:GetInstance()); add(Z.Lua__ApplicationListener())

Calls = {}
local function addCall(kind, call) Calls[#Calls + 1] = { kind, call } end
local function sortedKeys(t)
    local keys = {}
    for key in pairs(t) do if type(key) == "string" then keys[#keys + 1] = key end end
    table.sort(keys)
    return keys
end
local function addTable(table, kind)
    for _, name in ipairs(sortedKeys(table)) do
        local value = rawget(table, name)
        if type(value) == "function" and not denied[name] then addCall(kind, value) end
    end
end
addTable(Z, "module"); addTable(Z.Android, "module"); addTable(Z.iPhone, "module")
for _, className in ipairs(sortedKeys(Z)) do
    local class = rawget(Z, className)
    if type(class) == "table" and tolua.type(class) ~= "table" and not deniedClasses[className] then
        local members = deniedMembers[className] or {}
        add(class)
        for _, name in ipairs(sortedKeys(class)) do
            local value = rawget(class, name)
            -- The binding library's own events and collectors are not the
            -- package's surface.
            local internal = name:sub(1, 2) == "__" or name == ".collector"
            if type(value) == "function" and not internal and not denied[name] and not members[name] then
                addCall("method", value)
            end
        end
        for _, accessors in ipairs({ { ".get", "get" }, { ".set", "set" } }) do
            local fields = rawget(class, accessors[1])
            if fields then
                for _, name in ipairs(sortedKeys(fields)) do
                    if not members[name] then addCall(accessors[2], fields[name]) end
                end
            end
        end
    end
end
)lua";

constexpr const char* Teardown = R"lua(
if Dial then pcall(function() Dial:delete() end) end
)lua";

// Stack: Calls, Pool. Runs call `pick` with arguments from the bytes.
bool RunCall(lua_State* L, const std::uint8_t* bytes, size_t size, int calls, int poolSize)
{
    lua_rawgeti(L, 1, bytes[0] % calls + 1);
    lua_rawgeti(L, -1, 2);
    lua_remove(L, -2);
    const size_t arguments = size > 1 ? bytes[1] % 4 : 0;
    for (size_t i = 0; i < arguments && 2 + i < size; ++i)
        lua_rawgeti(L, 2, bytes[2 + i] % poolSize + 1);
    const int status = lua_pcall(L, lua_gettop(L) - 3, 0, 0);
    if (status == LUA_ERRRUN || status == LUA_ERRMEM || status == LUA_ERRERR)
        lua_pop(L, 1);
    lua_settop(L, 2);
    // Anything else is a C++ exception that the protected call stopped: an
    // engine fatal error or a failed allocation. The engine does not go on.
    return status == 0 || status == LUA_ERRRUN;
}

void StartOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    wxWidgets::InstallPlatformFiles();
    SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Create();
    SubSystemSingleton<BundleSystem>::Create();
    SubSystemSingleton<Steam>::Create();
    SubSystemSingleton<PlayHaven>::Create();
    BindingsTest::RegisterDialClasses();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartOnce();
    lua_State* L = CreateLuaState(false);
    OpenScriptBindings(L);
    if (luaL_dostring(L, Setup) != 0) {
        std::fprintf(stderr, "fuzz setup failed: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_settop(L, 0);
    lua_getglobal(L, "Calls");
    lua_getglobal(L, "Pool");
    lua_getglobal(L, "PoolSize");
    const int poolSize = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    const int calls = static_cast<int>(lua_objlen(L, 1));
    for (size_t at = 0; at + 1 < size; at += 6) {
        if (!RunCall(L, data + at, std::min<size_t>(6, size - at), calls, poolSize))
            break;
        if (data[at + 1] & 0x80)
            lua_gc(L, LUA_GCCOLLECT, 0);
    }
    luaL_dostring(L, Teardown);
    lua_close(L);
    return 0;
}
