#pragma once

#include "Bindings/ToluaBase.h"
#include "Common/Core/Vector2.h"

#include <box2d/box2d.h>

struct lua_State;

// The ray-cast callback scripts implement, and the callback classes through
// which scripts serve as a world's listeners and callbacks. Box2D calls these
// in the middle of a step, query or ray cast: a script error there must not
// unwind through Box2D (it would stay locked, its step half done), so each
// script method runs under a protected call; on error the callback answers
// the neutral value and the error is raised once Box2D has returned. A
// script that calls one of these itself gets the error at once.

// Box2D's ray-cast callback with the engine's vector type.
struct b2ZobrelRayCastCallback : b2RayCastCallback {
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;
    virtual float ReportFixture(b2Fixture* fixture, const Zobrel::Vector2& point, const Zobrel::Vector2& normal,
        float fraction)
        = 0;
};

class Lua__b2ContactFilter : public b2ContactFilter {
public:
    ~Lua__b2ContactFilter() override;
    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
    bool b2ContactFilter__ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
    {
        return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
    }

private:
    Zobrel::ToluaBase instance_;
};

class Lua__b2ContactListener : public b2ContactListener {
public:
    ~Lua__b2ContactListener() override;
    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }
    void BeginContact(b2Contact* contact) override { Notify("BeginContact", contact); }
    void EndContact(b2Contact* contact) override { Notify("EndContact", contact); }
    void b2ContactListener__BeginContact(b2Contact* contact) { b2ContactListener::BeginContact(contact); }
    void b2ContactListener__EndContact(b2Contact* contact) { b2ContactListener::EndContact(contact); }

private:
    void Notify(const char* method, b2Contact* contact);

    Zobrel::ToluaBase instance_;
};

class Lua__b2DestructionListener : public b2DestructionListener {
public:
    ~Lua__b2DestructionListener() override;
    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

private:
    Zobrel::ToluaBase instance_;
};

class Lua__b2QueryCallback : public b2QueryCallback {
public:
    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }
    bool ReportFixture(b2Fixture* fixture) override;

private:
    Zobrel::ToluaBase instance_;
};

class Lua__b2ZobrelRayCastCallback : public b2ZobrelRayCastCallback {
public:
    void tolua__set_instance(lua_State* L, int index) { instance_.SetInstance(L, index); }
    using b2ZobrelRayCastCallback::ReportFixture;
    float ReportFixture(b2Fixture* fixture, const Zobrel::Vector2& point, const Zobrel::Vector2& normal,
        float fraction) override;

private:
    Zobrel::ToluaBase instance_;
};
