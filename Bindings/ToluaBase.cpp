#include "Bindings/ToluaBase.h"

#include "Bindings/StateCloseWatch.h"
#include "Common/App/ScriptObjects.h"
#include "Common/App/ScriptThreads.h"
#include "Common/App/ScriptValueTies.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/StackHeadroom.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace Zobrel {

namespace {

    constexpr const char* InstanceTable = "toluabase";
    constexpr const char* MainStateKey = "toluabase.mainstate";
    constexpr const char* ClosingWatchKey = "toluabase.closing";

    // The registry's instance table, created empty on first use.
    void PushInstanceTable(lua_State* L)
    {
        lua_getfield(L, LUA_REGISTRYINDEX, InstanceTable);
        if (lua_istable(L, -1))
            return;
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, InstanceTable);
    }

    // The method names the overrides look up, as script strings of the main
    // state of the last call, under integer registry keys: pushing a name as
    // text hashes it every time, and the frame update looks up script methods
    // thousands of times a frame. A name is a literal, its address standing
    // for its text; a slot chosen by the address holds one name, and another
    // name that falls on it takes it over.
    class MethodNameCache {
    public:
        // Kept for main states only (the closing watch forgets them in
        // time); pushed on `thread`, a thread of `main`.
        void Push(lua_State* main, lua_State* thread, const char* name)
        {
            Entry& entry = names_[(reinterpret_cast<std::uintptr_t>(name) >> 3) % std::size(names_)];
            if (state_ != main || entry.text != name) [[unlikely]]
                Remember(main, entry, name);
            lua_rawgeti(thread, LUA_REGISTRYINDEX, entry.reference);
        }

        void Forget(lua_State* closing)
        {
            if (state_ != closing)
                return;
            state_ = nullptr;
            Clear();
        }

    private:
        struct Entry {
            const char* text = nullptr;
            int reference = LUA_NOREF;
        };

        // Kept out of Push, which runs for every callback.
        [[gnu::noinline]] void Remember(lua_State* main, Entry& entry, const char* name)
        {
            if (state_ != main)
                Select(main);
            luaL_unref(main, LUA_REGISTRYINDEX, entry.reference);
            lua_pushstring(main, name);
            entry = { name, luaL_ref(main, LUA_REGISTRYINDEX) };
        }

        void Select(lua_State* main)
        {
            // The state of the last call is still open (closing forgets it).
            if (state_) {
                for (const Entry& entry : names_)
                    luaL_unref(state_, LUA_REGISTRYINDEX, entry.reference);
            }
            Clear();
            state_ = main;
        }

        void Clear()
        {
            for (Entry& entry : names_)
                entry = {};
        }

        lua_State* state_ = nullptr;
        Entry names_[64];
    } MethodNames;

    // The state the package was last opened on, while it is open.
    lua_State* OpenedState = nullptr;

    // The error of the script that runs now, when one does: a recursion the
    // engine ends for want of stack (StackHeadroom).
    void RaiseInRunningScript(const std::string& text);

    // Lua 5.1 has no way back from a coroutine to its main state, so the
    // main state is recorded: when the package opens, and whenever a binding
    // is made on it.
    void RecordMainState(lua_State* L)
    {
        lua_pushlightuserdata(L, L);
        lua_setfield(L, LUA_REGISTRYINDEX, MainStateKey);
    }

    lua_State* MainStateOf(lua_State* L)
    {
        const bool isMain = lua_pushthread(L) == 1;
        lua_pop(L, 1);
        if (isMain) {
            RecordMainState(L);
            return L;
        }
        lua_getfield(L, LUA_REGISTRYINDEX, MainStateKey);
        auto* main = static_cast<lua_State*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return main ? main : L;
    }

    // The thread that runs a script of `main`: the main thread while it runs
    // one, or the coroutine it resumed; null while no script runs.
    lua_State* RunningScript(lua_State* main)
    {
        if (!main)
            return nullptr;
        lua_State* thread = RunningScriptThread::Of(main);
        lua_Debug frame;
        return lua_getstack(thread, 0, &frame) ? thread : nullptr;
    }

} // namespace

// Every bound holder, so that closing a state can unbind those bound to it.
struct BoundHolders {
    static inline ToluaBase* first = nullptr;

    static void Link(ToluaBase* holder)
    {
        holder->previousBound_ = nullptr;
        holder->nextBound_ = first;
        if (first)
            first->previousBound_ = holder;
        first = holder;
    }

    static void Unlink(ToluaBase* holder)
    {
        if (holder->previousBound_)
            holder->previousBound_->nextBound_ = holder->nextBound_;
        else
            first = holder->nextBound_;
        if (holder->nextBound_)
            holder->nextBound_->previousBound_ = holder->previousBound_;
        holder->previousBound_ = holder->nextBound_ = nullptr;
    }

    // The collector of a value only the registry holds: it runs while the
    // state closes, when the state is still usable, and never earlier.
    static int UnbindAllOnClose(lua_State* L)
    {
        MethodNames.Forget(L);
        if (OpenedState == L)
            OpenedState = nullptr;
        for (ToluaBase* holder = first; holder;) {
            ToluaBase* next = holder->nextBound_;
            if (holder->state_ == L)
                holder->Unbind();
            holder = next;
        }
        return 0;
    }

    static void WatchClosing(lua_State* L) { WatchStateClose(L, ClosingWatchKey, &UnbindAllOnClose); }
};

void ToluaBase::SetMainState(lua_State* L)
{
    StackHeadroom::SetScriptErrorRaiser(&RaiseInRunningScript);
    RecordMainState(L);
    BoundHolders::WatchClosing(L);
    OpenedState = L;
}

lua_State* ToluaBase::GetMainState()
{
    return OpenedState;
}

ToluaBase::~ToluaBase() { Release(); }

void ToluaBase::Release()
{
    if (!state_)
        return;
    PushInstanceTable(state_);
    luaL_unref(state_, -1, reference_);
    lua_pop(state_, 1);
    luaL_unref(state_, LUA_REGISTRYINDEX, directReference_);
    Unbind();
}

void ToluaBase::Unbind()
{
    BoundHolders::Unlink(this);
    state_ = nullptr;
    reference_ = NoReference;
    directReference_ = NoReference;
    boundTable_ = false;
}

void ToluaBase::SetInstance(lua_State* L, int index)
{
    index = LuaAbsoluteIndex(L, index);
    lua_State* main = MainStateOf(L);
    BoundHolders::WatchClosing(main);
    // The value is referenced before the old one is let go: it may be the
    // same value, held only by the old reference.
    PushInstanceTable(L);
    lua_pushvalue(L, index);
    const int reference = luaL_ref(L, -2);
    lua_pop(L, 1);
    lua_pushvalue(L, index);
    const int directReference = luaL_ref(L, LUA_REGISTRYINDEX);
    Release();
    BoundHolders::Link(this);
    state_ = main;
    reference_ = reference;
    directReference_ = directReference;
    boundTable_ = lua_istable(L, index);
}

ScriptMethodCall ToluaBase::PushMethod(const char* name) const
{
    if (!state_)
        return ScriptMethodCall(state_);
    StackHeadroom::Check("calling the script method", name);
    ScriptMethodCall call(RunningScriptThread::Of(state_));
    lua_State* L = call.thread_;
    lua_rawgeti(L, LUA_REGISTRYINDEX, directReference_);
    MethodNames.Push(state_, L, name);
    int type;
    if (boundTable_) {
        // A table's own field is what the normal index answers, whatever
        // its metatable says, and the raw look-up skips the check for one;
        // only a missing field goes on to the metatable.
        lua_rawget(L, -2);
        type = lua_type(L, -1);
        if (type == LUA_TNIL)
            type = IndexAgain(state_, L, name);
    } else {
        const PanicRecovery::Suspension scriptMayRun;
        lua_gettable(L, -2);
        type = lua_type(L, -1);
    }
    if (type == LUA_TNIL || (type == LUA_TFUNCTION && lua_iscfunction(L, -1))) {
        lua_pop(L, 2);
        return call;
    }
    lua_insert(L, -2);
    call.found_ = true;
    return call;
}

ScriptMethodCall ToluaBase::ProtectedPushMethod(const char* name, bool& failed) const
{
    failed = false;
    if (!state_)
        return ScriptMethodCall(state_);
    // The look-up runs on the thread itself: the call it prepares, or its
    // error, is that thread's.
    ScriptMethodCall call(RunningScriptThread::Of(state_));
    lua_State* L = call.thread_;
    const int top = lua_gettop(L);
    struct LookUp {
        const ToluaBase* instance;
        const char* name;
    } lookUp { this, name };
    lua_pushcfunction(L, [](lua_State* thread) {
        const auto* lookUp = static_cast<const LookUp*>(lua_touserdata(thread, 1));
        lua_settop(thread, 0);
        return lookUp->instance->PushMethod(lookUp->name) ? 2 : 0;
    });
    lua_pushlightuserdata(L, &lookUp);
    int status;
    {
        const PanicRecovery::Suspension scriptMayRun;
        status = lua_pcall(L, 1, LUA_MULTRET, 0);
    }
    failed = status != 0;
    call.found_ = !failed && lua_gettop(L) > top;
    return call;
}

int ToluaBase::IndexAgain(lua_State* main, lua_State* L, const char* name)
{
    const PanicRecovery::Suspension scriptMayRun;
    lua_pop(L, 1);
    MethodNames.Push(main, L, name);
    lua_gettable(L, -2);
    return lua_type(L, -1);
}

void ScriptMethodCall::PushNumber(double value) const
{
    lua_pushnumber(thread_, value);
}

void ScriptMethodCall::PushBoolean(bool value) const
{
    lua_pushboolean(thread_, value);
}

void ScriptMethodCall::PushString(const std::string& value) const
{
    lua_pushstring(thread_, value.c_str());
}

void ScriptMethodCall::PushObject(Object* object) const
{
    LuaPushObject(thread_, object, "Zobrel::Object");
}

namespace {

    // A const-reference argument: the pointer wrappers read, then a mark
    // that tells it from any other userdata of its size.
    struct ConstReferenceBlock {
        const void* value;
        const void* mark;
    };

    const char ConstReferenceMark = 0;

} // namespace

void ScriptMethodCall::PushConstReference(const void* value, const char* constTypeName)
{
    // A value of its own for each call, not the binding library's cached one
    // for the address: the argument lives only during the call (the next
    // event may sit at the same address), and the library's re-push of a
    // cached value upsets the stack for a type registered without a class.
    auto* block = static_cast<ConstReferenceBlock*>(lua_newuserdata(thread_, sizeof(ConstReferenceBlock)));
    *block = { value, &ConstReferenceMark };
    luaL_getmetatable(thread_, constTypeName);
    lua_setmetatable(thread_, -2);
    // No peer table, as the library marks its own values.
    lua_pushvalue(thread_, LUA_REGISTRYINDEX);
    lua_setfenv(thread_, -2);
    if (referenceCount_ < MaxReferences)
        referenceSlots_[referenceCount_++] = lua_gettop(thread_);
}

bool ToluaBase::IsConstReference(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TUSERDATA && lua_objlen(L, index) == sizeof(ConstReferenceBlock)
        && static_cast<const ConstReferenceBlock*>(lua_touserdata(L, index))->mark == &ConstReferenceMark;
}

namespace {

// A const-reference argument refers to the engine's own value, which ends
// with the call. Once the call returns, or an error unwinds through it, each
// such argument loses its metatable: a script that kept one gets a script
// error when it uses it, instead of reaching freed memory. Registry
// references find them whatever the stack holds by then; the expiry
// allocates nothing, so it is safe while an error unwinds.
class ExpiringReferences {
public:
    ExpiringReferences(lua_State* L, const int* slots, int count)
        : L_(L)
        , count_(count)
    {
        for (int i = 0; i < count; ++i) {
            lua_pushvalue(L, slots[i]);
            references_[i] = luaL_ref(L, LUA_REGISTRYINDEX);
        }
    }

    ~ExpiringReferences()
    {
        for (int i = 0; i < count_; ++i) {
            lua_rawgeti(L_, LUA_REGISTRYINDEX, references_[i]);
            lua_pushnil(L_);
            lua_setmetatable(L_, -2);
            lua_pop(L_, 1);
            luaL_unref(L_, LUA_REGISTRYINDEX, references_[i]);
        }
    }

    ExpiringReferences(const ExpiringReferences&) = delete;
    ExpiringReferences& operator=(const ExpiringReferences&) = delete;

private:
    lua_State* L_;
    int count_;
    int references_[ScriptMethodCall::MaxReferences] {};
};

} // namespace

void ScriptMethodCall::CallExpiringReferences(int valueCount, int resultCount)
{
    const ExpiringReferences expiring(thread_, referenceSlots_, referenceCount_);
    referenceCount_ = 0;
    lua_call(thread_, valueCount, resultCount);
}

void ScriptMethodCall::RawCall(int valueCount, int resultCount)
{
    const PanicRecovery::Suspension scriptRuns;
    if (referenceCount_ == 0)
        lua_call(thread_, valueCount, resultCount);
    else
        CallExpiringReferences(valueCount, resultCount);
}

bool ToluaBase::CallMethod(const char* name) const
{
    ScriptMethodCall call = PushMethod(name);
    if (!call)
        return false;
    call.Call(0);
    return true;
}

bool ScriptMethodCall::CallForTruth(int argumentCount)
{
    RawCall(argumentCount + 1, 1);
    const bool truth = lua_toboolean(thread_, -1) != 0;
    lua_pop(thread_, 1);
    return truth;
}

bool ScriptMethodCall::ProtectedCall(int argumentCount, int resultCount)
{
    const PanicRecovery::Suspension scriptRuns;
    const ExpiringReferences expiring(thread_, referenceSlots_, referenceCount_);
    referenceCount_ = 0;
    return lua_pcall(thread_, argumentCount + 1, resultCount, 0) == 0;
}

lua_State* ScriptMethodCall::CallForResult(int argumentCount)
{
    RawCall(argumentCount + 1, 1);
    return thread_;
}

void ToluaBase::AbstractCall(const char* operation) const
{
    lua_error(PushAbstractCallError(operation));
    std::abort(); // not reached: lua_error unwinds
}

namespace {

    // What luaL_error raises: the text after the position of the script
    // that called in.
    lua_State* PushErrorAtScriptPosition(lua_State* L, const std::string& text)
    {
        luaL_where(L, 1);
        lua_pushstring(L, text.c_str());
        lua_concat(L, 2);
        return L;
    }

} // namespace

namespace {

    void RaiseInRunningScript(const std::string& text)
    {
        if (lua_State* script = RunningScript(OpenedState))
            lua_error(PushErrorAtScriptPosition(script, text));
    }

} // namespace

void ToluaBase::RaiseScriptError(const std::string& text) const
{
    lua_error(PushErrorAtScriptPosition(RunningScriptThread::Of(state_), text));
    std::abort(); // not reached: lua_error unwinds
}

lua_State* ToluaBase::PushAbstractCallError(const char* operation) const
{
    if (state_)
        return PushErrorAtScriptPosition(RunningScriptThread::Of(state_),
            std::string("pure-virtual method ") + operation + " not implemented.");
    const std::string message = std::string("pure-virtual method ") + operation + " called with no lua_state";
    // Never bound: a script that uses the holder hears of it as its error;
    // the engine's own call has nobody to tell.
    if (lua_State* script = RunningScript(OpenedState))
        return PushErrorAtScriptPosition(script, message);
    PanicErrorString(__FILE__, __LINE__, message);
}

} // namespace Zobrel
