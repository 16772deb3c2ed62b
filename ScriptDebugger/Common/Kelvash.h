#pragma once

#include <cstdint>

struct lua_State;

// The entry points through which the engine reaches the script debugger
// client. Each first looks for the one debug context.
namespace Kelvash {

namespace Detail {
class Context;
}

// Creates the context on the new state: opens the standard libraries, adds the
// replaced assert, coroutine.create and coroutine.resume and the script table
// "Kelvash", and connects to the debugger, waiting for its start command.
// Returns 0 also when no debugger can be reached. A second attach while a
// context exists throws std::runtime_error.
std::int32_t Attach(lua_State* L);
// Destroys the context, which closes L, when L is its main state.
bool Detach(lua_State* L);
Detail::Context* GetContext();
bool IsConnected(lua_State* L);
std::int32_t PCall(lua_State* L, int nargs, int nresults, int errfunc);
std::int32_t Print(lua_State* L, const char* text);
std::int32_t Output(void* unused, const char* text);
void OutputTopOfStack(lua_State* L);
void GetServerAddress(const char** host, std::uint16_t* port);
void SetServerAddress(const char* host, std::uint16_t port);
// Called once when the debugger goes away (it aborts, closes the connection
// or breaks the protocol) after the game started under it; the engine ends
// the game there. Null removes it.
using ConnectionLostHandler = void (*)();
void SetConnectionLostHandler(ConnectionLostHandler handler);
ConnectionLostHandler GetConnectionLostHandler();

} // namespace Kelvash
