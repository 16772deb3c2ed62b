/*
 * Drives RemoteEngine's client side against a FakeDebugger on loopback and checks: connection
 * progress texts, the handshake, framing and numbering of messages, close-on-exec, the bounded
 * write queue, reply routing and abort delivery. Delivered hooks the engine's command callback,
 * keeps a copy of each command under a mutex and wakes waiters. ConnectedEngine builds the fake,
 * the engine and a Delivered in that member order and blocks until the engine reports a
 * connection. Tests wait either through Delivered::WaitFor or by polling with WaitUntil.
 */
#include "ScriptDebugger/Common/Detail/RemoteEngine.h"
#include "ScriptDebugger/Common/CommandBody.h"
#include "ScriptDebugger/Common/Detail/Connection.h"
#include "ScriptDebugger/Common/Detail/Responses.h"
#include "tests/ScriptDebugger/FakeDebugger.h"
#include "tests/ScriptDebugger/LiveHeap.h"
#include "tests/support/NetworkNamespace.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace {

using namespace Kelvash;
using namespace Kelvash::Detail;
using namespace Kelvash::Testing;

// Collects what the engine delivers, from its network thread.
class Delivered {
public:
    explicit Delivered(RemoteEngine& engine)
        : engine_(engine)
    {
        // The lambda captures this, so the callback must be cleared before this object goes away;
        // the destructor does that. The command arrives by reference and is copied into the list.
        engine.SetCommandCallback([this](Command& command) {
            std::lock_guard lock(mutex_);
            commands_.push_back(command);
            // Wakes every WaitFor so each can recheck its own count.
            changed_.notify_all();
        });
    }

    // Clearing the callback stops the engine's thread from calling into a destroyed Delivered.
    // Inside ConnectedEngine this runs before the engine itself is destroyed.
    ~Delivered() { engine_.SetCommandCallback({}); }

    // Waits until `count` commands of `type` have arrived.
    bool WaitFor(std::int32_t type, std::size_t count = 1, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock lock(mutex_);
        // The predicate is evaluated under the lock. The call returns false only if the count is
        // still short when the timeout expires.
        return changed_.wait_for(lock, timeout, [&] { return CountLocked(type) >= count; });
    }

    std::size_t Count(std::int32_t type)
    {
        std::lock_guard lock(mutex_);
        return CountLocked(type);
    }

    // Returns a copy so callers can iterate without holding the lock while the network thread
    // keeps appending.
    std::vector<Command> All()
    {
        std::lock_guard lock(mutex_);
        return commands_;
    }

    std::vector<std::string> ProgressTexts()
    {
        std::vector<std::string> texts;
        for (const Command& command : All()) {
            LogRecord record;
            // Only CMD_LOG commands whose body decodes as a progress record count. Undecodable
            // bodies are skipped silently.
            if (command.Type() == CMD_LOG && DecodeLog(command.Body(), record) && record.kind == LOG_PROGRESS)
                texts.push_back(record.text);
        }
        return texts;
    }

private:
    // Caller must hold mutex_. Each match adds the bool as 1.
    std::size_t CountLocked(std::int32_t type)
    {
        std::size_t count = 0;
        for (const Command& command : commands_)
            count += command.Type() == type;
        return count;
    }

    RemoteEngine& engine_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Command> commands_;
};

// Polls every 5 ms. The condition is checked at least once, so a condition that already holds
// returns true even with a zero timeout.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Member order matters. The fake must exist before its port is used, and Delivered must be built
// after the engine it hooks. Destruction runs in reverse, so Delivered unhooks before the engine
// dies.
struct ConnectedEngine {
    FakeDebugger fake;
    // true selects the side that numbers its own messages 1, 3, 5, as
    // RemoteEngine.NumbersMessagesFromOneByTwos shows.
    RemoteEngine engine { true };
    Delivered delivered { engine };

    ConnectedEngine()
    {
        EXPECT_EQ(engine.StartClient("127.0.0.1", fake.Port()), 0);
        EXPECT_TRUE(fake.WaitConnected());
        EXPECT_TRUE(WaitUntil([&] { return engine.IsConnected(); }));
    }
};

TEST(Connector, ReportsEachStepWithItsText)
{
    ConnectedEngine connected;
    const std::string service = std::to_string(connected.fake.Port());
    EXPECT_EQ(connected.delivered.ProgressTexts(),
        (std::vector<std::string> { "Trying to resolve the address (127.0.0.1:" + service + ") ...",
            "Succeeded in resolving.", "Trying to connect with the server...", "Succeeded in connecting.",
            "Confirming whether the connection is correct...", "Succeeded in confirming." }));
    // A successful connection delivers exactly one CMD_NONE locally.
    EXPECT_EQ(connected.delivered.Count(CMD_NONE), 1u);
    // The client's handshake is a 12-byte header with every byte zero.
    EXPECT_EQ(connected.fake.ClientHandshake(), std::string(12, '\0'));
}

TEST(Connector, RefusedConnectionClosesTheAttempt)
{
    RefusingPort refusing;
    RemoteEngine engine(true);
    Delivered delivered(engine);
    ASSERT_EQ(engine.StartClient("127.0.0.1", refusing.Port()), 0);
    ASSERT_TRUE(WaitUntil([&] { return engine.IsClosed(); }));
    const std::vector<std::string> texts = delivered.ProgressTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Failed to connect.");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Trying to connect to the other address..."), 0);
    EXPECT_FALSE(engine.IsConnected());
}

TEST(Connector, HandshakeWithNonzeroTypeFails)
{
    // The fake answers with a first 4-byte field of 1, a nonzero type, and the engine must give up
    // with "Failed to confirm."
    FakeDebugger fake({ 0, 0, 0, 1 });
    RemoteEngine engine(true);
    Delivered delivered(engine);
    ASSERT_EQ(engine.StartClient("127.0.0.1", fake.Port()), 0);
    ASSERT_TRUE(WaitUntil([&] { return engine.IsClosed(); }));
    EXPECT_EQ(delivered.ProgressTexts().back(), "Failed to confirm.");
    EXPECT_FALSE(engine.IsConnected());
}

TEST(Connector, HandshakeLooksOnlyAtTheType)
{
    // The second and third fields are nonzero here (7 and 9), yet the connection succeeds, so only
    // the first field is checked.
    FakeDebugger fake({ 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 9 });
    RemoteEngine engine(true);
    ASSERT_EQ(engine.StartClient("127.0.0.1", fake.Port()), 0);
    EXPECT_TRUE(WaitUntil([&] { return engine.IsConnected(); }));
}

TEST(ConnectorDeathTest, AConnectionThatMeetsItselfIsRefused)
{
    // The test needs a network namespace in which only the given local port is usable. Without
    // root it is skipped.
    if (!VandrilTest::CanMakeNetworkNamespace())
        GTEST_SKIP() << "a network namespace of its own needs root";
    constexpr std::uint16_t port = 51482;
    // The block runs in a child process. It exits with 2 if isolation fails, 1 if the engine did
    // not close or still reports a connection, and 0 otherwise. The expected stderr text names the
    // debugger address as the game's own socket.
    EXPECT_EXIT(
        {
            if (!VandrilTest::IsolateWithOnlyLocalPort(port))
                ::_exit(2);
            RemoteEngine engine(true);
            engine.StartClient("127.0.0.1", port);
            const bool closed = WaitUntil([&] { return engine.IsClosed(); }, 20s);
            ::_exit(closed && !engine.IsConnected() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "The debugger at 127.0.0.1:51482 is the game's own socket");
}

TEST(Connection, DeliversMessagesInOrderWithAndWithoutBodies)
{
    ConnectedEngine connected;
    // The fake plays the other side, so its ids are even.
    connected.fake.Send(CMD_START, 2);
    connected.fake.Send(CMD_ADD_BREAKPOINT, 4, Wire().Str("@t.lua").Int(9));
    connected.fake.Send(CMD_CONTINUE, 6);
    ASSERT_TRUE(connected.delivered.WaitFor(CMD_CONTINUE));
    std::vector<std::int32_t> types;
    for (const Command& command : connected.delivered.All()) {
        // CMD_LOG progress records and the connection's CMD_NONE are local deliveries, not
        // messages from the fake, so they are filtered out before the order is compared.
        if (command.Type() != CMD_LOG && command.Type() != CMD_NONE)
            types.push_back(command.Type());
    }
    EXPECT_EQ(types, (std::vector<std::int32_t> { CMD_START, CMD_ADD_BREAKPOINT, CMD_CONTINUE }));
    Breakpoint breakpoint;
    for (const Command& command : connected.delivered.All()) {
        if (command.Type() == CMD_ADD_BREAKPOINT) {
            EXPECT_TRUE(DecodeBreakpoint(command.Body(), breakpoint));
        }
    }
    EXPECT_EQ(breakpoint, (Breakpoint { "@t.lua", 9 }));
}

TEST(Connection, WritesWholeMessagesInOrderWithOddIds)
{
    ConnectedEngine connected;
    // With the fake not reading, the 1 MiB notice fills the socket buffers, and the next two
    // messages must queue behind it rather than interleave.
    connected.fake.PauseReading(true);
    const std::string big(1 << 20, 'x');
    connected.engine.SendTextNotice(big);
    connected.engine.SendPaused(true);
    connected.engine.SendStart();
    std::this_thread::sleep_for(100ms);
    connected.fake.PauseReading(false);

    // Local deliveries took ids too: the connection's CMD_NONE and the texts.
    std::vector<Frame> frames;
    while (auto frame = connected.fake.Next(2s)) {
        if (frame->type != CMD_LOG)
            frames.push_back(*frame);
        if (frames.size() == 3)
            break;
    }
    // On failure, prints the first frame's type, or -1 when none arrived.
    ASSERT_EQ(frames.size(), 3u) << (frames.empty() ? -1 : frames[0].type);
    EXPECT_EQ(frames[0].type, CMD_TEXT_NOTICE);
    EXPECT_EQ(frames[0].body, Wire().Str(big).Bytes());
    EXPECT_EQ(frames[1].type, CMD_PAUSED);
    EXPECT_EQ(frames[1].body, Wire().Bool(true).Bytes());
    EXPECT_EQ(frames[2].type, CMD_START);
    EXPECT_TRUE(frames[2].body.empty());
    // Every kept frame has an odd id, and each is exactly 2 above the previous one. No numbered
    // message went out between them.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].id % 2, 1);
        if (i > 0) {
            EXPECT_EQ(frames[i].id, frames[i - 1].id + 2);
        }
    }
}

// Children the game starts (through popen) must not inherit the socket.
TEST(Connection, SocketIsClosedOnExec)
{
    ConnectedEngine connected;
    int sockets = 0;
    // Each entry name in /proc/self/fd is a descriptor number. getpeername fails on non-sockets,
    // including the directory's own descriptor, so those are skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in peer {};
        socklen_t length = sizeof peer;
        // Only the engine's socket has the fake's port as its peer. The fake's accepted socket
        // sees the engine's ephemeral port instead, so exactly one match is expected.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET
            || ntohs(peer.sin_port) != connected.fake.Port())
            continue;
        ++sockets;
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    }
    EXPECT_EQ(sockets, 1);
}

// A debugger that stops reading costs the program at most the bound of the
// write queue: output past it is dropped and counted, replies never are, and
// once the reader catches up it gets the count and everything after the gap.
TEST(Connection, StalledReaderLeavesTheWriteQueueBounded)
{
    constexpr int Records = 200;
    ConnectedEngine connected;
    connected.fake.PauseReading(true);
    // LiveHeapBytes is sampled after every send. Queuing all 200 one-MiB records would grow the
    // heap by about 200 MiB, while the bound allows MaxQueuedBytes plus 24 MiB.
    const std::size_t before = LiveHeapBytes();
    std::size_t peak = before;
    LogRecord output;
    output.text = std::string(1 << 20, 'x');
    for (int i = 0; i < Records; ++i) {
        connected.engine.SendLog(output);
        peak = std::max(peak, LiveHeapBytes());
    }
    // The reply carries the request's id, 40, and must survive the stall even though log records
    // were dropped.
    connected.engine.ReplyVar(Command(CommandHeader { CMD_EVAL, 40, 0 }, {}), LuaVar());
    EXPECT_LT(peak - before, MaxQueuedBytes + (24u << 20));

    connected.fake.PauseReading(false);
    int delivered = 0;
    std::optional<Frame> frame;
    // Counts log frames until the first other frame or a 10 s timeout. That other frame must be
    // the reply.
    while ((frame = connected.fake.Next(10s)) && frame->type == CMD_LOG)
        ++delivered;
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, REPLY_VAR);
    EXPECT_EQ(frame->id, 40);
    // At least 32 records must have been queued before dropping began, and fewer than all 200.
    EXPECT_GE(delivered, 32);
    EXPECT_LT(delivered, Records);

    LogRecord last;
    last.text = "after the gap";
    // This next record first releases the drop notice. For example, with 40 delivered, the notice
    // reads "160 output records were dropped while the debugger was not reading."
    connected.engine.SendLog(last);
    auto notice = connected.fake.NextOfType(CMD_LOG);
    ASSERT_TRUE(notice);
    WireReader reader(notice->body);
    // Skips the leading integer of the log body so the text can be read.
    reader.Int();
    EXPECT_EQ(reader.Str(),
        std::to_string(Records - delivered)
            + " output records were dropped while the debugger was not reading.\n");
    auto after = connected.fake.NextOfType(CMD_LOG);
    ASSERT_TRUE(after);
    WireReader afterReader(after->body);
    afterReader.Int();
    EXPECT_EQ(afterReader.Str(), "after the gap");
}

TEST(RemoteEngine, NumbersMessagesFromOneByTwos)
{
    RemoteEngine program(true);
    EXPECT_EQ(program.MakeHeader(CMD_LOG, 0, 0).id, 1);
    EXPECT_EQ(program.MakeHeader(CMD_LOG, 0, 0).id, 3);
    // A reply takes the id given as the third argument (9) and consumes no number, so the next own
    // message gets 5.
    EXPECT_EQ(program.MakeHeader(REPLY_VAR, 0, 9).id, 9);
    EXPECT_EQ(program.MakeHeader(CMD_LOG, 0, 0).id, 5);
    RemoteEngine peer(false);
    // The other side starts at 2.
    EXPECT_EQ(peer.MakeHeader(CMD_LOG, 0, 0).id, 2);
}

TEST(RemoteEngine, RepliesReachTheirResponseWhateverTheirType)
{
    ConnectedEngine connected;
    std::int32_t pendingAcks = 0;
    // The waiter raises pendingAcks to 1 when the stop is sent.
    connected.engine.SendStopped("@t.lua", 10, 1, false, new UpdateResponseWaiter(&pendingAcks));
    EXPECT_EQ(pendingAcks, 1);
    auto stopped = connected.fake.NextOfType(CMD_STOPPED);
    ASSERT_TRUE(stopped);
    // The reply type differs from what a stop might suggest. Matching is by id alone.
    connected.fake.Send(REPLY_VAR_LIST, stopped->id, "arbitrary");
    ASSERT_TRUE(WaitUntil([&] {
        // Commands are copied by value, and HandleResponse runs on the copy. That call brings
        // pendingAcks back to 0.
        for (Command command : connected.delivered.All()) {
            if (command.Id() == stopped->id && command.HasResponse()) {
                command.HandleResponse();
                return true;
            }
        }
        return false;
    }));
    EXPECT_EQ(pendingAcks, 0);
}

TEST(RemoteEngine, PeerCloseDeliversOneAbort)
{
    ConnectedEngine connected;
    connected.fake.Close();
    ASSERT_TRUE(connected.delivered.WaitFor(CMD_ABORT));
    EXPECT_FALSE(connected.engine.IsConnected());
    // Sending after the close must not produce a second abort. The 50 ms sleep gives the network
    // thread time to deliver one if it would.
    connected.engine.SendPaused(true);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(connected.delivered.Count(CMD_ABORT), 1u);
}

TEST(RemoteEngine, OversizedBodyEndsTheConnection)
{
    // Both a size just over MaxBodyBytes and a negative size must end the connection. Each size
    // gets a fresh engine.
    const std::int32_t sizes[] = { MaxBodyBytes + 1, -1 };
    for (std::int32_t size : sizes) {
        ConnectedEngine connected;
        connected.fake.SendRaw(Wire().Int(CMD_LOG).Int(2).Int(size));
        EXPECT_TRUE(connected.delivered.WaitFor(CMD_ABORT)) << size;
        EXPECT_FALSE(connected.engine.IsConnected());
    }
}

TEST(RemoteEngine, RefusesASecondConnection)
{
    ConnectedEngine connected;
    auto second = std::make_shared<Connection>(connected.engine, connected.engine.IoService());
    // OnConnected refuses a second connection while one is active, and the first stays connected.
    EXPECT_FALSE(connected.engine.OnConnected(second));
    EXPECT_TRUE(connected.engine.IsConnected());
    // StartClient while connected still returns 0 but reports no new connection; the CMD_NONE
    // count stays 1.
    EXPECT_EQ(connected.engine.StartClient("127.0.0.1", connected.fake.Port()), 0);
    EXPECT_EQ(connected.delivered.Count(CMD_NONE), 1u);
}

TEST(RemoteEngine, DestroyingAConnectedEngineDeliversAbort)
{
    FakeDebugger fake;
    auto engine = std::make_unique<RemoteEngine>(true);
    // Atomic because the callback runs on the network thread while the test reads the count.
    std::atomic<int> aborts { 0 };
    engine->SetCommandCallback([&](Command& command) { aborts += command.Type() == CMD_ABORT; });
    engine->StartClient("127.0.0.1", fake.Port());
    ASSERT_TRUE(WaitUntil([&] { return engine->IsConnected(); }));
    // The abort must be delivered before reset returns, since the count is read right after.
    engine.reset();
    EXPECT_EQ(aborts.load(), 1);
}

TEST(RemoteEngine, SendingWhileDisconnectedDoesNothing)
{
    RemoteEngine engine(true);
    std::int32_t pendingAcks = 0;
    engine.SendStopped("@t.lua", 1, 1, false, new UpdateResponseWaiter(&pendingAcks));
    engine.SendPaused(true);
    // Neither send consumed an id while disconnected, so numbering still starts at 1.
    EXPECT_EQ(engine.MakeHeader(CMD_LOG, 0, 0).id, 1);
}

} // namespace
