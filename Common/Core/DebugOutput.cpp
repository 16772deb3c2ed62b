/*
 * Serialises all debug printing on one spin lock. Each text goes to the installed sink or, when
 * none is set, to the output chosen by VANDRIL_DEBUG_OUTPUT and by whether a tracer is attached.
 * SetDebugSink swaps sinks under the same lock, so a print never meets a half-replaced sink.
 * DebugCapture installs a sink that appends to its own buffer and puts back the previous sink when
 * destroyed, so overlapping captures must end in the reverse order of their creation.
 */
#include "Common/Core/DebugOutput.h"

#include "Common/Core/SpinLock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace Zobrel {

namespace {

    SpinLock::Byte DebugPrintLock { 0 };

    DebugSink& InstalledSink()
    {
        static DebugSink sink;
        return sink;
    }

    const char* RequestedOutput()
    {
        const char* target = std::getenv("VANDRIL_DEBUG_OUTPUT");
        // An empty variable counts as unset.
        return (target && *target) ? target : nullptr;
    }

    // The file named by VANDRIL_DEBUG_OUTPUT stays open for the life of the
    // process; it is reopened only when the variable names another file.
    void AppendToFile(const char* path, std::string_view text)
    {
        static std::string openPath;
        static FILE* file = nullptr;
        if (!file || openPath != path) {
            if (file)
                std::fclose(file);
            // A failed open leaves `file` null, so the next print tries to open the file again.
            file = std::fopen(path, "a");
            openPath = path;
        }
        if (!file)
            return;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fflush(file);
    }

    void WriteToDefaultOutput(std::string_view text)
    {
        const char* target = RequestedOutput();
        if (target && std::strcmp(target, "stderr") != 0) {
            AppendToFile(target, text);
            return;
        }
        // With the variable unset and no tracer attached, the text is dropped.
        if (target || IsDebuggerPresent()) {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fflush(stderr);
        }
    }

    void Print(std::string_view text)
    {
        SpinLockGuard guard(&DebugPrintLock);
        DebugSink& sink = InstalledSink();
        if (sink)
            sink(text);
        else
            WriteToDefaultOutput(text);
    }

} // namespace

bool IsDebuggerPresent()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The prefix is 10 characters, so atoi reads the tracer's pid, and 0 means none; an
        // unreadable status file gives false.
        if (line.rfind("TracerPid:", 0) == 0)
            return std::atoi(line.c_str() + 10) != 0;
    }
    return false;
}

void DebugPrint(const char* text)
{
    if (text)
        Print(text);
}

void DebugPrintString(const std::string& text)
{
    Print(text);
}

DebugSink SetDebugSink(DebugSink sink)
{
    SpinLockGuard guard(&DebugPrintLock);
    DebugSink previous = std::move(InstalledSink());
    InstalledSink() = std::move(sink);
    return previous;
}

bool DebugOutputGoesToStderr()
{
    {
        // The lock is released here, before the environment and the status file are read.
        SpinLockGuard guard(&DebugPrintLock);
        if (InstalledSink())
            return false;
    }
    const char* target = RequestedOutput();
    if (target)
        return std::strcmp(target, "stderr") == 0;
    return IsDebuggerPresent();
}

DebugCapture::DebugCapture()
{
    previous_ = SetDebugSink([this](std::string_view text) {
        // Text and Clear may run on other threads while prints arrive.
        std::lock_guard lock(mutex_);
        text_.append(text);
    });
}

DebugCapture::~DebugCapture()
{
    SetDebugSink(std::move(previous_));
}

std::string DebugCapture::Text() const
{
    std::lock_guard lock(mutex_);
    return text_;
}

void DebugCapture::Clear()
{
    std::lock_guard lock(mutex_);
    text_.clear();
}

} // namespace Zobrel
