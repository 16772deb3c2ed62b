#include "Bindings/Lua__PropertyInfo.h"

#include "Bindings/ToluaHelpers.h"
#include "Common/Objects/ClassInfo.h"
#include "Common/Objects/Object.h"

#include <lua.hpp>

#include <cstdint>

namespace Zobrel {

namespace {

    // How a value type reaches the script and comes back from it: what the
    // script returns is read as loosely as an argument of that type.
    template <class T>
    struct ScriptValue;

    template <>
    struct ScriptValue<int> {
        static constexpr const char* GetOperation = "Zobrel::IntPropertyInfo::GetValue";
        static constexpr const char* SetOperation = "Zobrel::IntPropertyInfo::SetValue";
        static void Push(const ScriptMethodCall& call, int value) { call.PushInteger(value); }
        // Truncated toward zero; a value that is no number reads 0.
        static int Read(lua_State* L, int index)
        {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(TruncateToLow32Bits(lua_tonumber(L, index))));
        }
    };

    template <>
    struct ScriptValue<bool> {
        static constexpr const char* GetOperation = "Zobrel::BoolPropertyInfo::GetValue";
        static constexpr const char* SetOperation = "Zobrel::BoolPropertyInfo::SetValue";
        static void Push(const ScriptMethodCall& call, bool value) { call.PushBoolean(value); }
        static bool Read(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }
    };

    template <>
    struct ScriptValue<float> {
        static constexpr const char* GetOperation = "Zobrel::FloatPropertyInfo::GetValue";
        static constexpr const char* SetOperation = "Zobrel::FloatPropertyInfo::SetValue";
        static void Push(const ScriptMethodCall& call, float value) { call.PushNumber(value); }
        static float Read(lua_State* L, int index) { return static_cast<float>(lua_tonumber(L, index)); }
    };

    template <>
    struct ScriptValue<std::string> {
        static constexpr const char* GetOperation = "Zobrel::StringPropertyInfo::GetValue";
        static constexpr const char* SetOperation = "Zobrel::StringPropertyInfo::SetValue";
        static void Push(const ScriptMethodCall& call, const std::string& value) { call.PushString(value); }
        // A number gives its Lua text; anything else but a string, "".
        static std::string Read(lua_State* L, int index) { return lua_isstring(L, index) ? lua_tostring(L, index) : ""; }
    };

} // namespace

// The record, its class and the object stay while the script runs, though
// it deletes them (Common/Objects/BusyHold.h).
template <class T>
struct ScriptPropertyInfo<T>::Holds {
    Holds(const ScriptPropertyInfo* property, const Object* object)
        : ownerClass(property->GetOwnerClass())
        , property(property)
        , object(object)
    {
    }
    // The class goes last: it deletes its properties.
    const BusyHold<ClassInfo> ownerClass;
    const BusyHold<PropertyInfo> property;
    const BusyHold<Object> object;
};

template <class T>
T ScriptPropertyInfo<T>::GetValue(const Object* object) const
{
    const Holds holds(this, object);
    ScriptMethodCall call = instance_.PushMethod("GetValue");
    if (!call)
        instance_.AbstractCall(ScriptValue<T>::GetOperation);
    call.PushObject(const_cast<Object*>(object));
    lua_State* L = call.CallForResult(1);
    T value = ScriptValue<T>::Read(L, -1);
    lua_pop(L, 1);
    return value;
}

template <class T>
void ScriptPropertyInfo<T>::SetValue(Object* object, T value) const
{
    const Holds holds(this, object);
    ScriptMethodCall call = instance_.PushMethod("SetValue");
    if (!call)
        instance_.AbstractCall(ScriptValue<T>::SetOperation);
    call.PushObject(object);
    ScriptValue<T>::Push(call, value);
    call.Call(2);
}

template class ScriptPropertyInfo<int>;
template class ScriptPropertyInfo<bool>;
template class ScriptPropertyInfo<float>;
template class ScriptPropertyInfo<std::string>;

} // namespace Zobrel
