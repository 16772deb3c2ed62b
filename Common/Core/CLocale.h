#pragma once

#include <locale.h>

namespace Zobrel::Detail {

// The "C" locale, for formatting and parsing numbers alike whatever locale
// the window system set for the process.
locale_t CLocale();

// Switches the calling thread to the "C" locale for its lifetime.
class ScopedCLocale {
public:
    ScopedCLocale()
        : previous_(uselocale(CLocale()))
    {
    }
    ~ScopedCLocale() { uselocale(previous_); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous_;
};

} // namespace Zobrel::Detail
