#pragma once

#include <string>

namespace VandrilFuzz {

// The platform's application, started as the program starts it but with no
// window: a render window of fixed size that shows nothing, the sound, input
// and texture services it uses, and a profile kept in memory. Scripts then
// reach the root scene, the skin scene, the listener and the saved data.
// Needs the recording engine (StartRecordingEngine) first.
void StartApplication();

// Deletes the application (its root and skin scenes with it). Does nothing
// when none is started.
void StopApplication();

// One frame of the application: its update, then its drawing.
void RunApplicationFrame();

// The saved profile starts empty; `text` given, it holds that text as if a
// game had saved it.
void ResetSavedData(const std::string& text = std::string());

} // namespace VandrilFuzz
