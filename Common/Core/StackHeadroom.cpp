#include "Common/Core/StackHeadroom.h"

#include "Common/Core/Fatal.h"

#include <algorithm>
#include <pthread.h>
#include <sys/resource.h>

namespace Zobrel {

namespace {

    StackHeadroom::ScriptErrorRaiser Raiser = nullptr;

    // An unlimited stack is taken as the usual 8 MiB: the kernel grows it
    // only until it meets another mapping, which nothing here can predict.
    constexpr std::size_t UNLIMITED_STACK_TAKEN_AS = 8u << 20;
    // An eighth of the stack, at least this much: the sanitized build's
    // frames are several times larger, and a tree walk of the full depth
    // runs between two checks of a script callback.
    constexpr std::size_t MIN_MARGIN = 256u << 10;

    std::size_t UsableStackSize(std::size_t reported)
    {
        rlimit limit {};
        if (getrlimit(RLIMIT_STACK, &limit) == 0) {
            const std::size_t allowed
                = limit.rlim_cur == RLIM_INFINITY ? UNLIMITED_STACK_TAKEN_AS : std::size_t(limit.rlim_cur);
            return std::min(reported, allowed);
        }
        return std::min(reported, UNLIMITED_STACK_TAKEN_AS);
    }

    const bool MainThreadMeasured = (StackHeadroom::MeasureThisThread(), true);

} // namespace

void StackHeadroom::MeasureThisThread()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void* lowest = nullptr;
    std::size_t reported = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &reported) == 0;
    pthread_attr_destroy(&attributes);
    if (!known || reported == 0)
        return;
    const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(lowest) + reported;
    const std::size_t size = UsableStackSize(reported);
    const std::size_t margin = std::max(size / 8, MIN_MARGIN);
    if (size <= margin)
        return;
    lowWater = top - size + margin;
}

void StackHeadroom::SetScriptErrorRaiser(ScriptErrorRaiser raiser) { Raiser = raiser; }

void StackHeadroom::Exhausted(const char* doing, const char* subject)
{
    std::string text = std::string("Stack overflow while ") + doing;
    if (subject)
        text += std::string(" '") + subject + "'";
    text += ": the engine's calls nest too deeply";
    if (Raiser)
        Raiser(text);
    PanicErrorString(__FILE__, __LINE__, text);
}

} // namespace Zobrel
