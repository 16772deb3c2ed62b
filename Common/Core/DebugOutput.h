#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace Zobrel {

// Writes diagnostic text, unchanged (no line break is added), to the debug
// output. By default that output is the debugger's: stderr while a tracer is
// attached, nothing otherwise. VANDRIL_DEBUG_OUTPUT=stderr (or a file path)
// sends it there always.
void DebugPrint(const char* text);
void DebugPrintString(const std::string& text);

// True while a tracer (debugger) is attached to the process.
bool IsDebuggerPresent();

// Receives every debug print in place of the default output; an empty sink
// restores the default. Returns the sink that was installed before. Prints are
// serialised, so a sink never runs on two threads at once.
using DebugSink = std::function<void(std::string_view)>;
DebugSink SetDebugSink(DebugSink sink);

// True when debug prints currently end up on stderr.
bool DebugOutputGoesToStderr();

// Collects the debug output for as long as it lives; tests read it back.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::string Text() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::string text_;
    DebugSink previous_;
};

} // namespace Zobrel
