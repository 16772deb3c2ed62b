#pragma once

#include "Common/Core/Aabb2.h"
#include "Common/Core/Vector2.h"
#include "Common/Core/Vector3.h"

#include <string>

struct lua_State;

// The module functions that the script package computes itself, or whose
// script form differs from the engine operation they reach (unsigned counts,
// double precision, a missing object as a script error).

namespace Zobrel {

class Actor;
class Graphic;
class Object;
class iPhoneGC;

// Math, in double precision unless a single-precision value is asked for.
float DotProductOf(const Vector2& a, const Vector2& b);
float DotProductOf(const Vector3& a, const Vector3& b);
float CrossProductOf(const Vector2& a, const Vector2& b);
Vector3 CrossProductOf(const Vector3& a, const Vector3& b);
// Toward zero, then the low 32 bits: a defined value for any number.
int TruncateNumber(double x);
double RoundNumber(double x);
double FloorNumber(double x);
double CeilNumber(double x);
int NextRandom();
// Generator slot (low 3 bits): 0..n-1 for n in 1..65534, the raw value for
// larger n, 0 for n <= 0.
int NextRandom(int n, unsigned slot);
unsigned RandomSeedValue();
void SeedRandom(unsigned seed, unsigned slot);
// The remainder with the sign of a; a divisor of 0 is a script error.
int Modulo(lua_State* L, int a, int b);
double FloatModulo(double a, double b);
double CosineOf(double x);
double SineOf(double x);
double TangentOf(double x);
double SquareRootOf(double x);
double ArcTangent(double y);
double ArcTangent(double y, double x);
double Power(double x, double y);
double RadiansInDegrees(double x);
double DegreesInRadians(double x);
bool AreNumbersClose(double a, double b, float epsilon);
bool AreVectorsClose(const Vector2& a, const Vector2& b, float epsilon);

// Utilities.
std::string LocalizeText(const std::string& text);
unsigned GetMillisecondCount();
// The angle in degrees comes back through `angle`, its argument only the
// initial value.
void CalcGraphicBasis(Graphic* graphic, Actor* relativeTo, Vector2& origin, Vector2& scale, float& angle);
int GetPlatform();

// The object writer for scripts: an object that nests deeper than an
// archive may is the script's error, and nothing is written or saved.
std::string DumpObjectForScript(lua_State* L, const Object* object);
int SaveApplicationDataForScript(lua_State* L, const Object* object);

// Strings: a negative count reads as a huge unsigned one, the whole text.
std::string LeftPart(const std::string& text, unsigned count);
std::string RightPart(const std::string& text, unsigned count);

// Game Center: the percentage is a whole number to scripts.
bool SetAchievement(iPhoneGC* self, const std::string& achievementId, int percentage);

} // namespace Zobrel
