#pragma once

struct lua_State;

namespace Zobrel {

// Wraps coroutine.create and coroutine.resume (whatever functions they are
// now, so install this after the debugger client replaced them): each new
// thread is remembered in a weak-keyed table, and each resume records the
// thread it runs. coroutine.wrap is rebuilt on the wrapped functions.
// `main` is the state's main thread.
void InstallScriptThreadCounter(lua_State* main);
int CountScriptThreads(lua_State* L);

// The thread of the state `main` whose script code runs now: the coroutine
// that a resume entered last and that has neither returned nor yielded, else
// `main` itself. Engine code that calls a script back calls it on this
// thread, so that the script's error reaches the resume or pcall that waits
// for it rather than unwinding the main thread under the coroutine.
// (Inline: every script callback asks.)
struct RunningScriptThread {
    static lua_State* Of(lua_State* main) { return runningMain == main ? running : main; }

    static inline lua_State* running = nullptr;
    static inline lua_State* runningMain = nullptr;
};

} // namespace Zobrel
