#pragma once

#include <lua.hpp>

#include <array>
#include <string>

namespace Kelvash::Detail {

// One frame of a thread record: the hook's lua_Debug with its strings copied.
// Lua's own name and source strings may be collected once the function has
// unwound, so a record must not keep pointers into them.
struct CallFrame {
    lua_State* thread = nullptr;
    int depth = 0; // the frame's call-info index in its thread
    std::string name;
    const char* namewhat = ""; // static texts of the Lua library
    const char* what = "";
    std::string source;
    std::array<char, LUA_IDSIZE> shortSource {};
    int currentLine = -1;
    int lineDefined = -1;

    void Assign(lua_State* L, const lua_Debug& ar)
    {
        thread = L;
        depth = ar.i_ci;
        if (ar.name)
            name.assign(ar.name);
        else
            name.clear();
        namewhat = ar.namewhat ? ar.namewhat : "";
        what = ar.what ? ar.what : "";
        if (ar.source)
            source.assign(ar.source);
        else
            source.clear();
        shortSource = std::to_array(ar.short_src);
        currentLine = ar.currentline;
        lineDefined = ar.linedefined;
    }
};

} // namespace Kelvash::Detail
