#pragma once

#include "Common/Core/Aabb2.h"
#include "Common/Core/Vector2.h"

#include <functional>
#include <string>

namespace Zobrel {

class Actor;
class Graphic;
class Localization;
class Object;

// The engine's utility functions for scripts (the script package binds them
// under their own names) and the few that engine code calls itself.

// The scene files (Common/Scene/SceneFiles.h) and the archive-kind test
// (Common/Objects/ArchiveKind.h) belong to this set too.

// The bundle system has a file or a folder there.
bool DoesPathExist(const std::string& path);

// The object as a text archive with "\n" line ends.
std::string DumpObject(const Object* object);
// The object saved as the application's data in the profile store; the
// profile status (0 for success).
int SaveApplicationData(const Object* object);
// The object saved before, owned by the caller; null for a missing, damaged
// or unreadable profile.
Object* ReadApplicationData();

Vector2 CalcStringRenderSize(const std::string& fontName, const std::string& text, float scale);
// The dictionary's text for the key (the text without a leading "$"): "" for
// a found text while `hideLocalizedTexts` is set, the text unchanged when the
// dictionary has no text for it (or there is no dictionary yet).
std::string Localize(const Localization* dictionary, bool hideLocalizedTexts, const std::string& text);

// Written whole or not at all where the bundle for writing is a folder.
void SaveStringToFile(const std::string& path, const std::string& text);
std::string LoadFileToString(const std::string& path);

// The text's length (4 bytes, little-endian) and its zlib stream, in Base64
// lines of 72 characters ended by CR LF. Damaged input to the second is the
// fatal "Uncompress error!".
std::string ZipToBase64(const std::string& text);
std::string UnzipFromBase64(const std::string& text);

// Links ("http://", "https://", "macappstore://") open in the web browser;
// anything else runs as a command line, and the frames wait until it ends.
void ShellExecute(const std::string& target);
struct ShellLaunchers {
    std::function<void(const std::string& link)> openLink;
    std::function<void(const std::string& commandLine)> runCommand;
};
// Tests replace the browser and the command runner; empty members restore
// the system's.
void SetShellLaunchers(ShellLaunchers launchers);

void SetupScreenSaver(const std::string& screenSaverFile);
// UTF-8; "" when the system names no such folder.
std::string GetDesktopDirectory();
std::string GetDocumentsDirectory();
// "" when the result would be longer than 127 bytes.
std::string GetCurrentDateTime(const std::string& format);
void GetCurrentHourMinSec(int& hour, int& minute, int& second);
// No folder dialog on this platform: always "".
std::string ChooseDirectory(const std::string& title, const std::string& start);

// The box of the actor and its descendants in the actor's own frame: the
// rectangles of presented graphics (with `contentOnly`, of images, texts,
// movies, distortion meshes and nine-grids only) and, without it, the origins
// of presented point objects. Empty when nothing counts.
Aabb2 CalcActorActualExtent(Actor* actor, bool contentOnly);
// The graphic's pivot point, axis lengths and x-axis angle in degrees, in the
// frame of `reference`.
float CalcGraphicRelativeBasis(Graphic* graphic, Actor* reference, Vector2& position, Vector2& scale);

// The particles alive in all emitters; the emitters keep the count.
int GetTotalParticles();
void AddToTotalParticles(int change);

void CheckDestroyedLuaObjects(bool on);

// "classes.txt" in the working folder: the registered class names in byte
// order, one a line, without a line end after the last.
void WriteClassList();

} // namespace Zobrel
