// The cost of the debugger client's hook on one Lua workload (recursion,
// loops and a coroutine), measured three ways in the same run:
//   Attached            attached and connected to an in-process peer;
//   AttachedBreakpoints the same with 50 breakpoints in another chunk;
//   BareHook            the reference: a hook on the same events that only
//                       calls lua_getinfo(L, "nSl", ar).
// Goal: the first two within 1.5 times the reference.
//
// Also the start-up cost every run pays when no debugger listens: Attach
// against a plain refused connect (goal: within 20 ms of it).
#include "ScriptDebugger/Common/Kelvash.h"
#include "tests/ScriptDebugger/LoopbackPort.h"

#include <lua.hpp>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace {

using Kelvash::Testing::BindLoopback;

const char* const workload = R"(
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
local total = fib(16)
for i = 1, 20000 do total = total + i % 7 end
local co = coroutine.create(function(n)
  for i = 1, n do coroutine.yield(i) end
end)
for i = 1, 2000 do
  local ok, v = coroutine.resume(co, 2000)
  total = total + (v or 0)
end
return total
)";

void PutFrame(std::string& out, std::int32_t type, const std::string& body)
{
    for (std::uint32_t value :
        { static_cast<std::uint32_t>(type), 2u, static_cast<std::uint32_t>(body.size()) }) {
        const std::uint32_t network = htonl(value);
        out.append(reinterpret_cast<const char*>(&network), 4);
    }
    out += body;
}

// The debugger end, reduced to what the benchmark needs: it confirms the
// connection, sends its breakpoints and the start command, then reads and
// drops whatever the client sends.
class Peer {
public:
    explicit Peer(int breakpoints)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        port_ = BindLoopback(listener_);
        ::listen(listener_, 1);
        std::string greeting(12, '\0');
        for (int i = 0; i < breakpoints; ++i) {
            const std::string source = "@other.lua";
            std::string body;
            const std::uint32_t length = htonl(static_cast<std::uint32_t>(source.size()));
            const std::uint32_t line = htonl(static_cast<std::uint32_t>(i));
            body.append(reinterpret_cast<const char*>(&length), 4);
            body += source;
            body.append(reinterpret_cast<const char*>(&line), 4);
            PutFrame(greeting, 8, body);
        }
        PutFrame(greeting, 2, {});
        thread_ = std::thread([this, greeting] { Serve(greeting); });
    }

    ~Peer()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    std::uint16_t Port() const { return port_; }

private:
    void Serve(const std::string& greeting)
    {
        pollfd waiting { listener_, POLLIN, 0 };
        while (!stop_ && ::poll(&waiting, 1, 50) <= 0) { }
        if (stop_)
            return;
        const int peer = ::accept(listener_, nullptr, nullptr);
        ::send(peer, greeting.data(), greeting.size(), MSG_NOSIGNAL);
        char buffer[65536];
        pollfd reading { peer, POLLIN, 0 };
        while (!stop_) {
            if (::poll(&reading, 1, 50) > 0 && ::recv(peer, buffer, sizeof buffer, 0) <= 0)
                break;
        }
        ::close(peer);
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_ { false };
    std::thread thread_;
};

void RunWorkload(benchmark::State& state, lua_State* L)
{
    if (luaL_loadstring(L, workload) != 0) {
        state.SkipWithError("workload does not compile");
        return;
    }
    const int chunk = lua_gettop(L);
    for (auto _ : state) {
        lua_pushvalue(L, chunk);
        if (Kelvash::PCall(L, 0, 1, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
}

void Attached(benchmark::State& state, int breakpoints)
{
    Peer peer(breakpoints);
    Kelvash::SetServerAddress("127.0.0.1", peer.Port());
    lua_State* L = luaL_newstate();
    Kelvash::Attach(L);
    if (!Kelvash::IsConnected(L) || !lua_gethook(L))
        state.SkipWithError("the client did not connect");
    else
        RunWorkload(state, L);
    state.SetLabel("vs BM_BareHook");
    Kelvash::Detach(L);
}

void BM_Attached(benchmark::State& state) { Attached(state, 0); }

void BM_AttachedBreakpoints(benchmark::State& state) { Attached(state, 50); }

// Applies to coroutines too: Lua gives new threads their creator's hook.
void BareHook(lua_State* L, lua_Debug* ar) { lua_getinfo(L, "nSl", ar); }

int OpenBase(lua_State* L)
{
    luaL_openlibs(L);
    return 0;
}

void BM_BareHook(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    lua_pushcfunction(L, OpenBase);
    lua_call(L, 0, 0);
    lua_sethook(L, BareHook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE, 0);
    RunWorkload(state, L);
    lua_close(L);
}

// Start-up with nothing listening, against the refused connect it contains.
void BM_AttachWithoutDebugger(benchmark::State& state)
{
    const int refusing = ::socket(AF_INET, SOCK_STREAM, 0);
    Kelvash::SetServerAddress("127.0.0.1", BindLoopback(refusing));
    for (auto _ : state) {
        lua_State* L = luaL_newstate();
        const auto start = std::chrono::steady_clock::now();
        Kelvash::Attach(L);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        Kelvash::Detach(L);
    }
    state.SetLabel("vs BM_PlainRefusedConnect");
    ::close(refusing);
}

void BM_PlainRefusedConnect(benchmark::State& state)
{
    const int refusing = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(BindLoopback(refusing));
    for (auto _ : state) {
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        benchmark::DoNotOptimize(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address));
        ::close(client);
    }
    ::close(refusing);
}

} // namespace

BENCHMARK(BM_BareHook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Attached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttachedBreakpoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttachWithoutDebugger)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRefusedConnect)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
