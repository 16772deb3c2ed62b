/*
 * Plain functions for scripts: vector products, rounding and trigonometry, random numbers, string
 * slicing and small engine services. Most forward in one line to the engine or the C maths
 * library. Those taking a lua_State report bad input as script errors rather than failing in C++.
 */
#include "Bindings/ModuleFunctions.h"

#include "Bindings/ToluaHelpers.h"
#include "Common/Actors/ActorServices.h"
#include "Common/App/ScriptUtilities.h"
#include "Common/App/iPhoneGC.h"
#include "Common/Core/Clock.h"
#include "Common/Core/Platform.h"
#include "Common/Core/Random.h"
#include "Common/Core/Strings.h"
#include "Common/Objects/ArchiveNesting.h"
#include "Common/Scene/Graphic.h"
#include "Common/Scene/SceneFiles.h"

#include <lua.hpp>

#include <cmath>

namespace Zobrel {

float DotProductOf(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }

float DotProductOf(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The 2D cross product is the z of the 3D one: (1,0) and (0,1) give 1.
float CrossProductOf(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }

Vector3 CrossProductOf(const Vector3& a, const Vector3& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

int TruncateNumber(double x) { return static_cast<int>(TruncateToLow32Bits(x)); }

// Halves round upward: 2.5 gives 3 and -2.5 gives -2.
double RoundNumber(double x) { return std::floor(x + 0.5); }

double FloorNumber(double x) { return std::floor(x); }

double CeilNumber(double x) { return std::ceil(x); }

namespace {

    // The error is raised once the writer's frames are gone: a script error
    // unwinds as an exception of its own.
    template <class Write>
    auto WriteForScript(lua_State* L, const char* operation, Write write)
    {
        std::string refusal;
        try {
            return write();
        } catch (const ArchiveTooDeep& tooDeep) {
            refusal = tooDeep.what();
        }
        luaL_error(L, "%s: %s", operation, refusal.c_str());
        // Never reached, since luaL_error does not return; it gives the function a value of the
        // writer's result type.
        return decltype(write()) {};
    }

} // namespace

std::string DumpObjectForScript(lua_State* L, const Object* object)
{
    return WriteForScript(L, "DumpObject", [&] { return DumpObject(object); });
}

int SaveApplicationDataForScript(lua_State* L, const Object* object)
{
    return WriteForScript(L, "SaveApplicationData", [&] { return SaveApplicationData(object); });
}

int NextRandom() { return Rand(); }

// Only the slot's low three bits count, so slots run 0 to 7 and slot 9 uses slot 1.
int NextRandom(int n, unsigned slot) { return RandomInt(n, static_cast<int>(slot & 7)); }

unsigned RandomSeedValue() { return Random(); }

void SeedRandom(unsigned seed, unsigned slot) { SetRand(seed, static_cast<int>(slot & 7)); }

int Modulo(lua_State* L, int a, int b)
{
    // A zero divisor becomes a script error rather than a processor trap.
    if (b == 0)
        luaL_error(L, "Mod: division by zero");
    // INT_MIN % -1 overflows (the processor traps); the remainder is 0.
    if (b == -1)
        return 0;
    // The remainder keeps the sign of a: Modulo(-7, 3) is -1.
    return a % b;
}

double FloatModulo(double a, double b) { return std::fmod(a, b); }
double CosineOf(double x) { return std::cos(x); }
double SineOf(double x) { return std::sin(x); }
double TangentOf(double x) { return std::tan(x); }
double SquareRootOf(double x) { return std::sqrt(x); }
// With x fixed at 1 this is the plain arctangent of y.
double ArcTangent(double y) { return std::atan2(y, 1.0); }
double ArcTangent(double y, double x) { return std::atan2(y, x); }
double Power(double x, double y) { return std::pow(x, y); }
double RadiansInDegrees(double x) { return x * 57.29577951308232; }
double DegreesInRadians(double x) { return x * 0.017453292519943295; }

bool AreNumbersClose(double a, double b, float epsilon)
{
    // The test is strict, so equal numbers are not close when epsilon is 0.
    return std::fabs(static_cast<float>(a - b)) < epsilon;
}

bool AreVectorsClose(const Vector2& a, const Vector2& b, float epsilon)
{
    // Each coordinate is tested separately, as a box rather than a distance: (0,0) and (0.9,0.9)
    // are close with epsilon 1.
    return std::fabs(a.x - b.x) < epsilon && std::fabs(a.y - b.y) < epsilon;
}

std::string LocalizeText(const std::string& text) { return ActorServices::Localize(text); }

unsigned GetMillisecondCount() { return GetTickCount(); }

void CalcGraphicBasis(Graphic* graphic, Actor* relativeTo, Vector2& origin, Vector2& scale, float& angle)
{
    angle = CalcGraphicRelativeBasis(graphic, relativeTo, origin, scale);
}

int GetPlatform() { return GetCurrentPlatform(); }

std::string LeftPart(const std::string& text, unsigned count) { return text.substr(0, count); }

std::string RightPart(const std::string& text, unsigned count)
{
    // A count past the end gives the whole text; LeftPart needs no such check because substr
    // clamps the length.
    return count >= text.size() ? text : text.substr(text.size() - count);
}

bool SetAchievement(iPhoneGC* self, const std::string& achievementId, int percentage)
{
    return self->SetGameKitAchievement(achievementId, percentage, true);
}

} // namespace Zobrel
