-- The demo game: a titled window with the statistics overlay, ended by the
-- window's close button.

local application = Zobrel.Application:GetInstance()

-- Kept in a global: the application does not own its listener, and the
-- script state frees it when it closes.
demoListener = Zobrel.Lua__ApplicationListener:new_local()
demoListener:tolua__set_instance({
    OnClose = function(self)
        application:Terminate()
    end,
})
application:SetListener(demoListener)
application.showStatistics = true
application:Startup()
