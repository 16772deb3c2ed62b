#pragma once

#include "Common/App/Application.h"
#include "Common/App/ApplicationListener.h"
#include "Common/Render/FontSystem.h"
#include "Common/Render/TextureManager.h"
#include "Common/Sound/SoundSystem.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileSystem.h"
#include "Common/Storage/ProfileSystem.h"
#include "Common/Storage/VarManager.h"

#include <string>

struct lua_State;

// The services and the application as scripts see them, where the engine's
// shape differs.

namespace Zobrel {

// Scripts make no 3-D sounds.
inline SoundHandle CreateSuspendedSoundIn2D(SoundSystem* self, int group, const std::string& name)
{
    return self->CreateSuspendedSound(group, name, false);
}
inline SoundHandle CreateSuspendedMusicIn2D(SoundSystem* self, int group, const std::string& name)
{
    return self->CreateSuspendedMusic(group, name, false);
}

inline TextureManager* GetTextureManager() { return &TextureManager::GetInstance(); }

// Installs the listener at index 2 (nil clears it). The application's slot
// owns it then, so no script deletes it, but the slot does not keep its
// script value: the binding keeps it referenced while it is installed, so a
// listener made with ".call" and not kept by the script is not collected
// while the application still calls it. Closing the state takes the
// listener out of the application before it goes.
void SetScriptListener(Application* self, lua_State* L, ApplicationListener* listener);

void SetWindowTitle(Application* self, const std::string& title);

// Without a cursor manager (before start-up, after its clean-up) there are
// no system cursors: reads false, writes are ignored.
bool GetSystemCursorsEnabled(const Application* self);
inline void SetSystemCursorsEnabled(Application* self, bool enabled) { self->SetSystemCursorsEnabled(enabled); }

} // namespace Zobrel
