#include "Bindings/ServiceScripting.h"

#include "Common/App/RenderWindow.h"
#include "Common/Input/CursorManager.h"

#include <lua.hpp>

namespace Zobrel {

namespace {

    // The registry entry that keeps the installed listener referenced: a
    // guard userdata whose environment holds the listener's script value.
    constexpr const char* ListenerKey = "Zobrel.ApplicationListener";

    // The state closes while the application still lives (the application
    // closes it), so the guard may keep the application it installed into.
    struct ListenerGuard {
        Application* application;
        ApplicationListener* listener;
    };

    // Collected when the state closes, which frees a Lua-owned listener:
    // the application must not call it after that.
    int ReleaseListenerGuard(lua_State* L)
    {
        const auto* guard = static_cast<const ListenerGuard*>(lua_touserdata(L, 1));
        if (guard->listener && guard->application->GetListener() == guard->listener)
            guard->application->SetListener(nullptr);
        return 0;
    }

    // The guard being replaced must not clear the listener installed after
    // it when it is collected, even the same one installed again.
    void DisarmListenerGuard(lua_State* L)
    {
        lua_getfield(L, LUA_REGISTRYINDEX, ListenerKey);
        if (auto* guard = static_cast<ListenerGuard*>(lua_touserdata(L, -1)))
            guard->listener = nullptr;
        lua_pop(L, 1);
    }

    void KeepListener(lua_State* L, int index, Application* application, ApplicationListener* listener)
    {
        DisarmListenerGuard(L);
        if (!listener) {
            lua_pushnil(L);
            lua_setfield(L, LUA_REGISTRYINDEX, ListenerKey);
            return;
        }
        auto* guard = static_cast<ListenerGuard*>(lua_newuserdata(L, sizeof(ListenerGuard)));
        guard->application = application;
        guard->listener = listener;
        lua_newtable(L);
        lua_pushcfunction(L, ReleaseListenerGuard);
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
        lua_newtable(L);
        lua_pushvalue(L, index);
        lua_rawseti(L, -2, 1);
        lua_setfenv(L, -2);
        lua_setfield(L, LUA_REGISTRYINDEX, ListenerKey);
    }

} // namespace

void SetScriptListener(Application* self, lua_State* L, ApplicationListener* listener)
{
    self->SetListener(listener);
    KeepListener(L, 2, self, listener);
}

void SetWindowTitle(Application*, const std::string& title)
{
    if (RenderWindow* window = RenderWindow::GetInstance())
        window->SetTitle(title);
}

bool GetSystemCursorsEnabled(const Application* self)
{
    const CursorManager* cursors = self->GetCursorManager();
    return cursors && cursors->GetSystemCursorsEnabled();
}

} // namespace Zobrel
