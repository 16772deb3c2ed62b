#pragma once

#include "Common/Core/RenderContext.h"
#include "Common/Scene/Actor.h"
#include "Common/Scene/Control.h"
#include "Common/Scene/Graphic.h"
#include "Common/Scene/Marker.h"
#include "Common/Scene/Scene.h"

struct lua_State;

// The members of the scene-graph classes that scripts see but the engine's
// classes do not have in that form: what the binding computes itself, and
// fields whose engine type is an enumeration, read and written as numbers.

namespace Zobrel {

// Actor
ActorCollection* GetActors(Actor* self);
MarkerCollection* GetMarkers(Actor* self);
inline Object* OwnerOf(const ActorCollection* collection) { return collection->GetOwner(); }
inline Object* OwnerOf(const MarkerCollection* collection) { return collection->GetOwner(); }
bool GetPlaying(const Actor* self);
bool GetStopped(const Actor* self);
bool GetCompound(const Actor* self);
void SetCompound(Actor* self, bool value);
bool GetPresented(const Actor* self);
// The context the actor's children get from the given parent context.
RenderContext TransformRenderContextFrom(Actor* self, const RenderContext& parent);
void SetAttributeBits(Actor* self, unsigned mask, bool value);
// The frame form of PlayAnimation, which the binding library also picks for
// a numeric text: a text names a marker, as it does in the other form.
void PlayAnimationFromFrame(Actor* self, lua_State* L, int frame);
// A script error, changing nothing, when the other actor contains this one
// or is inside it.
void AdoptChildrenOf(Actor* self, lua_State* L, Actor* other);
// The setter of Actor.parent. The link follows the collections: writing the
// parent the actor has is allowed, any other value is a script error, since
// the actor would not enter or leave a collection with it.
int SetParentFromScript(lua_State* L);

// ActorCollection: storing an actor inside itself is the script's error.
Actor* AddActor(ActorCollection* self, lua_State* L, Actor* item);
void PutActor(ActorCollection* self, lua_State* L, unsigned index, Actor* item);
void InsertActor(ActorCollection* self, lua_State* L, unsigned index, Actor* item);

// MarkerCollection: the new marker is not handed to the script.
void CreateMarker(MarkerCollection* self, std::string name, int frame, int command);
unsigned FindMarkerInsertionPlace(const MarkerCollection* self, const Marker* marker);

// Graphic
int GetBlendMode(const Graphic* self);
void SetBlendMode(Graphic* self, int value);
int GetHitTestMethod(const Graphic* self);
void SetHitTestMethod(Graphic* self, int value);

// Marker
int GetCommand(const Marker* self);
void SetCommand(Marker* self, int value);

// Scene
int GetRenderTarget(const Scene* self);
void SetRenderTarget(Scene* self, int value);

} // namespace Zobrel
