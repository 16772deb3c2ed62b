#pragma once

#include "Common/App/FrameTimer.h"
#include "Common/App/StatisticsOverlay.h"
#include "Common/Core/Aabb2.h"
#include "Common/Core/Color.h"
#include "Common/Core/IntVector2.h"
#include "Common/Objects/ObjectOwner.h"

#include <functional>
#include <memory>
#include <string>

namespace Zobrel {

class Actor;
class ApplicationListener;
class CursorManager;
class FocusManager;
class InputHost;
class Localization;
class Scene;

// The engine's application: it owns what the game is drawn into and runs one
// frame in three calls, ProcessInput, Update and Render, which the render
// window's idle and paint handlers make. The platform fills in the rest.
class Application {
public:
    static constexpr int MAX_TICK_MILLISECONDS = 49;

    // The platform's application; fatal while none exists.
    static Application* GetInstance();

    explicit Application(FrameClock& clock = GetSystemFrameClock());
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual void Startup();
    virtual int MainLoop() = 0;
    virtual void ProcessInput();
    virtual void Render();
    virtual void Update();
    virtual void Terminate() = 0;
    virtual void OnGainFocus();
    virtual void OnLoseFocus();
    virtual IntVector2 GetDesktopSize() = 0;
    virtual bool IsActive() = 0;

    // The render window's close button: the listener decides what happens.
    void OnWindowClose();

    // The listener slot owns the listener while it is installed (nobody
    // else may take or delete it) but never frees it; null stops every
    // notification.
    void SetListener(ApplicationListener* listener);
    ApplicationListener* GetListener() const { return listener_.Get(); }

    void AdjustRenderWindow(const IntVector2& size, bool fullscreen);
    // Replaces the skin scene with the scene file's; a file that holds no
    // scene is fatal.
    void LoadSkin(const std::string& path);
    void LoadSkin(const std::string& folder, const std::string& fileName);
    void RefreshDictionary();
    // Deletes every actor of the root scene.
    void CleanupRootScene();
    // Drops every cursor the cursor manager knows, when there is one.
    void CleanupCursorManager();
    bool GetSystemCursorsEnabled() const;
    void SetSystemCursorsEnabled(bool enabled);
    // Null before Startup.
    Scene* GetRootScene() const { return rootScene_; }
    Scene* GetSkin() const { return skin_; }
    const Localization* GetLocalization() const { return localization_.get(); }
    // Null before Startup.
    FocusManager* GetFocusManager() const { return focusManager_; }
    CursorManager* GetCursorManager() const { return cursorManager_; }

    FrameTimer& GetFrameTimer() { return frameTimer_; }
    int GetLastTick() const { return lastTick_; }
    bool IsInitialized() const { return initialized_; }
    // What the statistics overlay would show now.
    FrameStatistics GatherStatistics() const;
    // The script host answers how many script threads are alive; without
    // one the overlay shows 0.
    void SetScriptThreadCounter(std::function<int()> counter) { scriptThreadCounter_ = std::move(counter); }

    Aabb2 windowVirtualExtent;
    bool showStatistics = false;
    bool hideLocalizedTexts = false;
    Color clearColor = Color::Black;

protected:
    void CheckInitialized() const;

private:
    void DrawStatistics();
    void UpdateHoveredCursors();
    void CreateInputServices();
    void DestroyInputServices();
    // The previous skin is gone before the new one loads.
    void SetSkin(Scene* skin);
    void TakeSkin(Actor* loaded);

    CursorManager* cursorManager_ = nullptr;
    Scene* skin_ = nullptr;
    Scene* rootScene_ = nullptr;
    std::unique_ptr<Localization> localization_;
    FocusManager* focusManager_ = nullptr;
    std::unique_ptr<InputHost> inputHost_;
    FrameTimer frameTimer_;
    int lastTick_ = 0;
    bool deviceListChanged_ = false;
    bool initialized_ = false;
    // Owns the installed listener without freeing it: whoever made it
    // deletes it once it is out of the slot.
    EngineSlot<ApplicationListener> listener_ { "the application's listener" };
    std::function<int()> scriptThreadCounter_;
};

} // namespace Zobrel
