/*
 * Keeps the actors' links to the application in four file-local globals that the setters fill and
 * Localize and GetFrameRate read. All start empty, so lookups go to Zobrel::Localize with no
 * dictionary, and the rate is the timer's default target.
 */
#include "Common/Actors/ActorServices.h"

#include "Common/App/FrameTimer.h"
#include "Common/App/ScriptUtilities.h"

namespace Zobrel::ActorServices {

namespace {
    const Localization* g_dictionary = nullptr;
    bool g_hideLocalizedTexts = false;
    Localizer g_localizer = nullptr;
    FrameRateSource g_frameRateSource = nullptr;
} // namespace

void SetLocalizer(Localizer localizer) { g_localizer = localizer; }

void SetDictionary(const Localization* dictionary) { g_dictionary = dictionary; }

void SetHideLocalizedTexts(bool hide) { g_hideLocalizedTexts = hide; }

std::string Localize(const std::string& key)
{
    // The localizer answers only while no dictionary is set: a non-null SetDictionary overrides
    // it, and setting null hands lookups back.
    if (!g_dictionary && g_localizer)
        return g_localizer(key);
    return Zobrel::Localize(g_dictionary, g_hideLocalizedTexts, key);
}

void SetFrameRateSource(FrameRateSource source) { g_frameRateSource = source; }

int GetFrameRate() { return g_frameRateSource ? g_frameRateSource() : FrameTimer::DEFAULT_TARGET_RATE; }

} // namespace Zobrel::ActorServices
