-- The demo game: one scene file played in a loop, with the statistics
-- overlay; the window's close button ends it.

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

local scene = application.rootScene
Zobrel.LoadSceneFromFile(scene, "Demo.scene")
-- The scene's timeline turns the page; the flag's own timeline waves it.
scene:PlayAnimation("Start")
scene:FindChild("Flag"):PlayAnimation("Start")
