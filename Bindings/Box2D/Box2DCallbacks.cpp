#include "Bindings/Box2D/Box2DCallbacks.h"

#include "Bindings/Box2D/Box2DSurface.h"
#include "Bindings/Box2D/Box2DWorlds.h"

#include <lua.hpp>
#include <tolua++.h>

using namespace Zobrel;

namespace {

// What PushMethod pushed plus `argumentCount` arguments, called protected.
// False after an error, which is kept while Box2D runs the callback.
bool CallKept(const ToluaBase& instance, int argumentCount, int resultCount)
{
    lua_State* L = instance.GetState();
    bool called;
    {
        // What the script method calls raises its errors at once, to the
        // method's own protected call.
        const Box2DCallbackErrors::Scope scriptRuns(false);
        called = instance.ProtectedCall(argumentCount, resultCount);
    }
    if (!called)
        Box2DCallbackErrors::Report(L);
    return called;
}

// An abstract operation the script did not implement: the error the
// engine's callback records give (ToluaBase::AbstractCall).
void ReportNotImplemented(const ToluaBase& instance, const char* operation)
{
    Box2DCallbackErrors::Report(instance.PushAbstractCallError(operation));
}

void PushFixture(lua_State* L, b2Fixture* fixture)
{
    PushScriptBox2D(L, fixture, "b2Fixture");
}

} // namespace

float b2ZobrelRayCastCallback::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
    float fraction)
{
    return ReportFixture(fixture, Vector2 { point.x, point.y }, Vector2 { normal.x, normal.y }, fraction);
}

Lua__b2ContactFilter::~Lua__b2ContactFilter()
{
    Box2DWorlds::ForgetListener(this);
}

bool Lua__b2ContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    if (!instance_.PushMethod("ShouldCollide"))
        return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
    lua_State* L = instance_.GetState();
    PushFixture(L, fixtureA);
    PushFixture(L, fixtureB);
    if (!CallKept(instance_, 2, 1))
        return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
    const bool answer = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return answer;
}

Lua__b2ContactListener::~Lua__b2ContactListener()
{
    Box2DWorlds::ForgetListener(this);
}

void Lua__b2ContactListener::Notify(const char* method, b2Contact* contact)
{
    if (!instance_.PushMethod(method))
        return;
    tolua_pushusertype(instance_.GetState(), contact, "b2Contact");
    CallKept(instance_, 1, 0);
}

Lua__b2DestructionListener::~Lua__b2DestructionListener()
{
    Box2DWorlds::ForgetListener(this);
}

void Lua__b2DestructionListener::SayGoodbye(b2Joint* joint)
{
    if (!instance_.PushMethod("SayGoodbye")) {
        ReportNotImplemented(instance_, "b2DestructionListener::SayGoodbye");
        return;
    }
    PushScriptBox2D(instance_.GetState(), joint, "b2Joint");
    CallKept(instance_, 1, 0);
}

void Lua__b2DestructionListener::SayGoodbye(b2Fixture* fixture)
{
    if (!instance_.PushMethod("SayGoodbye")) {
        ReportNotImplemented(instance_, "b2DestructionListener::SayGoodbye");
        return;
    }
    PushFixture(instance_.GetState(), fixture);
    CallKept(instance_, 1, 0);
}

bool Lua__b2QueryCallback::ReportFixture(b2Fixture* fixture)
{
    if (!instance_.PushMethod("ReportFixture")) {
        ReportNotImplemented(instance_, "b2QueryCallback::ReportFixture");
        return false;
    }
    lua_State* L = instance_.GetState();
    PushFixture(L, fixture);
    if (!CallKept(instance_, 1, 1))
        return false;
    const bool answer = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return answer;
}

float Lua__b2ZobrelRayCastCallback::ReportFixture(b2Fixture* fixture, const Vector2& point, const Vector2& normal,
    float fraction)
{
    if (!instance_.PushMethod("ReportFixture")) {
        ReportNotImplemented(instance_, "b2ZobrelRayCastCallback::ReportFixture");
        return 0.0f;
    }
    lua_State* L = instance_.GetState();
    PushFixture(L, fixture);
    // They live only during the call.
    instance_.PushConstReference(&point, "const Zobrel::Vector2");
    instance_.PushConstReference(&normal, "const Zobrel::Vector2");
    lua_pushnumber(L, fraction);
    if (!CallKept(instance_, 4, 1))
        return 0.0f;
    const float answer = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return answer;
}
