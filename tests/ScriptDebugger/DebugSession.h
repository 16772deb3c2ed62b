#pragma once

#include "ScriptDebugger/Common/Command.h"
#include "tests/ScriptDebugger/FakeDebugger.h"

#include <lua.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <string>
#include <thread>

namespace Kelvash::Testing {

// A stop notice as the fake debugger received it.
struct Stop {
    std::string source;
    std::int32_t line = 0;
    std::int32_t serial = 0;
    bool repeat = false;
    std::int32_t id = 0;
};

// One attached Lua state that runs a chunk on a script thread of its own while
// the test plays the debugger through a FakeDebugger.
class DebugSession {
public:
    DebugSession();
    ~DebugSession();

    // Attaches, loads `code` as the chunk `chunkName` and runs it through
    // Kelvash::PCall. `beforeStart` runs on the test thread once the client
    // is connected, before CMD_START is sent; `afterRun` on the script thread
    // once the chunk has returned, before the state is detached.
    void Start(const std::string& code, const std::string& chunkName = "@t.lua",
        const std::function<void()>& beforeStart = {}, std::function<void(lua_State*)> afterRun = {});
    // Lets the script thread detach and waits for it; the PCall result. The
    // state stays attached until then, so nothing sent last is cut off.
    int Finish();

    // Waits for CMD_PAUSED true and the stop notice that follows it.
    Stop ExpectStop();
    void Acknowledge(const Stop& stop);
    // Sends a request and waits for the reply that carries its id.
    Frame Ask(std::int32_t type, const std::string& body = {});
    void Send(std::int32_t type, const std::string& body = {});

    FakeDebugger fake;

private:
    std::thread script_;
    std::atomic<int> result_ { -99 };
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::int32_t nextId_ = 2;
};

// The fields of a REPLY_VAR_LIST or REPLY_VAR body.
struct WireVar {
    std::int32_t thread = 0;
    std::string name;
    std::string value;
    std::int32_t type = -1;
    std::int32_t ref = -1;
    bool hasFields = false;
};
std::vector<WireVar> ReadVarList(const std::string& body);
WireVar ReadVar(WireReader& reader);
std::string WriteVar(const WireVar& var);

} // namespace Kelvash::Testing
