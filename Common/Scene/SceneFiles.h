#pragma once

#include <string>

namespace Zobrel {

class Actor;
class Stream;

// Reads the scene file (a text or binary archive found through the bundle
// system) whose root must be an actor, sets its base path to the file's
// folder and loads its nested sources. The caller owns the result. A file
// that holds no actor is fatal.
Actor* CreateSceneFromFile(const std::string& path);
Actor* CreateSceneFromFile(const std::string& folder, const std::string& fileName);

// Reads the scene file into an existing actor: its properties, its children
// and the file's folder as its base path.
void LoadSceneFromFile(Actor* actor, const std::string& path);
void LoadSceneFromFile(Actor* actor, const std::string& folder, const std::string& fileName);

// How refusals name the engine's slot for a scene it is loading.
extern const char* const SCENE_BEING_LOADED;

// Whether the bundle system has a file at path.
bool DoesFileExist(const std::string& path);

} // namespace Zobrel
