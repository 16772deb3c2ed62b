#pragma once

#include "Bindings/EngineOwnership.h"
#include "Bindings/ValueUserdata.h"
#include "Common/App/ScriptObjects.h"
#include "Common/Objects/Object.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>
#include <type_traits>
#include <utility>

// What every generated wrapper calls in place of the stock conversions (see
// Bindings/ToluaHooks.lua). `typeName` is always a read-only twin name
// ("const Zobrel::Vector2"), which accepts the class, its twin and every
// class derived from it. `member`, the script name of the wrapper's member,
// goes into the error messages ("bad argument #2 to 'AdoptChildren'
// (Zobrel::Actor expected, got nil)"); hand-written callers may leave it out.

namespace Zobrel {

// A number truncated toward zero and reduced to its low 32 bits, as a value
// in 0..2^32-1; not-a-number and the infinities give 0.
std::int64_t TruncateToLow32Bits(double number);

// An integer or unsigned parameter: the number truncated toward zero and
// reduced to its low 32 bits (-1 gives 4294967295 when cast to unsigned,
// 2^32 + 5 gives 5); not-a-number and the infinities give 0. The result is
// in 0..2^32-1 so the wrapper's cast to the parameter's type is defined.
std::int64_t ToluaToInteger(lua_State* L, int index, lua_Number fallback);

// A script table stands for the bound value in its own ".c_instance" field:
// the binding library's mark of a script table that extends a bound object
// (tolua.inherit). Every read of a bound value below goes through
// MatchArgument, which puts that value in the table's place, as the
// library's own check does, so that it is checked, read and kept as if the
// script had passed it itself.
enum class ArgumentMatch {
    // Nothing bound: nil, a number, a string, a table that stands for nothing.
    NONE,
    // A bound userdata of the class (or a table standing for one, replaced).
    OF_CLASS,
    // Any other userdata, or a table whose field holds anything but a bound
    // userdata (a forgery): a script error for every reader.
    OTHER,
};
ArgumentMatch MatchArgument(lua_State* L, int index, const char* typeName);

// What a table at `index` stands for, as above: true, with the value in its
// place, for a table standing for a bound value; false for any other table,
// also one whose field holds anything else. Any other value is left alone
// (true). For readers without a class to check (tolua.cast).
bool ReplaceInstanceTable(lua_State* L, int index);

// Self of a method or field: an object of the class, else a script error.
void* ToluaToSelf(lua_State* L, const char* typeName, const char* member = nullptr);
// Self that is an engine object: also the destroyed-object check.
Object* ToluaToSelfObject(lua_State* L, const char* typeName, const char* member = nullptr);
// Every wrapper but `delete` holds the engine object it read as self busy
// until it returns (Common/Objects/BusyHold.h): a method a script calls
// directly (a script scene's base update) may run script code that deletes
// its object (a child's update), and goes on with that object afterwards;
// no walk of the engine's holds it then.
using ScriptCallHold = BusyHold<Object>;

// A parameter that takes any script value (lua_Object): its stack index,
// holding nil when the script left the argument out. (The library answers 0
// then, which names the slot above the arguments and whatever an earlier
// call left there.)
int ToluaToScriptValue(lua_State* L, int index);

// A value argument used through its pointer: present, not nil and of the
// value's class, else a script error.
void* ToluaToValue(lua_State* L, int index, const char* typeName, const char* member = nullptr);

// A class-pointer argument that may be nil: null for nil and for values that
// are not objects; an object of another class is a script error.
void* ToluaToPointer(lua_State* L, int index, const char* typeName, const char* member = nullptr);
// The same for engine objects, with the destroyed-object check.
Object* ToluaToObject(lua_State* L, int index, const char* typeName, const char* member = nullptr);

// A class-pointer argument the engine operation uses: what would read as
// null is a script error as well.
void* ToluaToRequiredPointer(lua_State* L, int index, const char* typeName, const char* member);
Object* ToluaToRequiredObject(lua_State* L, int index, const char* typeName, const char* member);

// Self of a collector: what Lua owns as a value of the class, else null. Lua
// collects only userdata it owns; a collector a script calls on anything
// else (another class's value, a table standing for a value, a value Lua
// does not own) leaves it alone.
void* ToluaToCollected(lua_State* L, const char* typeName);

// The address a script value names, for comparison only: null for anything
// that is no bound userdata nor a table standing for one.
const void* ToluaToAddress(lua_State* L, int index);

// The script error of an argument that is missing or of the wrong kind.
[[noreturn]] void RaiseWrongKind(lua_State* L, int index, const char* typeName, const char* member);

// How a script constructor ("new", "new_local", ".call") and a copy made
// for a script make an object. A class whose script constructors take
// other arguments than its C++ ones specialises this.
template <class T>
struct ScriptConstruction {
    template <class... Arguments>
    static T* New(Arguments&&... arguments)
    {
        return new T(std::forward<Arguments>(arguments)...);
    }
};

// Pushes what a script constructor ("new") made, as the class it was made as.
template <class T>
void ToluaPushMade(lua_State* L, T* made, const char* typeName)
{
    // An engine object goes by its owner record, whatever class it is seen as.
    if constexpr (!std::is_base_of_v<Object, T>)
        NoteScriptValue(made, typeName);
    tolua_pushusertype(L, made, typeName);
}

// Pushes a Lua-owned copy of a value.
template <class T>
void ToluaPushCopy(lua_State* L, const T& value, const char* typeName)
{
    using Value = std::remove_cv_t<T>;
    if constexpr (IsUserdataValue<Value>) {
        PushValueUserdata<Value>(L, value, typeName);
    } else {
        tolua_pushusertype(L, new Value(value), typeName);
        tolua_register_gc(L, lua_gettop(L));
    }
}

// Pushes an object a script constructor made for Lua to own ("new_local",
// ".call"); a value goes into its userdata and the object is freed.
template <class T>
void ToluaPushOwned(lua_State* L, T* object, const char* typeName)
{
    if constexpr (IsUserdataValue<std::remove_cv_t<T>>) {
        ToluaPushCopy(L, *object, typeName);
        delete object;
    } else {
        tolua_pushusertype(L, object, typeName);
        tolua_register_gc(L, lua_gettop(L));
        if constexpr (std::is_base_of_v<Object, T>)
            NoteLuaOwnership(object);
    }
}

// Lua owns the value at `index` (what a "new_local" or ".call" made);
// an engine object's owner record says so.
void ToluaRegisterOwned(lua_State* L, int index);

// Whether the script value at `index` still names a living engine object:
// alive under the id the reference was made with.
bool IsScriptReferenceAlive(lua_State* L, int index);
// Lua releases the object of the script value at `index`: its collector
// will not destroy it.
void ReleaseFromLua(lua_State* L, int index);

// Deletes an engine object for `delete` or a collector: one the engine is
// working on leaves its owner at once and lives until the engine is done
// with it (Common/Objects/BusyHold.h; defined with the scene-graph bindings).
void DeleteEngineObject(Object* object);

// The collectors (the object's script value at index 1). An engine object
// that is no longer alive under the id the script holds was destroyed
// elsewhere and is left alone, and one the engine took over (a marker list
// or an owning collection holds it) is left to the engine; otherwise Lua
// gives up ownership first, so the object is destroyed exactly once. Any
// other value names nothing afterwards (Bindings/EngineOwnership.h).
// Whether `delete` or a collector has anything to destroy: a value, or an
// engine object still alive under the id the script holds.
template <class T>
bool NamesSomethingToDestroy(lua_State* L, T* object)
{
    if (!object)
        return false;
    if constexpr (std::is_base_of_v<Object, T>)
        return IsScriptReferenceAlive(L, 1);
    return true;
}

// An engine object is destroyed by `delete` unless the engine keeps it, and
// by a collector only while Lua owns it, as the collector's class: a
// collector called with another object leaves it alone.
template <class T>
void DestroyScriptValue(lua_State* L, T* object, bool byCollector)
{
    ReleaseFromLua(L, 1);
    if constexpr (std::is_base_of_v<Object, T>) {
        Object* named = LuaToObject(L, 1, nullptr);
        if (!named || !dynamic_cast<T*>(named))
            return;
        const OwnerRecord& owner = named->GetOwnerRecord();
        if (byCollector ? owner.GetKind() != OwnerKind::SCRIPT_VALUE : IsEngineOwned(L, 1))
            return;
        DeleteEngineObject(named);
    } else {
        ForgetDestroyedValue(L, 1);
        // A class or property record may be in use (Common/Objects/BusyHold.h).
        if constexpr (requires { object->GetBusyMark(); })
            DeleteWhenIdle(object);
        else
            delete object;
    }
}

template <class T>
void ToluaDelete(lua_State* L, T* object)
{
    if (NamesSomethingToDestroy(L, object))
        DestroyScriptValue(L, object, true);
}

// `delete`: the same, but what the engine owns is a script error.
template <class T>
void ToluaScriptDelete(lua_State* L, T* object)
{
    if (!NamesSomethingToDestroy(L, object))
        return;
    CheckScriptMayDestroy(L, 1, "delete");
    DestroyScriptValue(L, object, false);
}

} // namespace Zobrel
