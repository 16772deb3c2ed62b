#include "Common/App/Application.h"

#include "Common/App/ApplicationListener.h"
#include "Common/App/RenderWindow.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Input/CursorManager.h"
#include "Common/Input/FocusManager.h"
#include "Common/Input/InputHost.h"
#include "Common/Input/InputSystem.h"
#include "Common/Input/VirtualInputDevice.h"
#include "Common/Render/OpenFrame.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Render/TextureManager.h"
#include "Common/Scene/Scene.h"
#include "Common/Scene/SceneFiles.h"
#include "Common/Scene/SceneServices.h"
#include "Common/Sound/SoundSystem.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileOpenFlags.h"
#include "Common/Storage/Localization.h"
#include "Common/Storage/VarManager.h"

#include <algorithm>

namespace Zobrel {

namespace {

    constexpr float STATISTICS_MARGIN = 3.0f;
    constexpr float STATISTICS_TEXT_SIZE = 14.0f;

    Vector2 ToVector(const IntVector2& size) { return Vector2(float(size.x), float(size.y)); }

    // Input sees the window through the application, which may change its
    // virtual extent at any time, so every answer is read fresh.
    class ApplicationInputHost final : public InputHost {
    public:
        explicit ApplicationInputHost(const Application& application)
            : application_(application)
        {
        }

        Aabb2 GetWindowVirtualExtent() const override { return application_.windowVirtualExtent; }
        IntVector2 GetWindowClientSize() const override { return RenderWindow::GetInstance()->GetClientSize(); }
        void SetSystemCursor(const std::string& image, int hotspotX, int hotspotY) override
        {
            RenderWindow::GetInstance()->SetCursor(image, hotspotX, hotspotY);
        }

    private:
        const Application& application_;
    };

    // The textures of the cursors and the root scene, held while a frame
    // draws them and let go however the drawing ends.
    class FrameResources {
    public:
        FrameResources(CursorManager& cursors, Scene& root)
            : cursors_(cursors)
            , root_(root)
        {
            cursors_.LoadResources();
            root_.LoadResources();
        }
        ~FrameResources()
        {
            cursors_.UnloadResources();
            root_.UnloadResources();
        }
        FrameResources(const FrameResources&) = delete;
        FrameResources& operator=(const FrameResources&) = delete;

    private:
        CursorManager& cursors_;
        Scene& root_;
    };

} // namespace

Application::Application(FrameClock& clock)
    : frameTimer_(clock)
{
}

// The scenes' destructors may still reach the services, so each service is
// cleared before the object behind it goes.
void Application::SetListener(ApplicationListener* listener)
{
    if (listener != listener_.Get())
        listener_.Put(listener);
}

Application::~Application()
{
    if (cursorManager_)
        cursorManager_->Clear();
    if (rootScene_)
        rootScene_->GetActors().SetCount(0);
    SetListener(nullptr);
    // The root scene's controls still tell the focus service they are going,
    // so the manager outlives them and is uninstalled before it is deleted.
    SceneServices::SetRootScene(nullptr);
    delete rootScene_;
    rootScene_ = nullptr;
    SceneServices::SetFocusService(nullptr);
    delete focusManager_;
    focusManager_ = nullptr;
    DestroyInputServices();
    SetSkin(nullptr);
}

void Application::CreateInputServices()
{
    focusManager_ = new FocusManager;
    focusManager_->SetRootScene(rootScene_);
    cursorManager_ = new CursorManager;
    SceneServices::SetFocusService(focusManager_);
    SceneServices::SetCursorService(cursorManager_);
    inputHost_ = std::make_unique<ApplicationInputHost>(*this);
    InputHost::Install(inputHost_.get());
}

// The skin scene's graphics still unregister their cursors when it goes, so
// the cursor service is cleared before the manager is deleted.
void Application::DestroyInputServices()
{
    SceneServices::SetCursorService(nullptr);
    delete cursorManager_;
    cursorManager_ = nullptr;
    if (InputHost::GetInstalled() == inputHost_.get())
        InputHost::Install(nullptr);
    inputHost_.reset();
}

void Application::Startup()
{
    RefreshDictionary();
    // A second call keeps the scenes and managers of the first: dropping them
    // would lose them, and deleting them could free what a frame, an input
    // dispatch or the game is working with as the call comes.
    if (!initialized_) {
        rootScene_ = new Scene;
        SceneServices::SetRootScene(rootScene_);
        SetSkin(new Scene);
        CreateInputServices();
    }

    VarManager* variables = VarManager::GetInstance();
    const int width = variables->GetAsInteger("RenderWidth");
    const int height = variables->GetAsInteger("RenderHeight");
    // Only 1 means full screen; any other value opens a window.
    const bool fullscreen = variables->GetAsInteger("RenderFullscreen") == 1;
    const std::string title = variables->GetAsString("ProductName");

    RenderWindow* window = RenderWindow::GetInstance();
    window->SetTitle(title);
    window->SetSize(width, height, fullscreen);
    window->Show();
    const IntVector2 clientSize = window->GetClientSize();
    rootScene_->SetSize(ToVector(clientSize));
    windowVirtualExtent = Aabb2(Vector2(0, 0), ToVector(clientSize));
    initialized_ = true;
}

void Application::CheckInitialized() const
{
    if (!initialized_)
        PanicError(__FILE__, __LINE__, "Application is not initialized");
}

void Application::ProcessInput()
{
    CheckInitialized();
    InputSystem* input = InputSystem::GetInstance();
    input->Update(true);
    if (input->HasDeviceListChanged())
        deviceListChanged_ = true;
    focusManager_->SetRootScene(rootScene_);
    focusManager_->DispatchFrameEvents();
}

void Application::UpdateHoveredCursors()
{
    for (int player = 0; player < VirtualInputDevice::PLAYER_COUNT; ++player) {
        const VirtualInputDevice* device = VirtualInputDevice::Get(player);
        if (!device || !device->IsPluggedAndEnabled())
            continue;
        const Vector2 position = device->GetCursorPos();
        const RenderContext context = rootScene_->CalcFullRenderContext();
        cursorManager_->SetHoveredCursor(player, rootScene_->FindCursorAt(context, player, position));
    }
}

void Application::Update()
{
    CheckInitialized();
    // A long stall never moves the game on by more than one step.
    lastTick_ = std::clamp(frameTimer_.Tick(), 0, MAX_TICK_MILLISECONDS);
    UpdateHoveredCursors();
    focusManager_->Update(lastTick_);
    rootScene_->SafeUpdate(lastTick_);
    Actor::DeleteKilledActors();

    if (listener_.Get() && deviceListChanged_)
        listener_.Get()->OnInputDeviceListChange();
    deviceListChanged_ = false;
    if (listener_.Get())
        listener_.Get()->OnUpdate(lastTick_);

    SoundSystem::GetInstance()->Update(float(lastTick_) * 0.001f);
    TextureManager::GetInstance().Update(lastTick_);
    cursorManager_->Update(lastTick_);
}

void Application::Render()
{
    CheckInitialized();
    const FrameResources resources(*cursorManager_, *rootScene_);
    RenderSystem* renderSystem = RenderSystem::GetInstance();
    const OpenFrame frame(*renderSystem);
    renderSystem->SetViewport(IntVector2(0, 0), RenderWindow::GetInstance()->GetClientSize());
    renderSystem->SetProjection2d(windowVirtualExtent.mins.x, windowVirtualExtent.mins.y,
                                  windowVirtualExtent.maxs.x, windowVirtualExtent.maxs.y);
    renderSystem->ClearScreen(clearColor);
    rootScene_->Render();
    cursorManager_->Render();
    if (showStatistics)
        DrawStatistics();
}

FrameStatistics Application::GatherStatistics() const
{
    FrameStatistics statistics;
    statistics.actorsInScene = rootScene_ ? rootScene_->GetTotalActors() : 0;
    statistics.actorsAlive = Actor::GetLiveActorCount();
    statistics.scriptThreads = scriptThreadCounter_ ? scriptThreadCounter_() : 0;
    const TextureManager& textures = TextureManager::GetInstance();
    statistics.textureBytes = textures.CalcMemoryUsage();
    statistics.textureLimitBytes = textures.GetMemoryLimit();
    const SoundSystem* sound = SoundSystem::GetInstance();
    statistics.soundBytes = sound->GetMemoryUsage();
    statistics.soundLimitBytes = sound->GetMemoryLimit();
    statistics.drawCalls = RenderSystem::GetInstance()->GetDrawCallCount();
    statistics.framesPerSecond = frameTimer_.GetFps();
    statistics.lastTickMilliseconds = lastTick_;
    return statistics;
}

void Application::DrawStatistics()
{
    Aabb2 area = windowVirtualExtent;
    area.Inflate(Vector2(-STATISTICS_MARGIN, -STATISTICS_MARGIN));
    RenderSystem* renderSystem = RenderSystem::GetInstance();
    renderSystem->SetBlendFunc(BlendFactor_SrcAlpha, BlendFactor_InvSrcAlpha);
    renderSystem->DrawTextWithDefaultFont(area, WidenString(FormatFrameStatistics(GatherStatistics())), Color::White,
                                          STATISTICS_TEXT_SIZE, 0, 0, 0.0f);
}

void Application::OnGainFocus()
{
    if (listener_.Get())
        listener_.Get()->OnGainFocus();
}

void Application::OnLoseFocus()
{
    if (listener_.Get())
        listener_.Get()->OnLoseFocus();
}

void Application::OnWindowClose()
{
    if (listener_.Get())
        listener_.Get()->OnClose();
}

void Application::AdjustRenderWindow(const IntVector2& size, bool fullscreen)
{
    windowVirtualExtent = Aabb2(Vector2(0, 0), ToVector(size));
    RenderWindow::GetInstance()->SetSize(size.x, size.y, fullscreen);
}

void Application::LoadSkin(const std::string& path)
{
    CheckInitialized();
    SetSkin(nullptr);
    TakeSkin(CreateSceneFromFile(path));
}

void Application::LoadSkin(const std::string& folder, const std::string& fileName)
{
    CheckInitialized();
    SetSkin(nullptr);
    TakeSkin(CreateSceneFromFile(folder, fileName));
}

void Application::TakeSkin(Actor* loaded)
{
    Scene* skin = dynamic_cast<Scene*>(loaded);
    if (!skin) {
        delete loaded;
        PanicError(__FILE__, __LINE__, "Failed to load skin");
    }
    SetSkin(skin);
}

void Application::SetSkin(Scene* skin)
{
    SceneServices::SetSkinScene(nullptr);
    // A skin replaced from inside its own callback is freed when the engine
    // is done with it.
    DeleteWhenIdle(skin_);
    skin_ = skin;
    SceneServices::SetSkinScene(skin_);
}

void Application::CleanupRootScene()
{
    if (rootScene_)
        rootScene_->GetActors().SetCount(0);
}

void Application::CleanupCursorManager()
{
    if (cursorManager_)
        cursorManager_->Clear();
}

// Before Startup there is no manager: cursors are on, as a new one starts.
bool Application::GetSystemCursorsEnabled() const
{
    return !cursorManager_ || cursorManager_->GetSystemCursorsEnabled();
}

void Application::SetSystemCursorsEnabled(bool enabled)
{
    if (cursorManager_)
        cursorManager_->SetSystemCursorsEnabled(enabled);
}

void Application::RefreshDictionary()
{
    localization_ = std::make_unique<Localization>();
    if (BundleSystem::GetInstance()->PathExists("Dictionary.txt", FIND_FILE))
        localization_->Load("Dictionary.txt");
}

} // namespace Zobrel
