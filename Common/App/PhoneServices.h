#pragma once

#include <map>
#include <string>

namespace Zobrel {

// The phone features that scripts written for several platforms call. On
// the desktop queries answer "not available", commands do nothing, and
// analytics events and alerts become lines of the debug output.
namespace iPhone {

    enum DeviceOrientation : int {
        doUnknown = 0,
        doPortrait = 1,
        doPortraitUpsideDown = 2,
        doLandscapeLeft = 3,
        doLandscapeRight = 4,
        doFaceUp = 5,
        doFaceDown = 6,
    };

    enum ViewportOrientation : int {
        voLandscapeLeft = 0,
        voLandscapeRight = 1,
        voPortrait = 2,
        voPortraitUpsideDown = 3,
    };

    int GetDeviceOrientation();
    void SetStatusBarOrientation(int orientation);
    // Stored only; voLandscapeRight until a script sets another.
    int GetViewportOrientation();
    void SetViewportOrientation(int orientation);
    bool IsPad();

    void StartFlurrySession(const std::string& key);
    void FlurryEventStart(const std::string& event);
    void FlurryEventEnd(const std::string& event);
    void LogFlurryEvent(const std::string& event);
    void LogFlurryEventInt(const std::string& event, const std::string& parameter, int value);
    void LogFlurryEventString(const std::string& event, const std::string& parameter, const std::string& value);

    void Vibrate();
    void SaveImage(const std::string& imageName);
    bool IsImageSaving();
    void ShowGenericAlert(const std::string& title, const std::string& message, const std::string& buttonText);
    void ShowActivityIndicator();
    void HideActivityIndicator();
    void ShowKeyboard(const std::string& text);
    std::string GetCurrentLanguage();
    std::string GetBundleVersion();
    std::string GetPlatformIdentifier();

} // namespace iPhone

namespace Android {

    int GetDeviceOrientation();
    void SetCustomBackButton(bool on);
    bool IsCustomBackButton();

} // namespace Android

// The analytics events with parameter sets, for engine code: string
// parameters first, then int parameters, each set in name order.
namespace Flurry {

    using StringParameters = std::map<std::string, std::string>;
    using IntParameters = std::map<std::string, int>;

    void EventStart(const std::string& event, const StringParameters& strings, const IntParameters& ints);
    void EventEnd(const std::string& event, const StringParameters& strings, const IntParameters& ints);
    void LogEvent(const std::string& event, const StringParameters& strings, const IntParameters& ints);

} // namespace Flurry

} // namespace Zobrel
