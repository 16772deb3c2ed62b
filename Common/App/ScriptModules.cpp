/*
 * Gives scripts require and module, loaded through the bundle system instead of the standard
 * package library. OpenScriptPackage runs inside the setup C function and makes a package table
 * that function's environment, so Require and Module, created there, reach the table through
 * LUA_ENVIRONINDEX. Its path field holds the search templates, and loaded is the registry's
 * _LOADED table. Require picks the first template that names an openable file and compiles it with
 * LoadScriptFile. While the chunk runs, a sentinel marks the name to catch cycles, and the chunk's
 * result is then recorded. LoadScriptFile streams the file through ReadChunk in 32 KiB buffers.
 */
#include "Common/App/ScriptModules.h"

#include "Common/App/LuaState.h"
#include "Common/Core/Paths.h"
#include "Common/Core/Strings.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileOpenFlags.h"
#include "Common/Storage/FileSystem.h"

#include <lua.hpp>

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace Zobrel {

namespace {

    constexpr int READ_BUFFER_SIZE = 32768;
    constexpr int READ_FLAGS = OPEN_READ | OPEN_THROUGH;

    // _LOADED[name] holds this while the module's chunk runs.
    const char LoadingSentinel = 0;

    struct ChunkReader {
        FileHandle* file;
        char* buffer;
        // Set on a negative read count. lua_load sees only the end of input, so LoadScriptFile
        // checks this flag after it returns.
        bool failed = false;
        // Only the first buffer is checked for a byte order mark.
        bool first = true;
    };

    const char* ReadChunk(lua_State*, void* data, size_t* size)
    {
        ChunkReader& reader = *static_cast<ChunkReader*>(data);
        const int count = BundleSystem::GetInstance()->ReadFile(reader.file, reader.buffer, READ_BUFFER_SIZE);
        if (count < 0)
            reader.failed = true;
        // A negative count is a read error and zero is end of file. Both return null, which
        // lua_load takes as the end of the chunk.
        if (count <= 0) {
            *size = 0;
            return nullptr;
        }
        // A whole buffer, or the whole file, is read first, so a mark at the
        // start is never split.
        const size_t skipped = reader.first ? ByteOrderMarkLength(std::string_view(reader.buffer, count)) : 0;
        reader.first = false;
        *size = static_cast<size_t>(count) - skipped;
        // If ByteOrderMarkLength reports 3 on a first read of 100 bytes, Lua gets 97 bytes
        // starting at offset 3.
        return reader.buffer + skipped;
    }

    bool CanOpen(const std::string& path)
    {
        BundleSystem* bundles = BundleSystem::GetInstance();
        // The file is opened and closed at once, only to test that it can be read.
        FileHandle* file = bundles->OpenFile(path, READ_FLAGS);
        if (!file)
            return false;
        bundles->CloseFile(file);
        return true;
    }

    // The first template of package.path that names an openable file.
    std::string FindModuleFile(lua_State* L, const char* name)
    {
        // The environment is the package table, so a script's edit of package.path takes effect on
        // the next call. The templates string stays on the stack until a match pops it.
        lua_getfield(L, LUA_ENVIRONINDEX, "path");
        const char* templates = lua_tostring(L, -1);
        if (!lua_isstring(L, -1))
            luaL_error(L, "'package.%s' must be a string", "path");
        for (const std::string& pattern : SplitString(templates, ';')) {
            if (pattern.empty())
                continue;
            std::string candidate = pattern;
            ReplaceAll(candidate, "?", name);
            if (CanOpen(candidate)) {
                lua_pop(L, 1);
                return candidate;
            }
        }
        // luaL_error raises and does not return; the return below only completes the function.
        luaL_error(L, "error loading module '%s':\n\tfile not found or cannot be read", name);
        return std::string();
    }

    bool IsSentinel(lua_State* L, int index) { return lua_touserdata(L, index) == &LoadingSentinel; }

    int Require(lua_State* L)
    {
        // Extra arguments are dropped, so _LOADED lands at index 2, where loaded points.
        const char* name = luaL_checkstring(L, 1);
        lua_settop(L, 1);
        lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
        const int loaded = 2;
        lua_getfield(L, loaded, name);
        // Any true value already stored is returned as it is. The sentinel means the name is still
        // loading (a require cycle), or an earlier load of it raised an error and left the mark.
        if (lua_toboolean(L, -1)) {
            if (IsSentinel(L, -1))
                luaL_error(L, "loop or previous error loading module '%s'", name);
            return 1;
        }
        lua_pop(L, 1);

        const std::string file = FindModuleFile(L, name);
        if (LoadScriptFile(L, file.c_str()) != 0)
            luaL_error(L, "error loading module '%s' from file '%s':\n\t'%s'", name, file.c_str(), lua_tostring(L, -1));
        // The name is marked before the chunk runs, so a nested require of the same name raises
        // instead of recursing.
        lua_pushlightuserdata(L, const_cast<char*>(&LoadingSentinel));
        lua_setfield(L, loaded, name);
        // The chunk gets the module name as its one argument.
        lua_pushstring(L, name);
        lua_call(L, 1, 1);
        // A non-nil return becomes the module value. Otherwise whatever the chunk stored under the
        // name is kept, and a name that still holds the sentinel gets true. A chunk that returns
        // nothing and never calls module therefore makes require return true.
        if (!lua_isnil(L, -1))
            lua_setfield(L, loaded, name);
        lua_getfield(L, loaded, name);
        if (IsSentinel(L, -1)) {
            lua_pushboolean(L, 1);
            lua_pushvalue(L, -1);
            lua_setfield(L, loaded, name);
        }
        return 1;
    }

    // module._M, _NAME and _PACKAGE (the name up to its last dot, dot kept).
    void InitializeModule(lua_State* L, const char* name)
    {
        lua_pushvalue(L, -1);
        lua_setfield(L, -2, "_M");
        lua_pushstring(L, name);
        lua_setfield(L, -2, "_NAME");
        const char* lastDot = std::strrchr(name, '.');
        // Examples: "a.b.c" gives _PACKAGE "a.b." and "x" gives "".
        lua_pushlstring(L, name, lastDot ? static_cast<size_t>(lastDot + 1 - name) : 0);
        lua_setfield(L, -2, "_PACKAGE");
    }

    // The module table on top becomes the environment of the Lua function
    // that called "module".
    void SetCallerEnvironment(lua_State* L)
    {
        lua_Debug info;
        // The caller's function is pushed; a caller that is a C function, or no caller at all,
        // raises.
        if (!lua_getstack(L, 1, &info) || !lua_getinfo(L, "f", &info) || lua_iscfunction(L, -1))
            luaL_error(L, "'module' not called from a Lua function");
        // The table copy below the function is pushed again and popped by setfenv. The function is
        // then popped, which leaves the copy on top.
        lua_pushvalue(L, -2);
        lua_setfenv(L, -2);
        lua_pop(L, 1);
    }

    int Module(lua_State* L)
    {
        const char* name = luaL_checkstring(L, 1);
        const int options = lua_gettop(L);
        // The first slot above the arguments, where _LOADED is pushed next.
        const int loaded = options + 1;
        lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
        lua_getfield(L, loaded, name);
        // A table already in _LOADED is reused. Otherwise the dotted name is found or created
        // among the globals ("a.b" makes a table a with field b) and recorded in _LOADED.
        // luaL_findtable returns non-null when a part exists but is not a table.
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            if (luaL_findtable(L, LUA_GLOBALSINDEX, name, 1))
                luaL_error(L, "name conflict for module '%s'", name);
            lua_pushvalue(L, -1);
            lua_setfield(L, loaded, name);
        }
        // _NAME marks a table that is already initialised, so a second call to module keeps its
        // fields.
        lua_getfield(L, -1, "_NAME");
        const bool initialized = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!initialized)
            InitializeModule(L, name);
        lua_pushvalue(L, -1);
        SetCallerEnvironment(L);
        // Each extra argument, such as package.seeall, is called with the module table.
        for (int option = 2; option <= options; ++option) {
            lua_pushvalue(L, option);
            lua_pushvalue(L, -2);
            lua_call(L, 1, 0);
        }
        return 0;
    }

    int SeeAll(lua_State* L)
    {
        luaL_checktype(L, 1, LUA_TTABLE);
        // An existing metatable is reused, or a new one is created and set. Either way its __index
        // becomes the globals table, so failed lookups in the module fall through to globals.
        if (!lua_getmetatable(L, 1)) {
            lua_createtable(L, 0, 1);
            lua_pushvalue(L, -1);
            lua_setmetatable(L, 1);
        }
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        lua_setfield(L, -2, "__index");
        return 0;
    }

    // lua_pushfstring ignores detail for formats that have a single %s.
    const char* PushLoadError(lua_State* L, const char* format, const char* path, const char* detail = "")
    {
        return lua_pushfstring(L, format, path, detail);
    }

} // namespace

void OpenScriptPackage(lua_State* L)
{
    // Registers an empty _LOADLIB metatable in the registry and pops it.
    luaL_newmetatable(L, "_LOADLIB");
    lua_pop(L, 1);

    lua_createtable(L, 0, 3);
    lua_pushcfunction(L, SeeAll);
    lua_setfield(L, -2, "seeall");
    // Scripts reach it as "package": module(..., package.seeall) and edits
    // of package.path, which "require" reads at every call.
    lua_pushvalue(L, -1);
    lua_setglobal(L, "package");
    // Valid only inside a C function: the running function's environment becomes package.
    lua_replace(L, LUA_ENVIRONINDEX);

    lua_pushliteral(L, ".\\?.lua;?.lua");
    lua_setfield(L, LUA_ENVIRONINDEX, "path");
    // Gets or creates _LOADED in the registry and exposes the same table as package.loaded.
    luaL_findtable(L, LUA_REGISTRYINDEX, "_LOADED", 2);
    lua_setfield(L, LUA_ENVIRONINDEX, "loaded");

    lua_pushcfunction(L, Require);
    lua_setglobal(L, "require");
    lua_pushcfunction(L, Module);
    lua_setglobal(L, "module");
}

int LoadScriptFile(lua_State* L, const char* path)
{
    // A null or empty path fails before the bundle system is touched.
    if (!path || !*path) {
        lua_pushliteral(L, "File name is not specified");
        return LUA_ERRFILE;
    }
    BundleSystem* bundles = BundleSystem::GetInstance();
    FileHandle* file = bundles->OpenFile(path, READ_FLAGS);
    if (!file) {
        PushLoadError(L, "Failed to open file %s", path);
        return LUA_ERRFILE;
    }
    // A nothrow allocation, so failure is reported as LUA_ERRMEM. unique_ptr frees the buffer on
    // every return.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[READ_BUFFER_SIZE]);
    if (!buffer) {
        bundles->CloseFile(file);
        lua_pushliteral(L, "Failed to allocate memory for file buffer");
        return LUA_ERRMEM;
    }
    const std::string chunkName = "@" + GetNormalizedPath(path);
    ChunkReader reader { file, buffer.get() };
    // A read failure drops whatever lua_load left, a chunk or a message, and pushes the read error
    // in its place.
    const int top = lua_gettop(L);
    // lua_load is protected: it reports errors, it does not raise them.
    const int status = lua_load(L, ReadChunk, &reader, chunkName.c_str());
    // The file is closed whatever the load status.
    bundles->CloseFile(file);
    if (reader.failed) {
        lua_settop(L, top);
        const std::string error = FileSystem::GetInstance()->GetErrorText();
        PushLoadError(L, "Failed to read data from file %s: %s", path, error.c_str());
        return LUA_ERRFILE;
    }
    // 0 with the chunk, or lua_load's syntax or memory status with its message on top.
    return status;
}

} // namespace Zobrel
