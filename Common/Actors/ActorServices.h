#pragma once

#include <string>

namespace Zobrel {

class Localization;

// What the actors need of the application that runs them: the dictionary of
// translated texts and whether translated texts are hidden. The application
// installs them at start-up; until then texts show their keys.
namespace ActorServices {

    // The running program answers through its application, whose dictionary
    // and flag scripts change at any time; a dictionary set here wins.
    using Localizer = std::string (*)(const std::string& key);
    void SetLocalizer(Localizer localizer);
    void SetDictionary(const Localization* dictionary);
    void SetHideLocalizedTexts(bool hide);
    // The dictionary's text for a key, as every localized text shows it.
    std::string Localize(const std::string& key);

    // The running program answers with its frame timer's count of frames
    // in the last whole second. Without a source (no application) the rate
    // counts as full, so nothing that slows down for low rates does.
    using FrameRateSource = int (*)();
    void SetFrameRateSource(FrameRateSource source);
    int GetFrameRate();

} // namespace ActorServices

} // namespace Zobrel
