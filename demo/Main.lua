-- The demo game: a titled window with the statistics overlay, ended by the
-- window's close button.

local variables = Zobrel.VarManager.GetInstance()
variables:SetString("ProductName", "Vandril Demo")
variables:SetInteger("RenderWidth", 800)
variables:SetInteger("RenderHeight", 600)
variables:SetInteger("RenderFullscreen", 0)

local application = Zobrel.Application.GetInstance()

-- Kept in a global: the application does not own its listener.
demoListener = Zobrel.Lua__ApplicationListener:new()
demoListener:tolua__set_instance({
    OnClose = function(self)
        application:Terminate()
    end,
})
application:SetListener(demoListener)
application.showStatistics = true
application:Startup()
