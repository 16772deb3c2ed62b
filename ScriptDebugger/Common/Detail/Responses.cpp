/*
 * Turns reply messages into calls on the requester's objects. UpdateResponseWaiter keeps a
 * caller's counter of unanswered acknowledgements: it adds one when built and removes one when its
 * reply arrives. DecodingResponse decodes the reply body into a list of variables, a single
 * variable or a backtrace, and passes the result to a ReplyListener.
 */
#include "ScriptDebugger/Common/Detail/Responses.h"

#include "ScriptDebugger/Common/CommandBody.h"
#include "ScriptDebugger/Common/Detail/RemoteEngine.h"
#include "ScriptDebugger/Common/KelvashAssert.h"

namespace Kelvash::Detail {

namespace {

bool DecodeReply(const std::string& body, LuaVar& value) { return DecodeLuaVar(body, value); }
bool DecodeReply(const std::string& body, std::vector<LuaVar>& values) { return DecodeLuaVarList(body, values); }
bool DecodeReply(const std::string& body, std::vector<BacktraceEntry>& values) { return DecodeBacktrace(body, values); }

} // namespace

UpdateResponseWaiter::UpdateResponseWaiter(std::int32_t* pendingAcks)
    : m_pendingAcks(pendingAcks)
{
    // Counted when built, so the caller's counter includes the request from the moment it exists.
    ++*m_pendingAcks;
}

std::int32_t UpdateResponseWaiter::Handle(const Command&)
{
    --*m_pendingAcks;
    return 0;
}

template <typename T>
DecodingResponse<T>::DecodingResponse(ReplyListener* listener)
    : m_listener(listener)
{
}

template <typename T>
DecodingResponse<T>::~DecodingResponse() = default;

template <typename T>
std::int32_t DecodingResponse<T>::Handle(const Command& reply)
{
    T value {};
    const bool readable = DecodeReply(reply.Body(), value);
    KELVASH_ASSERT(readable && "Unreadable reply body");
    // An unreadable body asserts, then reaches the listener as an empty value rather than a partly
    // decoded one.
    if (!readable)
        value = T {};
    // With no listener, the reply is decoded and then dropped, and the result is 0.
    return m_listener ? m_listener->Receive(reply, value) : 0;
}

// Explicit instantiations for the three reply kinds, since the template's definitions live only in
// this file.
template class DecodingResponse<LuaVar>;
template class DecodingResponse<std::vector<LuaVar>>;
template class DecodingResponse<std::vector<BacktraceEntry>>;

} // namespace Kelvash::Detail
