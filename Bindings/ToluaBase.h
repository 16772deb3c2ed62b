#pragma once

#include "Common/Core/PanicRecovery.h"

#include <lua.hpp>

#include <string>

namespace Zobrel {

class Object;

// One call of a bound value's script method, from the look-up of the
// method to its return. It lives on the stack of the engine code that makes
// the call, so the thread it runs on and its arguments are this call's own:
// the look-up or the method may call the same holder back (from another
// coroutine too), and that call prepares its own.
class ScriptMethodCall {
public:
    // Whether the method was found and pushed.
    explicit operator bool() const { return found_; }
    // The thread the call runs on: the one that ran a script when the call
    // was prepared, or the main state when none did.
    lua_State* GetState() const { return thread_; }

    // Arguments after what PushMethod pushed.
    // (Inline, as the frame update passes its time to thousands of scripts.)
    void PushInteger(int value) const { lua_pushinteger(thread_, value); }
    void PushNumber(double value) const;
    void PushBoolean(bool value) const;
    void PushString(const std::string& value) const;
    // Typed by its most derived bound class; nil for null.
    void PushObject(Object* object) const;
    // The caller's value itself under a read-only type ("const
    // Zobrel::RenderContext"), valid only during the call.
    void PushConstReference(const void* value, const char* constTypeName);

    // Call what PushMethod pushed plus `argumentCount` arguments, without a
    // protected call of their own: a script error unwinds to the nearest one.
    // Every call, and every look-up that may run a script, suspends a panic
    // recovery of the engine code around it (PanicRecovery).
    void Call(int argumentCount)
    {
        const PanicRecovery::Suspension scriptRuns;
        if (referenceCount_ == 0)
            lua_call(thread_, argumentCount + 1, 0);
        else
            CallExpiringReferences(argumentCount + 1, 0);
    }
    // The Lua truth of the one result; no result reads false.
    bool CallForTruth(int argumentCount);
    // Leaves the one result on top of the thread's stack for the caller to
    // read and pop; the thread is returned.
    lua_State* CallForResult(int argumentCount);
    // What PushMethod pushed plus `argumentCount` arguments under a
    // protected call: false with the error on the stack.
    bool ProtectedCall(int argumentCount, int resultCount);

    // The most const-reference arguments one call takes.
    static constexpr int MaxReferences = 4;

private:
    friend class ToluaBase;
    explicit ScriptMethodCall(lua_State* thread)
        : thread_(thread)
    {
    }

    // lua_call when no const-reference argument was pushed, else a call
    // after which those arguments expire (see ToluaBase.cpp).
    void RawCall(int valueCount, int resultCount);
    [[gnu::noinline]] void CallExpiringReferences(int valueCount, int resultCount);

    lua_State* thread_;
    bool found_ = false;
    // The stack slots of the const-reference arguments pushed; the call
    // takes them over.
    int referenceCount_ = 0;
    int referenceSlots_[MaxReferences] {};
};

// The script value a callback object is bound to: kept in the registry table
// "toluabase" under a reference, called on the thread of its state that runs
// a script at the time (RunningScriptThread). An override asks
// PushMethod for a script method of its name and, when there is one, pushes
// the call's arguments and makes the call, with the bound value as self;
// otherwise the engine's own behaviour runs.
//
// Engine objects that hold a bound value may outlive the state (the root
// scene is deleted after the state closes), so every bound holder is known
// here and closing the state unbinds them all: a holder never touches a
// closed state.
class ToluaBase {
public:
    // The state the script package was opened on. Calls run on its thread
    // that runs a script at the time (the coroutine that called into the
    // engine), or on the state itself when none does; also for bindings made
    // inside a coroutine.
    static void SetMainState(lua_State* L);
    // That state while it is open (null before the package opens and after
    // it closes): registry references made outside a call, such as those
    // the physics worlds keep, live there.
    static lua_State* GetMainState();

    ToluaBase() = default;
    ~ToluaBase();
    ToluaBase(const ToluaBase&) = delete;
    ToluaBase& operator=(const ToluaBase&) = delete;

    // Binds the value at `index` (any script value), replacing an earlier one.
    void SetInstance(lua_State* L, int index);
    bool IsBound() const { return state_ != nullptr; }

    // The call of the method `name`, prepared on the thread that runs a
    // script now, with the method and the bound value (self) pushed; a call
    // that is false has nothing pushed: unbound, or the name gives nil or a
    // native function (the class's own bindings never count as an
    // override). Any other value is called, so a number there is the
    // script's error. `name` is a string literal (its address identifies
    // the name).
    ScriptMethodCall PushMethod(const char* name) const;
    // PushMethod under a protected call, for callers whose caller must not
    // be unwound (the look-up runs an `__index` function, which may raise):
    // false with nothing pushed when there is no method, false with the
    // error pushed on the call's thread (`failed` set) when the look-up
    // raised one.
    ScriptMethodCall ProtectedPushMethod(const char* name, bool& failed) const;
    // Runs the script method `name` without arguments or results; false,
    // running nothing, when there is none.
    bool CallMethod(const char* name) const;

    // An operation the base class leaves abstract, without a script method:
    // a script error when bound; never bound, a script error of the script
    // that runs (a coroutine included), and the engine's fatal error when
    // none runs. `operation` is "Class::Operation".
    [[noreturn]] void AbstractCall(const char* operation) const;
    // That error, pushed on the state it is raised on, which is returned,
    // for callers that must raise it later; the fatal error as above.
    lua_State* PushAbstractCallError(const char* operation) const;

    // A script error raised on the thread that runs a script now (the
    // coroutine whose call reached the engine), after the position of the
    // script that called in; bound only.
    [[noreturn]] void RaiseScriptError(const std::string& text) const;

    // Whether the value at `index` is a const-reference argument of a call
    // (ScriptMethodCall::PushConstReference), during the call or after.
    // Whatever refers to its value must be this same userdata, which ends
    // with the call: a cast retypes it, and a method returning its object by
    // reference returns it.
    static bool IsConstReference(lua_State* L, int index);

private:
    static constexpr int NoReference = -2;

    friend struct BoundHolders;
    // Lets go of the bound value in its state, then unbinds.
    void Release();
    // Forgets the binding without touching the state.
    void Unbind();
    // Replaces the nil on top of the stack by what the value below it
    // answers to `name` with its metatable, and returns its type. Out of
    // line: the methods of most script values are their own fields.
    [[gnu::noinline]] static int IndexAgain(lua_State* main, lua_State* L, const char* name);

    lua_State* state_ = nullptr;
    int reference_ = NoReference;
    // The same value under a registry key of its own, which the calls reach
    // with one look-up instead of two.
    int directReference_ = NoReference;
    // Whether that value is a table: a value's type never changes, and a
    // table's own fields can be read without its metatable.
    bool boundTable_ = false;
    // The list of bound holders.
    ToluaBase* previousBound_ = nullptr;
    ToluaBase* nextBound_ = nullptr;
};

} // namespace Zobrel
