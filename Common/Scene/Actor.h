#pragma once

#include "Common/Animation/AnimableObject.h"
#include "Common/Core/Matrix32.h"
#include "Common/Core/RenderContext.h"
#include "Common/Core/Vector2.h"
#include "Common/Scene/ActorCollection.h"
#include "Common/Scene/MarkerCollection.h"
#include "Common/Scene/Skinning.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Zobrel {

// The node of the scene graph. An actor owns its children and its timeline
// markers, animates its children from its own timeline, may take its content
// from a scene file (its source), resolves resource paths against an
// inherited base path and takes part in the per-frame walks: update,
// resource loading, rendering, hit testing and the cursor search.
//
// Every walk holds the actors it is in busy (Common/Objects/BusyHold.h): an
// actor deleted while a walk is in it leaves the tree at once and is freed
// when the walk has left it. The kill list (Kill) puts a deletion off to the
// end of the frame's update instead.
class Actor : public AnimableClass<Actor, AnimableObject> {
public:
    // Bit of "Attributes" that keeps the timeline from acting on markers.
    static constexpr unsigned ATTRIBUTE_IGNORE_MARKERS = 0x20;

    Actor();
    ~Actor() override;

    static void RegisterProperties();

    // Virtual operations, in the order of the engine's virtual table.
    virtual bool IsConsistent() const { return !sourceChanged; }
    virtual void RestoreConsistency();
    virtual void Assign(const Actor* source);
    virtual void AssignRecursive(const Actor* source);
    virtual void SetParent(Actor* newParent);
    // One timeline step of at most 49 ms, then the children.
    virtual void Update(int timeDelta);
    virtual void LoadResources();
    virtual void UnloadResources();
    virtual bool HitTestInContext(const RenderContext& context, const Vector2& point);
    // The cursor key of the innermost graphic at point that has one, or 0.
    virtual int FindCursorAt(const RenderContext& context, int deviceSlot, const Vector2& point);
    virtual RenderContext& TransformRenderContext(RenderContext& out, const RenderContext& parentContext);
    virtual Matrix32& CalcTransformMatrix(Matrix32& out);
    virtual void RenderInContext(const RenderContext& context);
    virtual void OnBasePathChanged();
    virtual bool IsPresented() const { return true; }
    virtual bool IsResourceMissing() const { return false; }
    virtual bool QueryEditorHint() const { return true; }
    virtual void InitializeDefaults() {}
    // Called with a loaded source scene before its content moves here.
    virtual void ApplySource(Actor* loaded);
    // After SetParent, once the change of the tree that moved it is whole.
    virtual void OnParentChanged() {}

    // Runs the notifications of a move (TreeChangeBatch::Change bits).
    void HearPlaceChanged(uint8_t changes);

    // The kill list.
    void Kill();
    bool IsAlive() const;
    static void DeleteKilledActors();
    // Actors alive in the process.
    static int GetLiveActorCount();

    // The tree.
    Actor* GetParent() const { return parent; }
    Actor* GetRootActor();
    ActorCollection& GetActors() { return actors; }
    const ActorCollection& GetActors() const { return actors; }
    MarkerCollection& GetMarkers() { return markers; }
    const MarkerCollection& GetMarkers() const { return markers; }
    Skinning& GetBones() { return bones; }
    const Skinning& GetBones() const { return bones; }
    bool IsCompound() const { return compound; }
    void SetCompound(bool value) { compound = value; }
    // A copy of this actor of its class, without (Clone) or with its children.
    Actor* Clone() const;
    Actor* CloneRecursive() const;
    // Moves all children of the other actor here, in their order.
    void AdoptChildren(Actor* other);
    // Why AdoptChildren (other) can't run: other is an ancestor (its children
    // would contain this actor) or a descendant (deleted with this actor's
    // children first), or the tree would grow too deep. Empty when it can.
    std::string DescribeRefusedAdoption(const Actor* other) const;
    // Whether this actor is other or one of its ancestors.
    bool Contains(const Actor* other) const;
    // The most levels of actors a tree has, its root included. Every walk of
    // the tree (updates, rendering, copies, archives, deletion) goes one call
    // deeper per level, and scripts' callbacks add their own calls; a tree
    // this deep still leaves the stack room in every build. Deeper trees are
    // refused where they would be made.
    static constexpr int MAX_TREE_DEPTH = 500;
    // Levels from the root down to this actor: 1 for a root.
    int GetDepth() const;
    // Levels of this actor's subtree, itself included, counted up to at most
    // limit + 1. Without recursion: the subtree may be as deep as any.
    int GetHeight(int limit = MAX_TREE_DEPTH) const;
    // Why child can't become a child of this actor: the tree would become
    // deeper than MAX_TREE_DEPTH. Empty when it can.
    std::string DescribeTooDeep(const Actor* child) const;
    // Path: a name, found breadth-first below this actor (recursive) or among
    // its children; or names joined by "/", each among the previous one's
    // children.
    Actor* FindChild(const std::string& path, bool recursive = true) const;
    Actor* FindChildSafe(const std::string& path, bool recursive = true) const;
    // 1 plus the totals of the children that are not ignored.
    int GetTotalActors() const;

    // Properties.
    std::string GetName() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    std::string GetTag() const;
    void SetTag(std::string value);
    unsigned GetAttributes() const { return attributes; }
    void SetAttributes(unsigned value) { attributes = value; }
    bool GetAttribute(unsigned bits) const { return (attributes & bits) != 0; }
    unsigned SetAttribute(unsigned bits, bool on);
    void ClearAttribute(unsigned bits) { attributes &= ~bits; }
    void SetAttributeRecursive(unsigned bits, bool on);
    void ClearAttributeRecursive(unsigned bits);
    std::string GetTrigger() const;
    void SetTrigger(std::string value);
    bool GetLocalizable() const { return localizable; }
    void SetLocalizable(bool value) { localizable = value; }

    // Paths. The effective base path is the own one of the nearest actor
    // from this one up to the root that has one.
    std::string GetBasePath() const;
    void SetBasePath(const std::string& path);
    bool HasOwnBasePath() const { return basePath != nullptr; }
    std::string GetCompletePath(const std::string& path) const;
    std::string GetSourcePath() const;
    // A changed path makes the actor inconsistent until RestoreConsistency.
    void SetSourcePath(std::string path);
    void LoadExternalAssets();
    void CleanupExternalAssets();
    // Takes over the children and markers of the source scene file.
    void LoadSource();

    // Rendering and hit testing from the root down.
    Matrix32 CalcFullTransformMatrix();
    RenderContext CalcFullRenderContext();
    void Render();
    bool HitTest(const Vector2& point);
    bool IsPresentedInHierarchy() const;
    const RenderContext& GetLastRenderContext() const { return lastRenderContext; }

    // Asks the cache for what the per-frame walks read of the actor (null is
    // passed by): the head of the object and the per-frame block, which a
    // derived class's own per-frame members continue. A walk calls it for
    // the child it meets next, so that the child's lines arrive while the
    // current one is at work.
    static void PrefetchFrameState(const Actor* actor)
    {
        if (!actor)
            return;
        __builtin_prefetch(actor);
        // As an address, not a pointer: the block may end past this actor.
        const uintptr_t block = reinterpret_cast<uintptr_t>(&actor->actors);
        for (uintptr_t offset = 0; offset < FRAME_STATE_BYTES; offset += 64)
            __builtin_prefetch(reinterpret_cast<const void*>(block + offset));
        __builtin_prefetch(reinterpret_cast<const void*>(block + FRAME_STATE_BYTES - 1));
    }

    // The timeline, at 20 frames per second.
    // Any step of 0 ms or more, cut into steps of at most 49 ms.
    void SafeUpdate(int timeDelta);
    void PlayAnimation(const std::string& markerName);
    void PlayAnimation(int frame);
    void StopAnimation();
    void ResumeAnimation();
    int GetCurrentTime() const { return currentTime; }
    void SetCurrentTime(int time);
    int GetCurrentFrame() const;
    void SetCurrentFrame(int frame);
    bool IsPlaying() const { return playing; }
    bool IsStopped() const { return !playing; }
    // The time, eased by the marker whose stretch holds it.
    int CalcEasedTime(int time) const;
    // The key hook of "Trigger": plays the child from its marker of that
    // name, or from frame 0 for an empty trigger.
    static void OnTriggerKey(AnimableObject* target, Animator* animator, int keyIndex);

protected:
    // The per-frame block: from the children on, through the members a
    // graphic adds. Graphic checks that its layout ends the block here.
    static constexpr uintptr_t FRAME_STATE_BYTES = 176;
    static constexpr uintptr_t FrameStateStart();

private:
    // Leaves the parent's children, silently, as a deleted actor does.
    void LeaveParent();
    void PrefetchChildren() const;
    void AdvanceTime(int timeDelta);
    void ProcessMarkersOfFrame(int frame);
    void ApplyChildAnimators(int time);
    Actor* CreateSameClass() const;
    static Actor* CopyOf(const Actor* source, void (Actor::*assign)(const Actor*));
    bool IsOnKillList() const;
    void UnlinkFromKillList();
    void CopyOwnState(const Actor* source);
    void InheritBasePathFrom(const Actor* source);

    // The members are ordered by use: every frame walks the whole tree
    // three times (the parent's animators, the update, the render), and a
    // large tree leaves nothing of one walk in the cache for the next. What
    // the walks read of every actor sits in one block at the end, from the
    // children on, which a graphic's own per-frame members continue; what
    // they never read comes first.
    MarkerCollection markers;
    Skinning bones;
    std::string name;
    std::string* tag = nullptr;
    std::string* sourcePath = nullptr;
    std::string* trigger = nullptr;
    std::string* basePath = nullptr;
    Actor* killListPrev = nullptr;
    Actor* killListNext = nullptr;
    Actor* parent = nullptr;
    ActorCollection actors;
    int currentTime = 0;
    int lastProcessedFrame = -1;
    unsigned attributes = 0;
    bool playing = false;
    bool compound = false;
    bool localizable = true;
    bool sourceChanged = false;
    RenderContext lastRenderContext;
};

// Actor is not standard-layout, but GCC lays out its members as declared.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr uintptr_t Actor::FrameStateStart() { return offsetof(Actor, actors); }
#pragma GCC diagnostic pop

template <>
inline constexpr const char* RegisteredClassName<Actor> = "Zobrel::Actor";

} // namespace Zobrel
