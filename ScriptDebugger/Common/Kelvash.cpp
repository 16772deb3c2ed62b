/*
 * Free functions through which the engine reaches the debugger client. Those that need the context
 * look it up with GetContext and, when there is none, fall back to plain Lua or return a failure.
 * The server address and the connection-lost handler live in file-scope variables that their
 * setters and getters share, so they are kept across attach and detach.
 */
#include "ScriptDebugger/Common/Kelvash.h"

#include "ScriptDebugger/Common/Detail/Client/Context.h"

#include <lua.hpp>

#include <memory>
#include <string>

namespace Kelvash {

namespace {

std::string serverHost = "127.0.0.1";
std::uint16_t serverPort = 51482;
ConnectionLostHandler connectionLostHandler = nullptr;

} // namespace

std::int32_t Attach(lua_State* L)
{
    // The new context is not stored in this function; Detach finds it again through GetContext and
    // deletes it.
    auto* context = new Detail::Context();
    context->Init(L);
    return 0;
}

bool Detach(lua_State* L)
{
    Detail::Context* context = GetContext();
    // A context that belongs to another state is left alone, and false means nothing was
    // destroyed.
    if (!context || context->GetMainState() != L)
        return false;
    delete context;
    return true;
}

bool IsConnected(lua_State*)
{
    Detail::Context* context = GetContext();
    return context && context->IsConnected();
}

std::int32_t PCall(lua_State* L, int nargs, int nresults, int errfunc)
{
    // Without a context the call is a plain lua_pcall, so scripts run the same way with no
    // debugger attached.
    if (Detail::Context* context = GetContext())
        return context->PCall(L, nargs, nresults, errfunc);
    return lua_pcall(L, nargs, nresults, errfunc);
}

std::int32_t Print(lua_State*, const char* text)
{
    Detail::Context* context = GetContext();
    if (!context)
        return -1;
    context->Output(LOG_OUTPUT, text, "", 0);
    return 0;
}

std::int32_t Output(void*, const char* text)
{
    Detail::Context* context = GetContext();
    if (!context)
        return -1;
    context->ReportError(text);
    return 0;
}

void OutputTopOfStack(lua_State* L)
{
    if (Detail::Context* context = GetContext())
        context->ReportError(lua_tostring(L, -1));
}

void GetServerAddress(const char** host, std::uint16_t* port)
{
    // The pointer points into serverHost and stays valid only until SetServerAddress assigns a new
    // host.
    if (host)
        *host = serverHost.c_str();
    if (port)
        *port = serverPort;
}

void SetServerAddress(const char* host, std::uint16_t port)
{
    if (host)
        serverHost = host;
    // A null host or a port of 0 keeps the current value, so each one can be changed on its own.
    if (port != 0)
        serverPort = port;
}

void SetConnectionLostHandler(ConnectionLostHandler handler) { connectionLostHandler = handler; }

ConnectionLostHandler GetConnectionLostHandler() { return connectionLostHandler; }

} // namespace Kelvash
