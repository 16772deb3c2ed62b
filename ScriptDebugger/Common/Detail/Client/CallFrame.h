#pragma once

#include <lua.hpp>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Kelvash::Detail {

// Chunk names repeat on nearly every call event; frames share one copy of
// each instead of allocating their own.
class SourceNames {
public:
    std::shared_ptr<const std::string> Get(const char* source)
    {
        // Lua reuses the address of a collected string, so the text is
        // compared too before the last copy is taken again.
        if (source == m_lastPointer && std::strcmp(m_last->c_str(), source) == 0)
            return m_last;
        auto found = m_pool.find(std::string_view(source));
        if (found == m_pool.end()) {
            if (m_pool.size() >= MaxNames)
                m_pool.clear();
            found = m_pool.emplace(source, std::make_shared<const std::string>(source)).first;
        }
        m_lastPointer = source;
        m_last = found->second;
        return m_last;
    }

private:
    // Scripts that load many string chunks make many names; the pool starts
    // again rather than grow without end (frames keep their own references).
    static constexpr std::size_t MaxNames = 1024;

    const char* m_lastPointer = nullptr;
    std::shared_ptr<const std::string> m_last;
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> m_pool;
};

// One frame of a thread record: the hook's lua_Debug with its strings copied.
// Lua's own name and source strings may be collected once the function has
// unwound, so a record must not keep pointers into them.
struct CallFrame {
    lua_State* thread = nullptr;
    int depth = 0; // the frame's call-info index in its thread
    std::string name;
    const char* namewhat = ""; // static texts of the Lua library
    const char* what = "";
    std::shared_ptr<const std::string> source;
    std::array<char, LUA_IDSIZE> shortSource {};
    int currentLine = -1;
    int lineDefined = -1;

    const std::string& Source() const
    {
        static const std::string none;
        return source ? *source : none;
    }

    void Assign(lua_State* L, const lua_Debug& ar, SourceNames& names)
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
            source = names.Get(ar.source);
        else
            source.reset();
        shortSource = std::to_array(ar.short_src);
        currentLine = ar.currentline;
        lineDefined = ar.linedefined;
    }
};

} // namespace Kelvash::Detail
