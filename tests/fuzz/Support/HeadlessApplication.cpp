/*
 * Stands in for the platform's display, input and profile, so that the platform's application can
 * start and run frames with no window. StartApplication installs the sound, input and profile
 * services once per process, then creates and starts the application if none exists.
 * StopApplication destroys the application while the services stay, so a later StartApplication
 * builds a fresh application over the same input and profile. RunApplicationFrame drives the
 * current application. ResetSavedData sets the in-memory profile text that Load returns and Save
 * replaces.
 */
#include "tests/fuzz/Support/HeadlessApplication.h"

#include "Common/App/RenderWindow.h"
#include "Common/Core/InstalledService.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Input/InputSystem.h"
#include "Common/Sound/SoundSystem.h"
#include "Common/Storage/MemoryStream.h"
#include "Common/Storage/ProfileSystem.h"
#include "Platforms/wxWidgets/Application.h"

namespace {

using namespace Zobrel;

// A window that is always 320 x 200 and never on screen.
class HeadlessWindow final : public RenderWindow {
public:
    void SetTitle(const std::string&) override {}
    void SetSize(int, int, bool) override {}
    void SetCursor(const std::string&, int, int) override {}
    // The fixed client size is what the application lays itself out against.
    IntVector2 GetClientSize() override { return IntVector2(320, 200); }
    void* GetNativeHandle() override { return nullptr; }
    void Show() override {}
    bool IsFullScreen() override { return false; }
    void Iconize() override {}
};

// Input with the players' virtual devices and no physical device, so that
// every player is unplugged.
class HeadlessInput final : public InputSystem {
public:
    // The virtual devices are created in the constructor, before any caller can reach the input
    // system.
    HeadlessInput() { CreateVirtualDevices(); }
};

// A function-local static made on the first call, so every start of the application gets the same
// input object.
InputSystem* InputAccessor()
{
    static HeadlessInput input;
    return &input;
}

// The profile of one input: what the script saved last, in memory.
class MemoryProfile final : public ProfileSystem {
public:
    // An empty `saved` reads as no profile at all, so ResetSavedData() with no text makes a game
    // see a first run.
    int CheckData() override { return SetLastError(saved.empty() ? PROFILE_NODATA : PROFILE_OK); }
    int CheckFreeSpace() override { return PROFILE_OK; }
    bool DeleteProfile() override
    {
        saved.clear();
        return true;
    }
    int Load(MemoryStream& stream) override
    {
        // The stream is rewound and cut to zero before the write, so earlier contents never
        // survive; the seek back to 0 lets the caller read from the start, so saved "abc" gives a
        // 3-byte stream positioned at 0.
        stream.Seek(0, 0);
        stream.SetSize(0);
        stream.Write(saved.data(), static_cast<int>(saved.size()));
        stream.Seek(0, 0);
        return SetLastError(PROFILE_OK);
    }
    int Save(MemoryStream& stream) override
    {
        // Copies GetSize bytes from the start of the data, whatever the stream's position.
        saved.assign(stream.GetData(), static_cast<size_t>(stream.GetSize()));
        return SetLastError(PROFILE_OK);
    }
    bool GetUseGlobalDirectory() override { return false; }
    void SetUseGlobalDirectory(bool) override {}

    // Shared by Load, Save, CheckData, DeleteProfile and ResetSavedData.
    std::string saved;
};

MemoryProfile& Profile()
{
    static MemoryProfile profile;
    return profile;
}

ProfileSystem* ProfileAccessor() { return &Profile(); }

} // namespace

namespace Zobrel {

// The fuzz targets link this window in place of the platform's, which needs a
// display.
RenderWindow* RenderWindow::GetInstance()
{
    static HeadlessWindow window;
    return &window;
}

} // namespace Zobrel

namespace VandrilFuzz {

using Platform = SubSystemSingleton<Zobrel::Application, wxWidgets::Application>;

void StartApplication()
{
    // The services are installed only on the first call and are reused after StopApplication.
    static bool servicesStarted = false;
    if (!servicesStarted) {
        servicesStarted = true;
        SubSystemSingleton<SoundSystem>::Create();
        InstalledService<InputSystem>::Install(InputAccessor);
        InstalledService<ProfileSystem>::Install(ProfileAccessor);
    }
    // An existing application is kept as it is; Startup runs only on one created here.
    if (Platform::Exists())
        return;
    Platform::Create();
    Zobrel::Application::GetInstance()->Startup();
}

void StopApplication()
{
    // Without an application this does nothing, so a second call is harmless.
    if (Platform::Exists())
        Platform::Destroy();
}

void RunApplicationFrame()
{
    // Acts on whichever application StartApplication last created.
    Zobrel::Application* application = Zobrel::Application::GetInstance();
    application->Update();
    application->Render();
}

// Replaces the saved text outright; the default empty text makes CheckData report PROFILE_NODATA.
void ResetSavedData(const std::string& text) { Profile().saved = text; }

} // namespace VandrilFuzz
