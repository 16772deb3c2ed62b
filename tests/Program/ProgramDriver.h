#pragma once

#include "tests/support/TempDir.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace VandrilTest {

class XvfbServer;

using std::chrono::milliseconds;

// A run of the Vandril program in a folder of its own: the game's base folder
// (the working directory, holding "DisableLuaDebugger"), its own HOME and XDG
// folders, non-interactive, with its debug output and crash reports in files.
// The driver waits for printed lines and for the exit, with timeouts given
// as in the normal build (AllowedWait lengthens them in slower builds); a run
// still going when the driver goes is killed. A run that outlives a wait for
// its exit, or a failed test, has every thread's stack printed to stderr
// first (by gdb).
class ProgramDriver {
public:
    static constexpr milliseconds DEFAULT_TIMEOUT { 20'000 };

    explicit ProgramDriver(const XvfbServer& server);
    ~ProgramDriver();
    ProgramDriver(const ProgramDriver&) = delete;
    ProgramDriver& operator=(const ProgramDriver&) = delete;

    // The game's base folder holds "Main.lua" and the game's other files.
    void WriteGameFile(const std::string& relative, const std::string& bytes) const;
    std::string GamePath(const std::string& relative) const;
    std::string HomePath() const;

    // Runs the program as a player would, with its dialogs shown, instead of
    // non-interactive; for the runs that follow.
    void SetInteractive(bool interactive) { interactive_ = interactive; }
    // Limits the program's address space (RLIMIT_AS) in the runs that follow.
    void SetAddressSpaceLimit(std::uint64_t bytes);
    // Sets `resource` (RLIMIT_NOFILE, RLIMIT_FSIZE, ...) to `value`, soft and
    // hard, in the runs that follow, as ulimit does.
    void SetResourceLimit(int resource, std::uint64_t value) { resourceLimits_.emplace_back(resource, value); }
    // Sets an environment variable of the runs that follow, also one the
    // driver sets itself (DISPLAY, NO_AT_BRIDGE).
    void SetEnvironment(const std::string& name, const std::string& value)
    {
        environment_.emplace_back(name, value);
    }
    // Leaves an environment variable out of the runs that follow, also one
    // the driver sets itself.
    void UnsetEnvironment(const std::string& name) { unset_.push_back(name); }
    // Runs the program in a network namespace of its own whose one local
    // port for outgoing connections is `port` (see NetworkNamespace.h).
    void SetOnlyLocalPort(std::uint16_t port) { onlyLocalPort_ = port; }
    // Starts the runs that follow with `signals` ignored, as nohup does.
    void SetIgnoredSignals(std::vector<int> signals) { ignoredSignals_ = std::move(signals); }
    // Sends the debug output to stderr, as VANDRIL_DEBUG_OUTPUT=stderr does,
    // instead of to a file of its own; for the runs that follow.
    void SetDebugOutputToStderr(bool toStderr) { debugOutputToStderr_ = toStderr; }

    // Starts `program` (by default the built Vandril) with `arguments`.
    void Start(const std::vector<std::string>& arguments = {}, const std::string& program = DefaultProgram());
    // Waits until stdout, stderr or the debug output holds `text`.
    bool WaitForOutput(const std::string& text, milliseconds timeout = DEFAULT_TIMEOUT);
    // The exit status, or nothing when the program did not end in time (it
    // is then killed) or ended by a signal.
    std::optional<int> WaitForExit(milliseconds timeout = DEFAULT_TIMEOUT);
    // The signal that ended the last run, or nothing when it exited (or was
    // killed by the driver).
    std::optional<int> EndingSignal() const { return endingSignal_; }
    bool IsRunning();
    // Sends `signal` to the running program, as a host or the system would.
    void SendSignal(int signal) const;
    // Everything the last run printed so far, debug output last.
    std::string Output() const;

    // The program file built by this tree.
    static std::string DefaultProgram();

private:
    // True once the program has ended; its status is then kept.
    bool Reap();
    void Kill();

    const XvfbServer& server_;
    TempDir root_;
    pid_t pid_ = -1;
    std::optional<int> exitStatus_;
    std::optional<int> endingSignal_;
    bool interactive_ = false;
    bool debugOutputToStderr_ = false;
    std::vector<std::pair<int, std::uint64_t>> resourceLimits_;
    std::vector<std::pair<std::string, std::string>> environment_;
    std::vector<std::string> unset_;
    std::optional<std::uint16_t> onlyLocalPort_;
    std::vector<int> ignoredSignals_;
};

} // namespace VandrilTest
