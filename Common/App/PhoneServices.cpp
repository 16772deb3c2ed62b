/*
 * Answers the phone-service calls on the desktop. Queries return fixed values, commands do
 * nothing, and analytics events and alerts are written to the debug output. The iPhone event
 * helpers forward to the analytics namespace below with empty parameter sets, and each event
 * becomes one line through PrintEvent. The only state kept is the viewport orientation and the
 * back-button flag, each in a file-level variable that is read back unchanged.
 */
#include "Common/App/PhoneServices.h"

#include "Common/Core/DebugOutput.h"
#include "Common/Core/Strings.h"

namespace Zobrel {

namespace {

    int ViewportOrientationValue = iPhone::voLandscapeRight;
    bool CustomBackButton = false;

    // " (a: x; b: y; n: 1)", or "" for no parameter.
    std::string ParameterText(const Flurry::StringParameters& strings, const Flurry::IntParameters& ints)
    {
        // The first parameter opens the parenthesis, and each later one is joined with "; ".
        // Because std::map walks in name order, strings come out sorted, then ints sorted. The ")"
        // is added only when something was written.
        std::string text;
        for (const auto& [name, value] : strings)
            text += Sprintf(text.empty() ? " (%s: %s" : "; %s: %s", name.c_str(), value.c_str());
        for (const auto& [name, value] : ints)
            text += Sprintf(text.empty() ? " (%s: %d" : "; %s: %d", name.c_str(), value);
        return text.empty() ? text : text + ")";
    }

    void PrintEvent(const char* format, const std::string& event, const Flurry::StringParameters& strings,
        const Flurry::IntParameters& ints)
    {
        // format holds one %s for the event name. The name is an argument, not the format, so a %
        // inside it prints as is. Example: LogEvent("Win", {}, {{"level", 3}}) gives the line:
        // Flurry event "Win" (level: 3).
        DebugPrintString(Sprintf(format, event.c_str()) + ParameterText(strings, ints) + "\n");
    }

} // namespace

namespace iPhone {

    // The device orientation is always reported unknown.
    int GetDeviceOrientation() { return doUnknown; }
    void SetStatusBarOrientation(int) {}
    int GetViewportOrientation() { return ViewportOrientationValue; }
    // Any int is stored unchecked, and GetViewportOrientation returns it as set.
    void SetViewportOrientation(int orientation) { ViewportOrientationValue = orientation; }
    bool IsPad() { return false; }

    void StartFlurrySession(const std::string&) {}
    void FlurryEventStart(const std::string& event) { Flurry::EventStart(event, {}, {}); }
    void FlurryEventEnd(const std::string& event) { Flurry::EventEnd(event, {}, {}); }
    void LogFlurryEvent(const std::string& event) { Flurry::LogEvent(event, {}, {}); }

    void LogFlurryEventInt(const std::string& event, const std::string& parameter, int value)
    {
        Flurry::LogEvent(event, {}, { { parameter, value } });
    }

    void LogFlurryEventString(const std::string& event, const std::string& parameter, const std::string& value)
    {
        Flurry::LogEvent(event, { { parameter, value } }, {});
    }

    void Vibrate() {}
    void SaveImage(const std::string&) {}
    bool IsImageSaving() { return false; }

    // The button text is ignored; only the title and message are printed.
    void ShowGenericAlert(const std::string& title, const std::string& message, const std::string&)
    {
        DebugPrintString(Sprintf("Generic alert: %s, %s\n", title.c_str(), message.c_str()));
    }

    void ShowActivityIndicator() {}
    void HideActivityIndicator() {}
    void ShowKeyboard(const std::string&) {}
    std::string GetCurrentLanguage() { return "en"; }
    std::string GetBundleVersion() { return "1.0"; }
    std::string GetPlatformIdentifier() { return "i386"; }

} // namespace iPhone

namespace Android {

    // -1 here, where the iPhone query uses doUnknown (0).
    int GetDeviceOrientation() { return -1; }
    void SetCustomBackButton(bool on) { CustomBackButton = on; }
    bool IsCustomBackButton() { return CustomBackButton; }

} // namespace Android

namespace Flurry {

    void EventStart(const std::string& event, const StringParameters& strings, const IntParameters& ints)
    {
        PrintEvent("Flurry event \"%s\" begin", event, strings, ints);
    }

    void EventEnd(const std::string& event, const StringParameters& strings, const IntParameters& ints)
    {
        PrintEvent("Flurry event \"%s\" end", event, strings, ints);
    }

    void LogEvent(const std::string& event, const StringParameters& strings, const IntParameters& ints)
    {
        PrintEvent("Flurry event \"%s\"", event, strings, ints);
    }

} // namespace Flurry

} // namespace Zobrel
