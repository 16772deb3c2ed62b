#include "Common/Scene/SceneFiles.h"

#include "Common/Core/Paths.h"
#include "Common/Objects/ArchiveKind.h"
#include "Common/Objects/IBinaryArchive.h"
#include "Common/Objects/ITextArchive.h"
#include "Common/Scene/Actor.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileOpenFlags.h"
#include "Common/Storage/FileStream.h"

#include <memory>

namespace Zobrel {

const char* const SCENE_BEING_LOADED = "a scene being loaded";

namespace {

    // The root actor of the file; anything else is fatal.
    Actor* ReadSceneRoot(const std::string& path)
    {
        FileStream stream(path, OPEN_READ | OPEN_THROUGH);
        std::unique_ptr<Object> object;
        if (IsBinaryArchive(stream)) {
            IBinaryArchive archive(stream, path);
            object.reset(ReadObjectFromArchive(archive));
        } else {
            ITextArchive archive(stream, path);
            object.reset(ReadObjectFromArchive(archive));
        }
        Actor* actor = DynamicCast<Actor>(object.get());
        if (!actor)
            PanicErrorString(__FILE__, __LINE__, "Scene file does not hold an actor: " + path);
        object.release();
        return actor;
    }

} // namespace

Actor* CreateSceneFromFile(const std::string& path)
{
    // The root's notifications and the sources it loads run script code,
    // which may try to delete or keep it (Common/Objects/BusyHold.h).
    EngineTemporary<Actor> root(ReadSceneRoot(path), SCENE_BEING_LOADED);
    root->SetBasePath(ExtractBranch(path));
    root->LoadExternalAssets();
    if (root->GetBusyMark().IsDeleted())
        PanicErrorString(__FILE__, __LINE__, "The root of " + path + " was deleted while it was being loaded");
    return root.Release();
}

Actor* CreateSceneFromFile(const std::string& folder, const std::string& fileName)
{
    return CreateSceneFromFile(ConcatPaths(folder, fileName));
}

void LoadSceneFromFile(Actor* actor, const std::string& path)
{
    // Reading the file, copying its root and the notifications run script
    // code, which may delete the actor, or try to keep the root read.
    const BusyHold busy(actor);
    const EngineTemporary<Actor> read(ReadSceneRoot(path), SCENE_BEING_LOADED);
    actor->Assign(read.Get());
    actor->AdoptChildren(read.Get());
    actor->SetBasePath(ExtractBranch(path));
    actor->LoadExternalAssets();
}

void LoadSceneFromFile(Actor* actor, const std::string& folder, const std::string& fileName)
{
    LoadSceneFromFile(actor, ConcatPaths(folder, fileName));
}

bool DoesFileExist(const std::string& path) { return BundleSystem::GetInstance()->PathExists(path, FIND_FILE); }

} // namespace Zobrel
