#include "Bindings/Box2D/Box2DCallbacks.h"

#include "Bindings/Box2D/Box2DSurface.h"
#include "Bindings/Box2D/Box2DWorlds.h"

#include <lua.hpp>
#include <tolua++.h>

using namespace Zobrel;

namespace {

// Held by each callback from before the look-up of its script method, which
// may run script code (an `__index` function) as the method itself may: a
// script deleting the listener meanwhile gets a script error instead of
// leaving the callback in freed memory.
class InUse {
public:
    explicit InUse(const void* listener)
        : listener(listener)
    {
        Box2DWorlds::MarkCallbackInUse(listener, 1);
    }
    ~InUse() { Box2DWorlds::MarkCallbackInUse(listener, -1); }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

private:
    const void* listener;
};

// The script method `name` pushed as PushMethod pushes it. The look-up may
// run script code (an `__index` function): its error is kept like the
// method's own, and the callback answers as for a missing method.
ScriptMethodCall PushMethodKept(const ToluaBase& instance, const char* name)
{
    bool failed;
    ScriptMethodCall call = instance.ProtectedPushMethod(name, failed);
    if (failed)
        Box2DCallbackErrors::Report(call.GetState());
    return call;
}

// What PushMethod pushed plus `argumentCount` arguments, called protected.
// False after an error, which is kept while Box2D runs the callback.
bool CallKept(ScriptMethodCall& call, int argumentCount, int resultCount)
{
    bool called;
    {
        // What the script method calls raises its errors at once, to the
        // method's own protected call.
        const Box2DCallbackErrors::Scope scriptRuns(false);
        called = call.ProtectedCall(argumentCount, resultCount);
    }
    if (!called)
        Box2DCallbackErrors::Report(call.GetState());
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
    const InUse busy(this);
    ScriptMethodCall call = PushMethodKept(instance_, "ShouldCollide");
    if (!call)
        return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
    lua_State* L = call.GetState();
    PushFixture(L, fixtureA);
    PushFixture(L, fixtureB);
    if (!CallKept(call, 2, 1))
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
    const InUse busy(this);
    ScriptMethodCall call = PushMethodKept(instance_, method);
    if (!call)
        return;
    tolua_pushusertype(call.GetState(), contact, "b2Contact");
    CallKept(call, 1, 0);
}

Lua__b2DestructionListener::~Lua__b2DestructionListener()
{
    Box2DWorlds::ForgetListener(this);
}

void Lua__b2DestructionListener::SayGoodbye(b2Joint* joint)
{
    const InUse busy(this);
    ScriptMethodCall call = PushMethodKept(instance_, "SayGoodbye");
    if (!call) {
        ReportNotImplemented(instance_, "b2DestructionListener::SayGoodbye");
        return;
    }
    PushScriptBox2D(call.GetState(), joint, "b2Joint");
    CallKept(call, 1, 0);
}

void Lua__b2DestructionListener::SayGoodbye(b2Fixture* fixture)
{
    const InUse busy(this);
    ScriptMethodCall call = PushMethodKept(instance_, "SayGoodbye");
    if (!call) {
        ReportNotImplemented(instance_, "b2DestructionListener::SayGoodbye");
        return;
    }
    PushFixture(call.GetState(), fixture);
    CallKept(call, 1, 0);
}

bool Lua__b2QueryCallback::ReportFixture(b2Fixture* fixture)
{
    const InUse busy(this);
    ScriptMethodCall call = PushMethodKept(instance_, "ReportFixture");
    if (!call) {
        ReportNotImplemented(instance_, "b2QueryCallback::ReportFixture");
        return false;
    }
    lua_State* L = call.GetState();
    PushFixture(L, fixture);
    if (!CallKept(call, 1, 1))
        return false;
    const bool answer = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return answer;
}

float Lua__b2ZobrelRayCastCallback::ReportFixture(b2Fixture* fixture, const Vector2& point, const Vector2& normal,
    float fraction)
{
    const InUse busy(this);
    ScriptMethodCall call = PushMethodKept(instance_, "ReportFixture");
    if (!call) {
        ReportNotImplemented(instance_, "b2ZobrelRayCastCallback::ReportFixture");
        return 0.0f;
    }
    lua_State* L = call.GetState();
    PushFixture(L, fixture);
    // They live only during the call.
    call.PushConstReference(&point, "const Zobrel::Vector2");
    call.PushConstReference(&normal, "const Zobrel::Vector2");
    lua_pushnumber(L, fraction);
    if (!CallKept(call, 4, 1))
        return 0.0f;
    const float answer = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return answer;
}
