#pragma once

#include "Common/Actors/Audio.h"
#include "Common/Actors/Movie.h"
#include "Common/Actors/ParticleEmitter.h"
#include "Common/Actors/ParticleTemplate.h"
#include "Common/Actors/RichText.h"
#include "Common/Actors/TextBlock.h"
#include "Common/Actors/TextStyle.h"
#include "Common/Actors/TurnablePage.h"

#include <string>

struct lua_State;

// The members of the actor-library classes that scripts see in another form
// than the engine's classes have them: fields whose engine type is an
// enumeration, read and written as numbers, and members that scripts know
// under another name.

namespace Zobrel {

// Text and TextPresenter
int GetHAlign(const TextBlock* self);
void SetHAlign(TextBlock* self, int value);
int GetVAlign(const TextBlock* self);
void SetVAlign(TextBlock* self, int value);

// RichText
int GetHAlign(const RichText* self);
void SetHAlign(RichText* self, int value);
int GetVAlign(const RichText* self);
void SetVAlign(RichText* self, int value);

// TextStyle: the member behind the property "Font".
std::string GetFontName(const TextStyle* self);
void SetFontName(TextStyle* self, std::string value);

// Movie
int GetAction(const Movie* self);
void SetAction(Movie* self, int value);

// Audio
int GetAction(const Audio* self);
void SetAction(Audio* self, int value);
int GetGroup(const Audio* self);
void SetGroup(Audio* self, int value);

// ParticleEmitter
int GetShape(const ParticleEmitter* self);
void SetShape(ParticleEmitter* self, int value);
int GetEmissionType(const ParticleEmitter* self);
void SetEmissionType(ParticleEmitter* self, int value);
int GetParticlesLinkage(const ParticleEmitter* self);
void SetParticlesLinkage(ParticleEmitter* self, int value);

// ParticleTemplate: retired fields that old scripts still name.
float GetRandMotionRadius(const ParticleTemplate* self);
void SetRandMotionRadius(ParticleTemplate* self, float value);
float GetRandMotionSpeed(const ParticleTemplate* self);
void SetRandMotionSpeed(ParticleTemplate* self, float value);

// ModelView: a node lives in its view's list, and DeleteNode, ResetNodes or a
// new model free it while the view lives on. Its script value remembers the
// view, so that using a freed node is a script error, not a write into freed
// memory. Every call that hands out a node is a view's method: the view is
// its self.
void LuaPushModelNode(lua_State* L, void* node, const char* typeName);

// TurnablePage
int GetConeOrientation(const TurnablePage* self);
void SetConeOrientation(TurnablePage* self, int value);

} // namespace Zobrel
