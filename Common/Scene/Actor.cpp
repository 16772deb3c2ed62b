/*
 * Implements the scene-graph node's per-process bookkeeping: script-visible properties, a live
 * count, deferred deletion, copying, and the recursive walks for resources, rendering, hit testing
 * and the cursor search. Kill pushes an actor onto an intrusive doubly linked list kept in
 * file-scope state, and DeleteKilledActors later drains it. Copies go through CopyOf, which makes
 * an instance of the same class and runs Assign or AssignRecursive on it while the actors involved
 * are held busy. The walks pass a RenderContext down the tree, with each child deriving its own
 * from its parent's. Rendering visits children from last to first.
 */
#include "Common/Scene/Actor.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Core/DebugOutput.h"
#include "Common/Core/StackHeadroom.h"
#include "Common/Objects/BusyHold.h"
#include "Common/Objects/ClassPropertyInfo.h"
#include "Common/Scene/ClassMetadata.h"
#include "Common/Scene/Marker.h"
#include "Common/Scene/Scene.h"
#include "Common/Scene/SceneServices.h"

#include <vector>

namespace Zobrel {

namespace {

    // Head of the kill list, linked through killListPrev and killListNext. The actor killed most
    // recently comes first.
    Actor* killListHead = nullptr;
    // Raised in the constructor and lowered in the destructor, so it counts actors built and not
    // yet destroyed.
    int liveActorCount = 0;

    // Optional strings are held by pointer; a null pointer reads as an empty string.
    std::string OptionalString(const std::string* holder) { return holder ? *holder : std::string(); }

} // namespace

// Only six of the registered names get metadata entries; Attributes, Actors and Markers have none.
void Actor::RegisterProperties()
{
    RegisterProperty<Actor, std::string>("Name", &Actor::GetName, &Actor::SetName);
    RegisterProperty<Actor, std::string>("RuntimeClass", &Object::GetRuntimeClass, &Object::SetRuntimeClass);
    RegisterProperty<Actor, std::string>("Source", &Actor::GetSourcePath, &Actor::SetSourcePath);
    RegisterProperty<Actor, unsigned>("Attributes", &Actor::GetAttributes, &Actor::SetAttributes);
    RegisterAnimatableProperty<Actor, std::string>("Trigger", &Actor::GetTrigger, &Actor::SetTrigger,
        &Actor::OnTriggerKey);
    RegisterCollection<Actor, ActorCollection>("Actors", &Actor::actors);
    RegisterCollection<Actor, MarkerCollection>("Markers", &Actor::markers);
    RegisterProperty<Actor, std::string>("Tag", &Actor::GetTag, &Actor::SetTag);
    RegisterProperty<Actor, bool>("Localizable", &Actor::GetLocalizable, &Actor::SetLocalizable);
    SetClassMetadata<Actor>(MakeClassMetadata({
        "'Metadata::StringProperty' { Name 'Name' }",
        "'Metadata::StringProperty' { Name 'RuntimeClass' }",
        "'Metadata::PathProperty' { Name 'Source' Wildcard 'Scene files (*.scene)|*.scene' }",
        "'Metadata::StringProperty' { Name 'Trigger' Group 1 }",
        "'Metadata::StringProperty' { Name 'Tag' }",
        "'Metadata::BoolProperty' { Name 'Localizable' }",
    }));
}

Actor::Actor()
    : markers(this)
    , actors(this)
{
    ++liveActorCount;
}

Actor::~Actor()
{
    --liveActorCount;
    // No script runs from a destructor: the moves below notify nobody.
    const TreeChangeBatch silent;
    // This runs first, so that a killed actor freed by some other path never leaves killListHead
    // or a neighbour pointing at freed memory.
    UnlinkFromKillList();
    LeaveParent();
    actors.Clear();
    SetOptionalString(basePath, std::string());
    SetOptionalString(trigger, std::string());
    SetOptionalString(sourcePath, std::string());
    SetOptionalString(tag, std::string());
    markers.Clear();
    TreeChangeBatch::Forget(this);
}

void Actor::LeaveParent()
{
    if (!parent)
        return;
    // Scripts can set the parent link without storing the actor in the
    // parent's collection; only an actor that is there is taken out.
    const int index = parent->actors.IndexOf(this);
    // IndexOf gives a negative index for an actor that is not in the collection.
    if (index >= 0)
        parent->actors.ReleaseItem(index);
}

// ---- kill list ----

bool Actor::IsOnKillList() const { return killListPrev || killListNext || killListHead == this; }

void Actor::Kill()
{
    // Killing is idempotent: an actor already on the list keeps its place there.
    if (IsOnKillList())
        return;
    // The application still holds its root scene after the frame's deletion.
    if (this == static_cast<Actor*>(SceneServices::GetRootScene())) {
        DebugPrint("Actor::Kill(): the root scene is never killed\n");
        return;
    }
    // Pushes onto the front. Example: with list A, Kill on B gives head B, B.next = A and A.prev =
    // B.
    killListNext = killListHead;
    if (killListHead)
        killListHead->killListPrev = this;
    killListHead = this;
}

bool Actor::IsAlive() const { return !IsOnKillList(); }

void Actor::UnlinkFromKillList()
{
    if (!IsOnKillList())
        return;
    // With no previous entry the actor is the head, so the head moves on to its successor.
    if (killListPrev)
        killListPrev->killListNext = killListNext;
    else
        killListHead = killListNext;
    if (killListNext)
        killListNext->killListPrev = killListPrev;
    // Both links are cleared so that IsOnKillList reads false, unless the actor is still the head.
    killListPrev = killListNext = nullptr;
}

void Actor::DeleteKilledActors()
{
    // An actor that an owner other than its parent keeps (the skin scene's
    // slot, an owning collection, a record) is that owner's to free: it only
    // leaves the list. One that engine code still works on (a frame run from
    // inside a callback) is freed when that work ends. A deleted actor's
    // children that were killed too leave the list as they go.
    while (Actor* actor = killListHead) {
        // The head is unlinked before anything else, so every pass shortens the list, even when an
        // owner keeps the actor. killListHead is read afresh on each pass because a deletion can
        // unlink other entries.
        actor->UnlinkFromKillList();
        const OwnerRecord& owner = actor->GetOwnerRecord();
        if (owner.KeepsFromScripts())
            DebugPrint(("Actor::DeleteKilledActors(): " + owner.DescribeOwner() + " keeps its actor\n").c_str());
        else
            DeleteWhenIdle(actor);
    }
}

int Actor::GetLiveActorCount() { return liveActorCount; }

// ---- properties ----

std::string Actor::GetTag() const { return OptionalString(tag); }
void Actor::SetTag(std::string value) { SetOptionalString(tag, value); }
std::string Actor::GetTrigger() const { return OptionalString(trigger); }
void Actor::SetTrigger(std::string value) { SetOptionalString(trigger, value); }
std::string Actor::GetSourcePath() const { return OptionalString(sourcePath); }

// Returns the bits it set, or 0 when clearing. Example: with attributes 0x01, SetAttribute(0x20,
// true) leaves 0x21 and returns 0x20; with false it returns 0.
unsigned Actor::SetAttribute(unsigned bits, bool on)
{
    if (!on) {
        ClearAttribute(bits);
        return 0;
    }
    attributes |= bits;
    return bits;
}

void Actor::SetAttributeRecursive(unsigned bits, bool on)
{
    SetAttribute(bits, on);
    // Recurses one call per level through the children that are present.
    actors.ForEachPresent([&](Actor* child) { child->SetAttributeRecursive(bits, on); });
}

void Actor::ClearAttributeRecursive(unsigned bits) { SetAttributeRecursive(bits, false); }

// ---- copies ----

void Actor::Assign(const Actor* source)
{
    if (!source)
        PanicError(__FILE__, __LINE__, "Zobrel::Actor.Assign(): no source actor");
    // Script properties run while the values are copied.
    const BusyHold busy(this);
    const BusyHold busySource(source);
    const ClassInfo* sourceClass = source->classInfo;
    // The two classes must be related in either direction; unrelated classes panic. When this
    // actor is the derived one, its extra properties keep their values, because only properties
    // the source's class also has are copied.
    if (!sourceClass->IsKindOf(classInfo) && !classInfo->IsKindOf(sourceClass))
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("Can't assign %s to %s", sourceClass->GetClassName().c_str(), GetClassName().c_str()));
    std::vector<PropertyInfo*> properties;
    classInfo->GetProperties(properties, true);
    for (const PropertyInfo* property : properties) {
        // Read-only properties are skipped, as is any property missing from the source's class.
        if (!property->IsReadOnly() && sourceClass->FindProperty(property->GetName(), true))
            property->Copy(source, this);
    }
    // Copies the state that is not taken over through the property loop, then the base path.
    CopyOwnState(source);
    InheritBasePathFrom(source);
}

void Actor::CopyOwnState(const Actor* source)
{
    // Animators and markers are cloned or copied, not shared. The timeline position, the playing
    // flag and the last processed frame come along, so the copy resumes where the source stood.
    compound = source->compound;
    localizable = source->localizable;
    GetAnimators().AssignClones(source->GetAnimators());
    markers.CopyFrom(source->markers);
    currentTime = source->currentTime;
    playing = source->playing;
    lastProcessedFrame = source->lastProcessedFrame;
    attributes = source->attributes;
    sourceChanged = source->sourceChanged;
}

void Actor::InheritBasePathFrom(const Actor* source)
{
    SetOptionalString(basePath, source->GetBasePath());
    // The notification leads HearPlaceChanged to run OnBasePathChanged for this actor.
    TreeChangeBatch::Notify(this, TreeChangeBatch::BASE_PATH_CHANGED);
}

void Actor::AssignRecursive(const Actor* source)
{
    // The stack is checked before each level of recursion.
    StackHeadroom::Check("copying the actor", source->name.c_str());
    const BusyHold busy(this);
    const BusyHold busySource(source);
    // A source below this actor would be deleted with the children it
    // replaces: copy from a copy of it.
    if (source != this && Contains(source)) {
        const EngineTemporary<Actor> copy(source->CloneRecursive(), "a copy being assigned");
        // The qualified call runs Actor's own version, bypassing any override.
        Actor::AssignRecursive(copy.Get());
        return;
    }
    Assign(source);
    actors.AssignClones(source->actors);
    // Runs once more after the children have been replaced by clones.
    InheritBasePathFrom(source);
}

Actor* Actor::CreateSameClass() const
{
    // A script class's CreateInstance may delete the class or this actor.
    const BusyHold<ClassInfo> busyClass(classInfo);
    Object* object = classInfo->CreateInstance();
    Actor* actor = dynamic_cast<Actor*>(object);
    if (!actor) {
        // The instance is not an actor, so it is freed before the panic.
        delete object;
        PanicErrorString(
            __FILE__, __LINE__, "Zobrel::Actor: class " + classInfo->GetClassName() + " makes no actor");
    }
    return actor;
}

Actor* Actor::Clone() const
{
    const BusyHold busy(this);
    return CopyOf(this, &Actor::Assign);
}

Actor* Actor::CloneRecursive() const
{
    const BusyHold busy(this);
    return CopyOf(this, &Actor::AssignRecursive);
}

Actor* Actor::CopyOf(const Actor* source, void (Actor::*assign)(const Actor*))
{
    // The copy's own code, which copying runs, may try to delete or keep it.
    EngineTemporary<Actor> copy(source->CreateSameClass(), "a copy being made");
    (copy.Get()->*assign)(source);
    // Code run while copying can delete the copy; in that case this panics rather than return it.
    if (copy->GetBusyMark().IsDeleted())
        PanicErrorString(__FILE__, __LINE__,
            "Zobrel::Actor: the copy of '" + source->name + "' was deleted while it was being made");
    // Release hands ownership of the copy to the caller.
    return copy.Release();
}

// ---- the tree ----

void Actor::SetParent(Actor* newParent)
{
    // Only the pointer changes; the collections are left untouched and the rest happens through
    // the queued notification.
    parent = newParent;
    TreeChangeBatch::Notify(this, TreeChangeBatch::PARENT_CHANGED);
}

void Actor::HearPlaceChanged(uint8_t changes)
{
    // An actor with a base path of its own keeps it under any parent.
    if ((changes & TreeChangeBatch::BASE_PATH_CHANGED) || !basePath)
        OnBasePathChanged();
    if (changes & TreeChangeBatch::PARENT_CHANGED)
        OnParentChanged();
}

Actor* Actor::GetRootActor()
{
    Actor* root = this;
    while (root->parent)
        root = root->parent;
    return root;
}

int Actor::GetTotalActors() const
{
    // Counts 1 for itself; ForEachActive visits only the children that count.
    int total = 1;
    actors.ForEachActive([&](const Actor* child) { total += child->GetTotalActors(); });
    return total;
}

// ---- walks ----

void Actor::LoadResources()
{
    actors.ForEachActive([](Actor* child) {
        // A child that is not presented is skipped along with its whole subtree.
        if (child->IsPresented())
            child->LoadResources();
    });
}

void Actor::UnloadResources()
{
    actors.ForEachActive([](Actor* child) {
        if (child->IsPresented())
            child->UnloadResources();
    });
}

bool Actor::HitTestInContext(const RenderContext&, const Vector2&) { return false; }

int Actor::FindCursorAt(const RenderContext& context, int deviceSlot, const Vector2& point)
{
    // A script's callback may remove children.
    for (int i = 0; i < actors.GetCount(); ++i) {
        Actor* child = actors.GetActive(i);
        if (!child)
            continue;
        // The hold keeps the child alive while its own search runs.
        const BusyHold busy(child);
        if (!child->IsPresented())
            continue;
        RenderContext childContext;
        if (const int key = child->FindCursorAt(child->TransformRenderContext(childContext, context), deviceSlot, point))
            return key;
    }
    return 0;
}

RenderContext& Actor::TransformRenderContext(RenderContext& out, const RenderContext& parentContext)
{
    // The base class adds no transform of its own: the child's context is its parent's.
    out = parentContext;
    return out;
}

Matrix32& Actor::CalcTransformMatrix(Matrix32& out)
{
    // The identity matrix, matching the pass-through context above.
    out.MakeIdentity();
    return out;
}

void Actor::RenderInContext(const RenderContext& context)
{
    // Kept for GetLastRenderContext.
    lastRenderContext = context;
    // The first child is drawn last, on top of its siblings.
    actors.ForEachActiveReversed(
        [&](Actor* child) {
            if (!child->IsPresented())
                return;
            RenderContext childContext;
            child->RenderInContext(child->TransformRenderContext(childContext, context));
        },
        PrefetchFrameState);
}

void Actor::OnBasePathChanged()
{
    actors.ForEachPresent([](Actor* child) { child->OnBasePathChanged(); });
}

void Actor::ApplySource(Actor*) {}

Matrix32 Actor::CalcFullTransformMatrix()
{
    Matrix32 full;
    CalcTransformMatrix(full);
    for (Actor* ancestor = parent; ancestor; ancestor = ancestor->parent) {
        Matrix32 local;
        // Multiplies by each ancestor in turn, going upward. Example: for a child C under parent P
        // under root R, full is C·P·R in Multiply's order.
        full = full.Multiply(ancestor->CalcTransformMatrix(local));
    }
    return full;
}

RenderContext Actor::CalcFullRenderContext()
{
    // Recurses up to the root, which starts from a default context; the contexts are then derived
    // on the way back down.
    const RenderContext parentContext = parent ? parent->CalcFullRenderContext() : RenderContext();
    RenderContext full;
    TransformRenderContext(full, parentContext);
    return full;
}

void Actor::Render()
{
    // The walks hold the actors below; the one they start from is held here.
    const BusyHold busy(this);
    RenderInContext(CalcFullRenderContext());
}

bool Actor::HitTest(const Vector2& point)
{
    const BusyHold busy(this);
    // Matches the walks, which skip any subtree under an actor that is not presented.
    if (!IsPresentedInHierarchy())
        return false;
    return HitTestInContext(CalcFullRenderContext(), point);
}

bool Actor::IsPresentedInHierarchy() const
{
    for (const Actor* actor = this; actor; actor = actor->parent) {
        if (!actor->IsPresented())
            return false;
    }
    return true;
}

} // namespace Zobrel
