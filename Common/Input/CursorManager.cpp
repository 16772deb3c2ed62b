/*
 * Keeps cloned cursor graphics under integer keys and a stack of live cursor clones per player.
 * RegisterCursor checks the Loop and FadeOut markers and stores a private clone under a fresh key.
 * SetHoveredCursor plays FadeOut on the newest active cursor and pushes a new clone of the
 * registered one, playing Loop. Update, Render and the resource calls walk each stack through
 * ForEachActiveCursor, which holds each cursor busy and survives the stack changing during the
 * call. For player 0 the cursor's SystemCursor image child can also set the system cursor through
 * the installed input host.
 */
#include "Common/Input/CursorManager.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Input/InputHost.h"
#include "Common/Input/InputSystem.h"
#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/ObjectOwner.h"
#include "Common/Objects/TypedPropertyInfo.h"
#include "Common/Scene/Graphic.h"
#include "Common/Scene/Marker.h"
#include "Common/Storage/BundleSystem.h"

#include <algorithm>
#include <utility>

namespace Zobrel {

namespace {

// The image class lives in the actor library, above input; it is known here
// by its registered name and its "TexturePath" property.
const char* const IMAGE_CLASS = "Zobrel::Image";

Vector2 CursorPosOf(int player) { return InputSystem::GetInstance()->GetVirtualDevice(player)->GetCursorPos(); }

// A clone that is not a Graphic is deleted, and the returned copy then holds null, which callers
// test.
CursorManager::CursorCopy CloneGraphic(const Graphic& source)
{
    Actor* clone = source.CloneRecursive();
    Graphic* graphic = DynamicCast<Graphic>(clone);
    if (!graphic)
        delete clone;
    return CursorManager::CursorCopy(graphic, "the cursor manager's copy of a cursor");
}

void PlaceAt(Graphic& cursor, const Vector2& position)
{
    cursor.SetPosition(position);
    cursor.InvalidateTransform();
}

Graphic* FindGraphicChild(const Graphic& cursor, const char* name)
{
    return DynamicCast<Graphic>(cursor.FindChild(name));
}

// Reads the TexturePath string property through the class registry. A missing class or property,
// or one of another type, yields an empty path.
std::string GetTexturePath(const Graphic& image)
{
    const ClassInfo* info = ClassRegistry::GetInstance().FindClass(image.GetClassName());
    const auto* property =
        info ? dynamic_cast<const TypedPropertyInfo<std::string>*>(info->FindProperty("TexturePath")) : nullptr;
    return property ? property->GetValue(&image) : std::string();
}

void SetSystemCursor(const std::string& image, int hotspotX, int hotspotY)
{
    if (InputHost* host = InputHost::GetInstalled())
        host->SetSystemCursor(image, hotspotX, hotspotY);
}

// Matches by pointer, because positions can shift while a cursor's code runs.
auto FindCopy(std::vector<CursorManager::CursorCopy>& cursors, const Graphic* cursor)
{
    return std::find_if(cursors.begin(), cursors.end(),
                        [cursor](const CursorManager::CursorCopy& copy) { return copy.Get() == cursor; });
}

} // namespace

CursorManager::CursorManager() = default;

// Returns the index so callers can check and index in one expression.
int CursorManager::CheckPlayer(int player)
{
    if (player < 0 || player >= VirtualInputDevice::PLAYER_COUNT)
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Zobrel::CursorManager: player %d is outside 0..%d", player,
                VirtualInputDevice::PLAYER_COUNT - 1));
    return player;
}

CursorManager::~CursorManager() { Clear(); }

int CursorManager::RegisterCursor(Graphic* cursor)
{
    // A null cursor gets key 0, which every other method treats as no cursor.
    if (!cursor)
        return 0;
    if (!cursor->GetMarkers().FindByName("Loop"))
        PanicError(__FILE__, __LINE__, "Marker 'Loop' not found in cursor");
    if (!cursor->GetMarkers().FindByName("FadeOut"))
        PanicError(__FILE__, __LINE__, "Marker 'FadeOut' not found in cursor");
    // Keys start at 1 and only grow, so an unregistered key is not handed out again.
    const int key = nextKey++;
    // A clone is stored, so later changes to the caller's graphic do not reach the cursor.
    registeredCursors.emplace_back(key, CloneGraphic(*cursor));
    return key;
}

void CursorManager::UnregisterCursor(int key)
{
    if (key == 0)
        return;
    auto found = std::find_if(registeredCursors.begin(), registeredCursors.end(),
                              [key](const auto& entry) { return entry.first == key; });
    if (found != registeredCursors.end())
        registeredCursors.erase(found);
}

Graphic* CursorManager::FindRegisteredCursor(int key) const
{
    if (key == 0)
        return nullptr;
    for (const auto& [registeredKey, graphic] : registeredCursors)
        if (registeredKey == key)
            return graphic.Get();
    return nullptr;
}

void CursorManager::SetHoveredCursor(int player, int key)
{
    // CheckPlayer runs first, so the indexing below is in range. Asking for the same key again
    // changes nothing.
    if (hoveredKey[CheckPlayer(player)] == key)
        return;
    hoveredKey[player] = key;
    auto& cursors = activeCursors[player];
    // The old cursor stays until its fade-out has played, unless the
    // fade-out destroyed it.
    if (!cursors.empty()) {
        // Only the newest cursor gets FadeOut; each older one got it when it was replaced.
        Graphic* fading = cursors.back().Get();
        const BusyHold busy(fading);
        fading->PlayAnimation("FadeOut");
        // Searched again after the animation call, since its code may have changed the list.
        auto found = FindCopy(cursors, fading);
        if (!fading->IsAlive() && found != cursors.end())
            cursors.erase(found);
    }
    // Key 0 or an unknown key leaves only the fading cursor.
    const Graphic* registered = FindRegisteredCursor(key);
    if (!registered)
        return;
    CursorCopy cursor = CloneGraphic(*registered);
    if (!cursor)
        return;
    // Only player 0 drives the system cursor.
    if (player == 0)
        ApplySystemCursor(*cursor);
    {
        const BusyHold busy(cursor.Get());
        cursor->PlayAnimation("Loop");
        PlaceAt(*cursor, CursorPosOf(player));
        // A zero-time update runs at the cursor position before the clone is first drawn.
        cursor->Update(0);
    }
    // A clone destroyed by starting its Loop is not kept.
    if (cursor->IsAlive())
        cursors.push_back(std::move(cursor));
}

void CursorManager::ApplySystemCursor(Graphic& cursor)
{
    Actor* child = cursor.FindChild("SystemCursor");
    Graphic* image = child && child->IsKindOf(IMAGE_CLASS) ? DynamicCast<Graphic>(child) : nullptr;
    // With system cursors off or no SystemCursor image child, the host gets an empty image and a
    // zero hotspot.
    if (!systemCursorsEnabled || !image) {
        SetSystemCursor("", 0, 0);
        return;
    }
    // Hidden so the graphic does not also draw the image the system cursor now shows.
    image->SetVisible(false);
    const std::string texture =
        BundleSystem::GetInstance()->FindAtlasEntry(image->GetCompletePath(GetTexturePath(*image))).textureFile;
    const Vector2 size = image->GetSize();
    const Vector2 pivot = image->GetPivot();
    // The hotspot is the pivot scaled by the size: a 32 x 32 image with pivot (0.5, 0.5) gets
    // hotspot (16, 16).
    SetSystemCursor(texture, static_cast<int>(size.x * pivot.x), static_cast<int>(size.y * pivot.y));
}

void CursorManager::SetSystemCursorsEnabled(bool enabled)
{
    if (enabled == systemCursorsEnabled)
        return;
    // Saved because SetHoveredCursor(0, 0) overwrites hoveredKey[0]. Going through key 0 also gets
    // past the same-key early return.
    const int key = hoveredKey[0];
    systemCursorsEnabled = enabled;
    // A fresh cursor made under the new setting replaces the current one.
    SetHoveredCursor(0, 0);
    SetHoveredCursor(0, key);
}

template <class Action>
void CursorManager::ForEachActiveCursor(int player, Action&& action)
{
    auto& cursors = activeCursors[player];
    for (size_t index = 0; index < cursors.size();) {
        Graphic* cursor = cursors[index].Get();
        const BusyHold busy(cursor);
        const bool stays = action(*cursor);
        auto found = FindCopy(cursors, cursor);
        if (found == cursors.end())
            return;
        // The index comes from the cursor's place after each call, so removals before it skip no
        // entry.
        index = static_cast<size_t>(found - cursors.begin());
        if (stays)
            ++index;
        else
            cursors.erase(found);
    }
}

void CursorManager::Update(int elapsedMilliseconds)
{
    for (int player = 0; player < VirtualInputDevice::PLAYER_COUNT; ++player) {
        const Vector2 position = CursorPosOf(player);
        ForEachActiveCursor(player, [&](Graphic& cursor) {
            PlaceAt(cursor, position);
            cursor.SafeUpdate(elapsedMilliseconds);
            // The SystemCursor image is kept hidden every frame. With system cursors on, the
            // StandardCursor child is hidden as well.
            if (Graphic* systemImage = FindGraphicChild(cursor, "SystemCursor"))
                systemImage->SetVisible(false);
            if (systemCursorsEnabled)
                if (Graphic* standard = FindGraphicChild(cursor, "StandardCursor"))
                    standard->SetVisible(false);
            // A cursor stays while it plays and lives, so one whose animation has ended is
            // dropped.
            return cursor.IsPlaying() && cursor.IsAlive();
        });
    }
}

void CursorManager::Render()
{
    for (int player = 0; player < VirtualInputDevice::PLAYER_COUNT; ++player) {
        // Players whose device is unplugged or disabled keep their cursors but have none drawn.
        if (!InputSystem::GetInstance()->GetVirtualDevice(player)->IsPluggedAndEnabled())
            continue;
        // Newer cursors are drawn over older ones.
        ForEachActiveCursor(player, [](Graphic& cursor) {
            cursor.Render();
            return true;
        });
    }
}

void CursorManager::LoadResources()
{
    for (int player = 0; player < VirtualInputDevice::PLAYER_COUNT; ++player)
        ForEachActiveCursor(player, [](Graphic& cursor) {
            cursor.LoadResources();
            return true;
        });
}

void CursorManager::UnloadResources()
{
    for (int player = 0; player < VirtualInputDevice::PLAYER_COUNT; ++player)
        ForEachActiveCursor(player, [](Graphic& cursor) {
            cursor.UnloadResources();
            return true;
        });
}

void CursorManager::Clear()
{
    // Emptied before the copies go: freeing one may run its code, which may
    // reach the manager again.
    for (auto& cursors : activeCursors)
        std::exchange(cursors, {});
    // std::exchange moves each vector into a temporary, so the members are already empty while the
    // temporaries destroy the copies.
    std::exchange(registeredCursors, {});
}

} // namespace Zobrel
