#pragma once

struct lua_State;

namespace Zobrel {

// The script value a callback object is bound to: kept in the registry table
// "toluabase" under a reference, called on the main state. An override asks
// PushMethod for a script method of its name and, when there is one, calls
// it with the bound value as self; otherwise the engine's own behaviour runs.
class ToluaBase {
public:
    // The state the script package was opened on; calls run there, also for
    // bindings made inside a coroutine.
    static void SetMainState(lua_State* L);
    // That state (null before the package opens): registry references made
    // outside a call, such as those the physics worlds keep, live there.
    static lua_State* GetMainState();

    ToluaBase() = default;
    ~ToluaBase();
    ToluaBase(const ToluaBase&) = delete;
    ToluaBase& operator=(const ToluaBase&) = delete;

    // Binds the value at `index` (any script value), replacing an earlier one.
    void SetInstance(lua_State* L, int index);
    // True with the method and the bound value (self) pushed; false with
    // nothing pushed when unbound or without such a method.
    bool PushMethod(const char* name) const;
    // An argument after what PushMethod pushed.
    void PushInteger(int value) const;
    // Calls what PushMethod pushed plus `argumentCount` arguments, without a
    // protected call of its own: a script error unwinds to the nearest one.
    void Call(int argumentCount) const;
    // The same under a protected call: false with the error on the stack.
    bool ProtectedCall(int argumentCount, int resultCount) const;
    // The state calls run on; null while never bound.
    lua_State* GetState() const { return state_; }

private:
    static constexpr int NoReference = -2;

    lua_State* state_ = nullptr;
    int reference_ = NoReference;
};

} // namespace Zobrel
