#include "Common/App/LuaProfiler.h"

#include "Common/Core/Clock.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zobrel {

namespace {

    // Per-function totals, a userdata kept in the registry's "prof_table".
    struct Record {
        std::int32_t calls;
        std::int32_t activeCount;
        std::int64_t fullTime;
        std::int64_t childTime;
    };

    // One activation on the profiler's call stack. Frames are kept for reuse
    // until "stop"; times are 32-bit, so one run covers 2^31 ticks.
    struct Frame {
        Frame* prev = nullptr;
        Frame* next = nullptr;
        std::int32_t startTicks = 0;
        std::int32_t childStartTicks = -1;
        Record* record = nullptr;
        // Lua's call depth of the activation, which shows the frames an error
        // unwound (see KeepInStep).
        int depth = 0;
    };

    constexpr const char* RECORD_TABLE = "prof_table";
    constexpr size_t KEY_SIZE = 255;
    constexpr size_t REPORT_BUFFER_SIZE = 16 * 1024;

    struct Profiler {
        int nesting = 0;
        bool running = false;
        // The one thread whose calls are measured: the one that ran the
        // outermost "start". A registry reference keeps it alive while the
        // profile runs, so that comparing its address stays sound.
        lua_State* profiled = nullptr;
        int profiledReference = LUA_NOREF;
        bool firstLeaveExpected = false;
        Frame root;
        Frame* current = &root;
        std::int64_t startValue = 0;
        ProfilerOutput output = nullptr;
        void* user = nullptr;
        ProfilerCounter counter = GetPerformanceCounter;
        std::uint64_t frequency = GetPerformanceFrequency();
    };

    Profiler State;

    std::int64_t Now() { return static_cast<std::int64_t>(State.counter()) - State.startValue; }

    // "source.line:name", built on every call, so in place. Over-long keys
    // lose the end of the source, then the end of the name, so a function
    // always gets the same key.
    std::string_view FunctionKey(const lua_Debug& info, char (&key)[KEY_SIZE])
    {
        const char* source = info.source ? info.source : "(null)";
        const char* name = info.name ? info.name : "(null)";
        const int length = std::snprintf(key, KEY_SIZE, "%s.%d:%s", source, info.linedefined, name);
        if (length >= 0 && static_cast<size_t>(length) < KEY_SIZE)
            return std::string_view(key, static_cast<size_t>(length));
        const std::string suffix = "." + std::to_string(info.linedefined) + ":" + name;
        const size_t room = KEY_SIZE - 1;
        const std::string cut = suffix.size() >= room ? suffix.substr(0, room)
                                                      : std::string(source).substr(0, room - suffix.size()) + suffix;
        std::memcpy(key, cut.data(), cut.size());
        return std::string_view(key, cut.size());
    }

    // Stack: the record table on top.
    Record* FindOrCreateRecord(lua_State* L, std::string_view key)
    {
        lua_pushlstring(L, key.data(), key.size());
        lua_rawget(L, -2);
        auto* record = static_cast<Record*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        if (record)
            return record;
        lua_pushlstring(L, key.data(), key.size());
        record = static_cast<Record*>(lua_newuserdata(L, sizeof(Record)));
        std::memset(record, 0, sizeof(Record));
        lua_rawset(L, -3);
        return record;
    }

    // Lua 5.1 gives a call or return event the index of the activation's
    // CallInfo in the private field "i_ci"; every 5.1 release sets it so, and
    // 5.1 is the only Lua we build against.
    int CallDepth(const lua_Debug& info) { return info.i_ci; }

    void Enter(lua_State* L, lua_Debug* info, std::int64_t now)
    {
        const int depth = CallDepth(*info);
        lua_getinfo(L, "nS", info);
        char key[KEY_SIZE];
        Record* record = FindOrCreateRecord(L, FunctionKey(*info, key));
        ++record->calls;
        State.current->childStartTicks = static_cast<std::int32_t>(now);
        Frame* frame = State.current->next;
        if (!frame) {
            frame = new Frame;
            State.current->next = frame;
        }
        frame->prev = State.current;
        frame->record = record;
        frame->startTicks = static_cast<std::int32_t>(now);
        frame->childStartTicks = -1;
        frame->depth = depth;
        ++record->activeCount;
        State.current = frame;
    }

    void Leave(std::int64_t now)
    {
        Frame* frame = State.current;
        if (frame == &State.root) {
            // The return from "start" itself is expected; returns of functions
            // that were running before "start" are not.
            if (!State.firstLeaveExpected)
                ProfilerPrintf("WARNING: prof_leave at stack base, ignored\n");
            State.firstLeaveExpected = false;
            return;
        }
        Record* record = frame->record;
        --record->activeCount;
        State.current = frame->prev;
        const std::int64_t duration = now - static_cast<std::int64_t>(frame->startTicks);
        // A recursive activation's time is already inside the outermost one,
        // and it counts as the function's own time, not its callees'.
        if (record->activeCount == 0)
            record->fullTime += duration;
        else
            record->childTime -= duration;
        Frame* caller = State.current;
        caller->record->childTime += now - static_cast<std::int64_t>(caller->childStartTicks);
        caller->childStartTicks = -1;
    }

    bool IsLuaFunctionAt(lua_State* L, int level)
    {
        lua_Debug running;
        return lua_getstack(L, level, &running) && lua_getinfo(L, "S", &running)
            && (std::strcmp(running.what, "Lua") == 0 || std::strcmp(running.what, "main") == 0);
    }

    // Brings the profiler's stack back in step with Lua's before an event of
    // the function running at `depth` (found at `level` of Lua's stack).
    // Frames deeper than that function have left Lua's stack in one of two
    // ways. An error unwound them: Lua raises no return event for those, and
    // only a C function (pcall, xpcall, the engine's lua_pcall) catches, so
    // they close now, each charged its time up to the first event after the
    // catch. Or a tail call moved one down: Lua raises its call event a level
    // above its caller, then lets it take the caller's place, so a frame one
    // level too deep over a running Lua function is that function. Frames in
    // step cost the hook one comparison; only the others pay for a look-up.
    void KeepInStep(lua_State* L, int depth, int level, std::int64_t now)
    {
        while (State.current != &State.root && State.current->depth > depth) {
            if (State.current->depth == depth + 1 && IsLuaFunctionAt(L, level)) {
                State.current->depth = depth;
                return;
            }
            Leave(now);
        }
    }

    void Hook(lua_State* L, lua_Debug* info)
    {
        // Coroutines inherit the hook of the thread that made them, and keep
        // it past "stop": once no profile runs, it goes from where it runs.
        if (!State.running) {
            lua_sethook(L, nullptr, 0, 0);
            return;
        }
        // Calls on other threads are left out: the frames belong to one stack.
        if (L != State.profiled)
            return;
        const std::int64_t now = Now();
        lua_getfield(L, LUA_REGISTRYINDEX, RECORD_TABLE);
        switch (info->event) {
        case LUA_HOOKCALL:
            // The caller, one level down, is the function running.
            KeepInStep(L, CallDepth(*info) - 1, 1, now);
            Enter(L, info, now);
            break;
        case LUA_HOOKRET:
            KeepInStep(L, CallDepth(*info), 0, now);
            Leave(now);
            break;
        case LUA_HOOKTAILRET:
            // Follows the return event that put the stack in step; Lua gives
            // it no depth.
            Leave(now);
            break;
        default:
            ProfilerPrintf("ERROR: invalid profiler event %d\n", info->event);
            break;
        }
    }

    int Start(lua_State* L)
    {
        if (State.nesting++ > 0)
            return 0;
        lua_pushthread(L);
        State.profiledReference = luaL_ref(L, LUA_REGISTRYINDEX);
        State.profiled = L;
        lua_sethook(L, Hook, LUA_MASKCALL | LUA_MASKRET, 0);
        State.root.record = new Record {};
        State.root.childStartTicks = -1;
        State.current = &State.root;
        State.firstLeaveExpected = true;
        State.running = true;
        State.startValue = static_cast<std::int64_t>(State.counter());
        return 0;
    }

    // Ends the run without touching a Lua state: the profiled thread's hook
    // removes itself at its next event.
    void EndRun()
    {
        for (Frame* frame = State.root.next; frame;) {
            Frame* next = frame->next;
            delete frame;
            frame = next;
        }
        State.root.next = nullptr;
        State.current = &State.root;
        delete State.root.record;
        State.root.record = nullptr;
        State.running = false;
        State.nesting = 0;
        State.profiled = nullptr;
        State.profiledReference = LUA_NOREF;
    }

    int Stop(lua_State* L)
    {
        // While idle there is no frame to close and no hook to remove.
        if (!State.running || --State.nesting > 0)
            return 0;
        if (State.current->prev != &State.root)
            ProfilerPrintf("WARNING: profiler stopped at a different stack level.\n");
        const std::int64_t now = Now();
        while (State.current != &State.root)
            Leave(now);
        // The profiled thread may be another one, suspended or dead.
        lua_sethook(State.profiled, nullptr, 0, 0);
        lua_sethook(L, nullptr, 0, 0);
        luaL_unref(L, LUA_REGISTRYINDEX, State.profiledReference);
        EndRun();
        return 0;
    }

    struct ReportRow {
        std::string module;
        std::string function;
        std::int32_t calls;
        std::int64_t fullTime;
        std::int64_t ownTime;
    };

    // Whole tenths of milliseconds; the product is taken wide, as a long
    // profile's ticks times 10,000 pass what 64 bits hold.
    double Seconds(std::int64_t ticks)
    {
        const __int128 tenths = static_cast<__int128>(ticks) * 10000 / static_cast<std::int64_t>(State.frequency);
        return static_cast<double>(static_cast<std::int64_t>(tenths)) / 10000;
    }

    std::vector<ReportRow> CollectRows(lua_State* L)
    {
        std::vector<ReportRow> rows;
        lua_getfield(L, LUA_REGISTRYINDEX, RECORD_TABLE);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            return rows;
        }
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            const auto* record = static_cast<const Record*>(lua_touserdata(L, -1));
            size_t length = 0;
            const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tolstring(L, -2, &length) : nullptr;
            if (record && key) {
                const std::string text(key, length);
                const size_t colon = text.rfind(':');
                ReportRow row { text.substr(0, colon), colon == std::string::npos ? "" : text.substr(colon + 1),
                    record->calls, record->fullTime, record->fullTime - record->childTime };
                rows.push_back(std::move(row));
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return rows;
    }

    void PrintRule() { ProfilerPrintf("%s\n", std::string(90, '-').c_str()); }

    int Dump(lua_State* L)
    {
        while (State.running)
            Stop(L);
        std::vector<ReportRow> rows = CollectRows(L);
        std::int64_t total = 0;
        for (const ReportRow& row : rows)
            total += row.ownTime;
        std::stable_sort(rows.begin(), rows.end(),
            [](const ReportRow& a, const ReportRow& b) { return a.fullTime > b.fullTime; });
        ProfilerPrintf("%8s %11s %11s %25s %s\n", "Calls", "Full Time", "Own Time", "Function", "Module");
        PrintRule();
        for (const ReportRow& row : rows)
            ProfilerPrintf("%8d %11.4f %11.4f %25s %s\n", row.calls, Seconds(row.fullTime), Seconds(row.ownTime),
                row.function.c_str(), row.module.c_str());
        PrintRule();
        ProfilerPrintf("  Total:  %11.4f\n", Seconds(total));
        return 0;
    }

    const luaL_Reg Functions[] = {
        { "start", Start },
        { "stop", Stop },
        { "dump", Dump },
        { nullptr, nullptr },
    };

} // namespace

int OpenProfilerLibrary(lua_State* L, ProfilerOutput output, void* user)
{
    State.output = output;
    State.user = user;
    // A profile of an earlier registration (perhaps of a state now closed)
    // ends unreported: its thread is not this registration's to touch.
    if (State.running)
        EndRun();
    luaL_register(L, "profiler", Functions);
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, RECORD_TABLE);
    return 1;
}

void SetProfilerClock(ProfilerCounter counter, std::uint64_t frequency)
{
    State.counter = counter ? counter : GetPerformanceCounter;
    State.frequency = counter ? frequency : GetPerformanceFrequency();
}

void ProfilerPrintf(const char* format, ...)
{
    std::unique_ptr<char[]> buffer(new char[REPORT_BUFFER_SIZE]);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer.get(), REPORT_BUFFER_SIZE, format, arguments);
    va_end(arguments);
    if (State.output)
        State.output(State.user, buffer.get());
}

} // namespace Zobrel
