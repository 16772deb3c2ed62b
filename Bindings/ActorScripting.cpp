/*
 * Implements the accessors the header declares, through which scripts read and write actor members
 * in a form other than the engine's. Each enumeration getter hands back the actor's value as an
 * int, and each enumeration setter casts the script's int to the engine enumeration and forwards
 * it to the actor's own setter. The TextStyle font is reached under the name FontName. Model nodes
 * are pushed together with the ModelView found at stack slot 1 and a check that the node is still
 * in that view's list.
 */
#include "Bindings/ActorScripting.h"

#include "Bindings/MemberValues.h"
#include "Common/Actors/ModelView.h"
#include "Common/App/ScriptObjects.h"

namespace Zobrel {

int GetHAlign(const TextBlock* self) { return self->GetHAlign(); }

// The script's number reaches the enumeration unchanged by the cast, so scripts use the
// enumeration's numeric values: 2 becomes the enumerator whose value is 2.
void SetHAlign(TextBlock* self, int value) { self->SetHAlign(static_cast<HorizontalAlignment>(value)); }

int GetVAlign(const TextBlock* self) { return self->GetVAlign(); }

void SetVAlign(TextBlock* self, int value) { self->SetVAlign(static_cast<VerticalAlignment>(value)); }

int GetHAlign(const RichText* self) { return self->GetHAlign(); }

void SetHAlign(RichText* self, int value) { self->SetHAlign(static_cast<HorizontalAlignment>(value)); }

int GetVAlign(const RichText* self) { return self->GetVAlign(); }

void SetVAlign(RichText* self, int value) { self->SetVAlign(static_cast<VerticalAlignment>(value)); }

std::string GetFontName(const TextStyle* self) { return self->GetFont(); }

void SetFontName(TextStyle* self, std::string value) { self->SetFont(std::move(value)); }

int GetAction(const Movie* self) { return static_cast<int>(self->GetAction()); }

void SetAction(Movie* self, int value) { self->SetAction(static_cast<MovieAction>(value)); }

int GetAction(const Audio* self) { return static_cast<int>(self->GetAction()); }

void SetAction(Audio* self, int value) { self->SetAction(static_cast<AudioAction>(value)); }

int GetGroup(const Audio* self) { return self->GetGroup(); }

void SetGroup(Audio* self, int value) { self->SetGroup(static_cast<SoundGroupType>(value)); }

int GetShape(const ParticleEmitter* self) { return self->GetShape(); }

void SetShape(ParticleEmitter* self, int value) { self->SetShape(static_cast<EmitterShape>(value)); }

int GetEmissionType(const ParticleEmitter* self) { return self->GetEmissionType(); }

void SetEmissionType(ParticleEmitter* self, int value)
{
    self->SetEmissionType(static_cast<EmissionType>(value));
}

int GetParticlesLinkage(const ParticleEmitter* self) { return self->GetParticlesLinkage(); }

void SetParticlesLinkage(ParticleEmitter* self, int value)
{
    self->SetParticlesLinkage(static_cast<ParticlesLinkage>(value));
}

float GetRandMotionRadius(const ParticleTemplate* self) { return self->GetRetired(); }

void SetRandMotionRadius(ParticleTemplate* self, float value) { self->SetRetired(value); }

float GetRandMotionSpeed(const ParticleTemplate* self) { return self->GetRetired(); }

void SetRandMotionSpeed(ParticleTemplate* self, float value) { self->SetRetired(value); }

namespace {

// True only when the owner is a ModelView and IndexOfNode finds the node at a non-negative index;
// an owner of another class, or a node no longer in the view's list, gives false.
bool ViewHoldsNode(const Object* owner, const void* node)
{
    const auto* view = dynamic_cast<const ModelView*>(owner);
    return view && view->IndexOfNode(static_cast<const PODNode*>(node)) >= 0;
}

} // namespace

// The owner is the object at stack index 1, the self of the view method that hands out the node.
// dynamic_cast turns a self of another class into a null owner. ViewHoldsNode goes along as the
// check that later uses of the node's script value apply against that view.
void LuaPushModelNode(lua_State* L, void* node, const char* typeName)
{
    LuaPushMemberValue(
        L, node, dynamic_cast<ModelView*>(LuaToObject(L, 1, nullptr)), typeName, ViewHoldsNode);
}

int GetConeOrientation(const TurnablePage* self) { return self->GetConeOrientation(); }

void SetConeOrientation(TurnablePage* self, int value)
{
    self->SetConeOrientation(static_cast<ConeOrientation>(value));
}

} // namespace Zobrel
