#pragma once

#include <string>

namespace VandrilTest {

// The opening of a Main.lua that plays frames until the test's script ends
// it: it sets `application` and defines `Play(onUpdate)`, which installs a
// listener calling onUpdate(updates) every frame (counting from 1) and
// ending the game when its window is closed, then starts the application.
// All on one line and with no line end, so that a script beginning with a
// new line keeps the line numbers its messages are matched with.
inline std::string PlayingGame(const std::string& script)
{
    return "application = Zobrel.Application:GetInstance() "
           "function Play(onUpdate) "
           "local updates = 0 "
           "handlers = { "
           "OnUpdate = function(self) updates = updates + 1 onUpdate(updates) end, "
           "OnClose = function(self) application:Terminate() end } "
           "listener = Zobrel.Lua__ApplicationListener:new_local() "
           "listener:tolua__set_instance(handlers) "
           "application:SetListener(listener) "
           "application:Startup() "
           "end"
        + script;
}

} // namespace VandrilTest
