/*
 * Runs a Lua chunk on its own thread while the test thread plays the debugger through the fake
 * member. Start launches the script, waits for the connection and sends CMD_START. The stop and
 * request methods then exchange frames. Finish releases the script thread, which keeps its state
 * attached until then or for at most 10 seconds.
 */
#include "tests/ScriptDebugger/DebugSession.h"

#include "ScriptDebugger/Common/Kelvash.h"

#include <gtest/gtest.h>

namespace Kelvash::Testing {

DebugSession::DebugSession()
{
    SetServerAddress("127.0.0.1", fake.Port());
}

DebugSession::~DebugSession()
{
    // This path runs only for a script thread that no Finish has joined. The connection is shut
    // down before the thread is released and joined.
    if (script_.joinable()) {
        fake.Close();
        Finish();
    }
}

void DebugSession::Start(const std::string& code, const std::string& chunkName,
    const std::function<void()>& beforeStart, std::function<void(lua_State*)> afterRun)
{
    script_ = std::thread([this, code, chunkName, afterRun] {
        lua_State* L = luaL_newstate();
        Attach(L);
        // On a load error the Lua message is reported, nothing runs, and result_ keeps -99.
        if (luaL_loadbuffer(L, code.data(), code.size(), chunkName.c_str()) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            Detach(L);
            return;
        }
        result_ = PCall(L, 0, 0, 0);
        if (afterRun)
            afterRun(L);
        std::unique_lock lock(mutex_);
        // Waits for Finish, or gives up after 10 seconds and detaches anyway.
        released_.wait_for(lock, 10s, [this] { return release_; });
        Detach(L);
    });
    // On a timeout ASSERT_TRUE returns from Start, so beforeStart and CMD_START are both skipped.
    ASSERT_TRUE(fake.WaitConnected());
    if (beforeStart)
        beforeStart();
    Send(CMD_START);
}

int DebugSession::Finish()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that the script thread's wait predicate cannot miss it between
        // its check and its sleep.
        release_ = true;
    }
    released_.notify_all();
    script_.join();
    return result_;
}

Stop DebugSession::ExpectStop()
{
    Stop stop;
    // The CMD_PAUSED false of the stop before may come first.
    std::optional<Frame> paused;
    // Drops every paused frame whose body is not the encoding of true. NextOfType also drops
    // frames of other types on the way.
    do
        paused = fake.NextOfType(CMD_PAUSED);
    while (paused && paused->body != Wire().Bool(true).Bytes());
    EXPECT_TRUE(paused);
    if (!paused)
        return stop;
    auto notice = fake.NextOfType(CMD_STOPPED);
    EXPECT_TRUE(notice);
    if (!notice)
        return stop;
    WireReader reader(notice->body);
    stop.source = reader.Str();
    stop.line = reader.Int();
    stop.serial = reader.Int();
    stop.repeat = reader.Bool();
    stop.id = notice->id;
    return stop;
}

void DebugSession::Acknowledge(const Stop& stop)
{
    fake.Send(REPLY_EMPTY_A, stop.id);
}

Frame DebugSession::Ask(std::int32_t type, const std::string& body)
{
    // Ids start at 2 and step by 2, a counter shared with Send. Frames with other ids that arrive
    // before the reply are discarded.
    const std::int32_t id = nextId_;
    nextId_ += 2;
    fake.Send(type, id, body);
    for (;;) {
        auto frame = fake.Next();
        if (!frame) {
            ADD_FAILURE() << "no reply to request type " << type;
            return {};
        }
        if (frame->id == id)
            return *frame;
    }
}

void DebugSession::Send(std::int32_t type, const std::string& body)
{
    fake.Send(type, nextId_, body);
    nextId_ += 2;
}

WireVar ReadVar(WireReader& reader)
{
    WireVar var;
    var.thread = reader.Int();
    var.name = reader.Str();
    var.value = reader.Str();
    var.type = reader.Int();
    var.ref = reader.Int();
    var.hasFields = reader.Bool();
    return var;
}

std::vector<WireVar> ReadVarList(const std::string& body)
{
    WireReader reader(body);
    std::vector<WireVar> vars(static_cast<std::size_t>(reader.Int()));
    for (WireVar& var : vars)
        var = ReadVar(reader);
    EXPECT_TRUE(reader.AtEnd());
    return vars;
}

std::string WriteVar(const WireVar& var)
{
    return Wire().Int(var.thread).Str(var.name).Str(var.value).Int(var.type).Int(var.ref).Bool(var.hasFields);
}

} // namespace Kelvash::Testing
