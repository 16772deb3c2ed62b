#include "Bindings/SceneScripting.h"

#include "Bindings/CollectionScripting.h"
#include "Bindings/ToluaHelpers.h"
#include "Common/Objects/BusyHold.h"

#include <lua.hpp>
#include <tolua++.h>

namespace Zobrel {

namespace {

    void RaiseUnlessEmpty(lua_State* L, const std::string& refusal)
    {
        if (!refusal.empty())
            luaL_error(L, "%s", refusal.c_str());
    }

    // Only a store that the engine would otherwise accept can close a loop;
    // the others keep the engine's fatal errors. An actor another owner
    // holds joins no tree, owning list or not: a later adoption would take
    // it.
    void RaiseOnRefusedChild(lua_State* L, const ActorCollection* collection, const Actor* item, const char* action)
    {
        // This refusal stands for the fatal error of storing an actor that
        // has a parent, and keeps its text.
        if (item && item->GetParent())
            luaL_error(L, "%s: Actor already in collection: %s", action, DescribeOwnerRefusal(item).c_str());
        CheckMayTakeOwnership(L, item, action);
        if (item && !item->GetParent() && collection->GetOwner()->IsCompound())
            RaiseUnlessEmpty(L, collection->DescribeRefusedChild(item));
    }

    std::string QuotedName(const Actor* actor) { return actor ? "'" + actor->GetName() + "'" : "nil"; }

} // namespace

ActorCollection* GetActors(Actor* self) { return &self->GetActors(); }

MarkerCollection* GetMarkers(Actor* self) { return &self->GetMarkers(); }

bool GetPlaying(const Actor* self) { return self->IsPlaying(); }

bool GetStopped(const Actor* self) { return self->IsStopped(); }

bool GetCompound(const Actor* self) { return self->IsCompound(); }

void SetCompound(Actor* self, bool value) { self->SetCompound(value); }

bool GetPresented(const Actor* self) { return self->IsPresented(); }

RenderContext TransformRenderContextFrom(Actor* self, const RenderContext& parent)
{
    RenderContext context;
    self->TransformRenderContext(context, parent);
    return context;
}

void SetAttributeBits(Actor* self, unsigned mask, bool value) { self->SetAttribute(mask, value); }

void PlayAnimationFromFrame(Actor* self, lua_State* L, int frame)
{
    if (lua_type(L, 2) == LUA_TSTRING)
        self->PlayAnimation(std::string(lua_tostring(L, 2)));
    else
        self->PlayAnimation(frame);
}

void AdoptChildrenOf(Actor* self, lua_State* L, Actor* other)
{
    if (!other)
        luaL_error(L, "bad argument #2 (Zobrel::Actor expected, got nil)");
    RaiseUnlessEmpty(L, self->DescribeRefusedAdoption(other));
    self->AdoptChildren(other);
}

int SetParentFromScript(lua_State* L)
{
    auto* self = static_cast<Actor*>(ToluaToSelfObject(L, "const Zobrel::Actor", "parent"));
    // The actor hears of the change at once, and its script may delete it.
    const ScriptCallHold selfHold(self);
    // nil or an actor; another kind is a script error naming the field.
    auto* parent = static_cast<Actor*>(ToluaToObject(L, 2, "const Zobrel::Actor", "parent"));
    if (parent != self->GetParent())
        luaL_error(L,
            "Can't set the parent of actor %s to %s: an actor changes parents by leaving one actors collection "
            "(Extract) and entering another (Add, Insert or Put)",
            QuotedName(self).c_str(), QuotedName(parent).c_str());
    self->SetParent(parent);
    return 0;
}

Actor* AddActor(ActorCollection* self, lua_State* L, Actor* item)
{
    RaiseOnRefusedChild(L, self, item, "Add");
    return AddItem(self, L, item);
}

void PutActor(ActorCollection* self, lua_State* L, unsigned index, Actor* item)
{
    // A child put back in its own place stays as it is.
    if (index < static_cast<unsigned>(self->GetCount()) && self->Get(static_cast<int>(index)) == item)
        return;
    RaiseOnRefusedChild(L, self, item, "Put");
    PutItem(self, L, index, item);
}

void InsertActor(ActorCollection* self, lua_State* L, unsigned index, Actor* item)
{
    RaiseOnRefusedChild(L, self, item, "Insert");
    InsertItem(self, L, index, item);
}

void DeleteEngineObject(Object* object) { DeleteWhenIdle(object); }

void CreateMarker(MarkerCollection* self, std::string name, int frame, int command)
{
    self->Create(name, frame, static_cast<MarkerCommand>(command));
}

unsigned FindMarkerInsertionPlace(const MarkerCollection* self, const Marker* marker)
{
    return static_cast<unsigned>(self->FindInsertionPlace(marker));
}

int GetBlendMode(const Graphic* self) { return self->GetBlendMode(); }

void SetBlendMode(Graphic* self, int value) { self->SetBlendMode(static_cast<BlendMode>(value)); }

int GetHitTestMethod(const Graphic* self) { return self->GetHitTestMethod(); }

void SetHitTestMethod(Graphic* self, int value) { self->SetHitTestMethod(static_cast<HitTestMethod>(value)); }

int GetCommand(const Marker* self) { return self->GetCommand(); }

void SetCommand(Marker* self, int value) { self->SetCommand(static_cast<MarkerCommand>(value)); }

int GetRenderTarget(const Scene* self) { return self->GetRenderTarget(); }

void SetRenderTarget(Scene* self, int value) { self->SetRenderTarget(static_cast<RenderTargetNumber>(value)); }

} // namespace Zobrel
