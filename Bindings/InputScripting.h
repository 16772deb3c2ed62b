#pragma once

#include "Common/Input/InputComponent.h"
#include "Common/Input/InputDevice.h"
#include "Common/Input/InputEvent.h"
#include "Common/Input/InputSystem.h"
#include "Common/Input/VirtualInputDevice.h"

struct lua_State;

// The input classes as scripts see them, where the engine's shape differs.

namespace Zobrel {

// A character reaches scripts as an opaque Lua-owned "wchar_t", not as a
// number. The binding library frees values of a type without a class of its
// own with free(), so the copy is made with malloc.
void ToluaPushCopy(lua_State* L, const wchar_t& character, const char* typeName);

inline wchar_t GetCharacter(const InputEvent* self) { return self->GetCharacter(); }
inline void SetCharacter(InputEvent* self, wchar_t character) { self->SetCharacter(static_cast<std::uint16_t>(character)); }
inline float GetAxisValue(const InputEvent* self) { return self->GetAxisValue(); }
inline void SetAxisValue(InputEvent* self, float value) { self->SetAxisValue(value); }

// The device the event names, or none: the engine's own look-up ends the
// process for a device that is not there, and scripts build events freely.
InputDevice* FindEventDevice(const InputEvent* self);

inline bool GetEnabled(const InputDevice* self) { return self->IsEnabled(); }
inline void SetEnabled(InputDevice* self, bool enabled) { self->SetEnabled(enabled); }
inline bool GetPlugged(const VirtualInputDevice* self) { return self->IsPlugged(); }
inline bool GetPluggedAndEnabled(const VirtualInputDevice* self) { return self->IsPluggedAndEnabled(); }
inline bool GetCursorPosValid(const VirtualInputDevice* self) { return self->IsCursorPosValid(); }

} // namespace Zobrel
