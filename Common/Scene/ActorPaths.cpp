// Base paths, resource paths and source scenes of Actor.

#include "Common/Scene/Actor.h"

#include "Common/Core/Paths.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileOpenFlags.h"
#include "Common/Scene/SceneFiles.h"

#include <set>
#include <vector>

namespace Zobrel {

namespace {

    // The complete paths of the scene files being loaded right now, nested
    // sources included: meeting one again means the files name each other.
    std::set<std::string>& ScenesBeingLoaded()
    {
        static std::set<std::string> paths;
        return paths;
    }

    // Marks a scene file as being loaded for as long as it lives, so that
    // a load a script error ends is no longer taken for one in progress.
    class SceneBeingLoaded {
    public:
        explicit SceneBeingLoaded(const std::string& path)
            : path(path)
        {
            if (!ScenesBeingLoaded().insert(path).second)
                PanicErrorString(
                    __FILE__, __LINE__, Sprintf("Cyclic dependency of scenes has detected: %s", path.c_str()));
        }
        ~SceneBeingLoaded() { ScenesBeingLoaded().erase(path); }
        SceneBeingLoaded(const SceneBeingLoaded&) = delete;
        SceneBeingLoaded& operator=(const SceneBeingLoaded&) = delete;

    private:
        const std::string& path;
    };

    // The scene a source path names, loaded while it is marked.
    Actor* ReadSourceScene(const std::string& path)
    {
        const SceneBeingLoaded loading(path);
        return CreateSceneFromFile(path);
    }

} // namespace

std::string Actor::GetBasePath() const
{
    for (const Actor* actor = this; actor; actor = actor->parent) {
        if (actor->basePath)
            return *actor->basePath;
    }
    return std::string();
}

void Actor::SetBasePath(const std::string& path)
{
    SetOptionalString(basePath, path);
    TreeChangeBatch::Notify(this, TreeChangeBatch::BASE_PATH_CHANGED);
}

std::string Actor::GetCompletePath(const std::string& path) const
{
    if (path.empty())
        return std::string();
    // Render-target names ("#a") are no files.
    if (path[0] == '#')
        return path;
    if (path[0] == '/' || path[0] == '\\')
        return GetNormalizedPath(path.substr(1));
    return ConcatPaths(GetBasePath(), path);
}

void Actor::SetSourcePath(std::string path)
{
    if (path == GetSourcePath())
        return;
    SetOptionalString(sourcePath, path);
    sourceChanged = true;
}

void Actor::RestoreConsistency()
{
    if (!sourceChanged)
        return;
    sourceChanged = false;
    LoadExternalAssets();
}

void Actor::LoadExternalAssets()
{
    if (sourcePath) {
        LoadSource();
        return;
    }
    actors.ForEachPresent([](Actor* child) { child->LoadExternalAssets(); });
}

void Actor::CleanupExternalAssets()
{
    if (sourcePath) {
        actors.Clear();
        markers.Clear();
        return;
    }
    actors.ForEachPresent([](Actor* child) { child->CleanupExternalAssets(); });
}

void Actor::LoadSource()
{
    if (!compound || !sourcePath)
        return;
    actors.Clear();
    markers.Clear();
    const std::string full = GetCompletePath(*sourcePath);
    if (!BundleSystem::GetInstance()->PathExists(full, FIND_FILE))
        return;
    // Taking the source over runs script code, which may delete this actor,
    // or try to keep the source (Common/Objects/BusyHold.h).
    const BusyHold busy(this);
    const EngineTemporary<Actor> read(ReadSourceScene(full), SCENE_BEING_LOADED);
    ApplySource(read.Get());
    markers.CopyFrom(read->markers);
    AdoptChildren(read.Get());
}

bool Actor::Contains(const Actor* other) const
{
    for (const Actor* actor = other; actor; actor = actor->parent) {
        if (actor == this)
            return true;
    }
    return false;
}

int Actor::GetDepth() const
{
    int depth = 1;
    for (const Actor* actor = parent; actor; actor = actor->parent)
        ++depth;
    return depth;
}

int Actor::GetHeight(int limit) const
{
    std::vector<const Actor*> level { this };
    std::vector<const Actor*> below;
    int height = 0;
    while (!level.empty() && height <= limit) {
        ++height;
        below.clear();
        for (const Actor* actor : level)
            actor->actors.ForEachPresent([&below](const Actor* child) { below.push_back(child); });
        level.swap(below);
    }
    return height;
}

std::string Actor::DescribeTooDeep(const Actor* child) const
{
    const int room = MAX_TREE_DEPTH - GetDepth();
    if (child->GetHeight(room) <= room)
        return std::string();
    return Sprintf("Actor '%s' can't be a child of '%s': the tree would be deeper than %d actors",
        child->name.c_str(), name.c_str(), MAX_TREE_DEPTH);
}

std::string Actor::DescribeRefusedAdoption(const Actor* other) const
{
    if (other == this)
        return std::string();
    if (other->Contains(this))
        return Sprintf("Actor '%s' can't adopt the children of '%s', which contains it", name.c_str(),
            other->name.c_str());
    if (Contains(other))
        return Sprintf("Actor '%s' can't adopt the children of '%s', which it contains", name.c_str(),
            other->name.c_str());
    // The children come as far below this actor as they were below other.
    const int room = MAX_TREE_DEPTH - GetDepth() + 1;
    if (other->GetHeight(room) <= room)
        return std::string();
    return Sprintf("Actor '%s' can't adopt the children of '%s': the tree would be deeper than %d actors",
        name.c_str(), other->name.c_str(), MAX_TREE_DEPTH);
}

void Actor::AdoptChildren(Actor* other)
{
    const std::string refusal = DescribeRefusedAdoption(other);
    if (!refusal.empty())
        PanicErrorString(__FILE__, __LINE__, refusal);
    TreeChangeBatch change;
    actors.Clear();
    const int count = other->actors.GetCount();
    actors.SetCount(count);
    const std::string otherBasePath = other->GetBasePath();
    const bool keepBasePath = otherBasePath != GetBasePath();
    for (int i = count - 1; i >= 0; --i) {
        if (!other->actors.Get(i))
            continue;
        Actor* child = other->actors.Extract(i);
        // The child goes on finding its resources where it found them.
        if (keepBasePath)
            child->SetBasePath(otherBasePath);
        actors.Put(i, child);
    }
    change.Finish();
}

Actor* Actor::FindChild(const std::string& path, bool recursive) const
{
    if (path.find('/') != std::string::npos) {
        const Actor* current = this;
        size_t start = 0;
        for (;;) {
            const size_t slash = path.find('/', start);
            const std::string piece = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            current = current->actors.FindByName(piece);
            if (!current || slash == std::string::npos)
                return const_cast<Actor*>(current);
            start = slash + 1;
        }
    }
    if (!recursive)
        return actors.FindByName(path);
    // Breadth first, so that a shallower match wins over a deeper one.
    std::vector<const Actor*> queue { this };
    for (size_t next = 0; next < queue.size(); ++next) {
        Actor* found = nullptr;
        queue[next]->actors.ForEachPresent([&](Actor* child) {
            if (!found && child->name == path)
                found = child;
            queue.push_back(child);
        });
        if (found)
            return found;
    }
    return nullptr;
}

Actor* Actor::FindChildSafe(const std::string& path, bool recursive) const
{
    Actor* child = FindChild(path, recursive);
    if (!child)
        PanicErrorString(__FILE__, __LINE__, "Object not found: " + path);
    return child;
}

} // namespace Zobrel
