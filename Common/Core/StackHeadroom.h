#pragma once

#include <cstdint>
#include <string>

namespace Zobrel {

// Every recursion of the engine has a bound of its own (the tree depth, the
// archive nesting, Lua's count of nested calls), but a script called back
// from inside one walk may start another, and a skin may hold a control
// whose skin is made inside its own copy: the bounds multiply. So the entries
// of such recursions (script callbacks, archive levels, tree walks, skin
// copies) ask whether the stack still has room, one compare, and end the
// work with an error while enough is left to report it.
class StackHeadroom {
public:
    // "Stack overflow while <doing>[ '<subject>']": the running script's
    // error when a script runs (the raiser below), the engine's fatal error
    // when none does. A thread whose stack was never measured is never
    // refused.
    static void Check(const char* doing, const char* subject = nullptr)
    {
        if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < lowWater)
            Exhausted(doing, subject);
    }
    // The same, refused `reserve` bytes earlier: for a recursion whose every
    // level runs others that check too (a skin copy walks and updates its
    // actors), so that the error names the recursion that went deep rather
    // than whichever step of it was running.
    static void CheckWithReserve(std::uintptr_t reserve, const char* doing, const char* subject = nullptr)
    {
        if (lowWater != 0 && reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < lowWater + reserve)
            Exhausted(doing, subject);
    }

    // Measures the calling thread's stack and keeps a margin of it free: for
    // the error's own handling (a script's error handler, the fatal report)
    // and for the frames of the largest step between two checks. The main
    // thread is measured before the program starts.
    static void MeasureThisThread();
    // The stack the checks leave free on this thread; zero when unmeasured.
    static std::uintptr_t GetLowWater() { return lowWater; }

    // Raises `text` as the error of the script that runs now and does not
    // return, or returns when no script runs.
    using ScriptErrorRaiser = void (*)(const std::string& text);
    static void SetScriptErrorRaiser(ScriptErrorRaiser raiser);

private:
    [[noreturn, gnu::noinline, gnu::cold]] static void Exhausted(const char* doing, const char* subject);

    static inline thread_local std::uintptr_t lowWater = 0;
};

} // namespace Zobrel
