#pragma once

#include "ScriptDebugger/Common/Command.h"
#include "ScriptDebugger/Common/LuaVar.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvash::Detail {

class ReplyListener;

// The acknowledgement of a stop notice: counts as pending from construction
// until the debugger's reply has been handled. The reply's body is not read.
class UpdateResponseWaiter : public Command::Response {
public:
    explicit UpdateResponseWaiter(std::int32_t* pendingAcks);
    std::int32_t Handle(const Command& reply) override;

private:
    std::int32_t* m_pendingAcks;
};

// Decodes the reply as T and passes it to the owned listener. An unreadable
// body reaches the listener as the empty value and is reported as an
// assertion.
template <typename T>
class DecodingResponse : public Command::Response {
public:
    explicit DecodingResponse(ReplyListener* listener);
    ~DecodingResponse() override;
    std::int32_t Handle(const Command& reply) override;

private:
    std::unique_ptr<ReplyListener> m_listener;
};

class LuaVarResponseHandler : public DecodingResponse<LuaVar> {
    using DecodingResponse::DecodingResponse;
};

class LuaVarListResponseHandler : public DecodingResponse<std::vector<LuaVar>> {
    using DecodingResponse::DecodingResponse;
};

class BacktraceListHandler : public DecodingResponse<std::vector<BacktraceEntry>> {
    using DecodingResponse::DecodingResponse;
};

} // namespace Kelvash::Detail
