#include "Bindings/SceneScripting.h"

#include <lua.hpp>

namespace Zobrel {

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
