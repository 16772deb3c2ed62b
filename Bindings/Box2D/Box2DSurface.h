#pragma once

// What the physics block's wrappers call where scripts see Box2D's older
// surface: vectors as the engine's Vector2, the older names and shape type
// numbers, the checks that keep Box2D from aborting, and the records of
// which bodies, fixtures and joints are still alive.

#include "Bindings/Box2D/Box2DCallbacks.h"
#include "Bindings/Box2D/Box2DWorlds.h"
#include "Bindings/ToluaHelpers.h"
#include "Common/Core/Aabb2.h"
#include "Common/Core/Matrix32.h"
#include "Common/Core/Vector2.h"

#include <box2d/box2d.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

struct lua_State;

// The joint kind scripts know as the line joint is Box2D's wheel joint.
constexpr int e_lineJoint = e_wheelJoint;

namespace Zobrel {

// Self or an argument of a Box2D world, body, fixture, joint, shape, contact
// or edge: a script error when the object no longer exists, also when Box2D
// has put another object in its memory since; nil reads as null for
// arguments.
void* ToluaToLiveBox2D(lua_State* L, int index, const char* typeName, const char* member = nullptr);
// The same check without the error: whether `object`, which the script value
// at `index` points to, still exists (`name` without "const ").
bool IsLiveBox2D(lua_State* L, int index, void* object, const char* name);
// The shape a fixture definition holds (tied to the definition's script
// value at `definition`, see OpenBox2DBlock): null for none, a script error
// when it has gone since.
const b2Shape* FixtureDefinitionShape(lua_State* L, int definition);
// A body, fixture, joint or shape (`typeName` "b2Body" ... "b2Shape"), under
// the generation of the world's record of it, so that a script value kept
// past the object's end never reaches the next object at its address.
// Joints and shapes go out under their concrete class.
void PushScriptBox2D(lua_State* L, void* object, const char* typeName);
// A shape: polygons and circles under their own class, the edges a two-point
// polygon turns into under the plain shape class.
void PushScriptShape(lua_State* L, void* shape, const char* typeName);

// Filter copies are values kept inside their userdata.
template <>
inline constexpr bool IsUserdataValue<b2Filter> = true;

template <>
struct ScriptConstruction<b2World> {
    static b2World* New(const Vector2& gravity, bool allowSleeping = false)
    {
        return Box2DWorlds::Create(b2Vec2(gravity.x, gravity.y), allowSleeping);
    }
};

// Body definitions start without a body type of their own (see
// Box2DScript::SetType).
template <>
struct ScriptConstruction<b2BodyDef> {
    static b2BodyDef* New();
};

// The classes of the callbacks and listeners scripts make.
template <class T>
concept Box2DCallbackClass = std::is_base_of_v<b2ContactListener, T> || std::is_base_of_v<b2ContactFilter, T>
    || std::is_base_of_v<b2DestructionListener, T> || std::is_base_of_v<b2QueryCallback, T>
    || std::is_base_of_v<b2RayCastCallback, T>;

// A world goes with everything it holds; a listener leaves every world that
// calls it. Either names nothing afterwards. (The collectors.) A listener
// Box2D may still call (a world dropped it inside its own callback) is freed
// once it is done with it.
void ToluaDelete(lua_State* L, b2World* world);
template <Box2DCallbackClass T>
void ToluaDelete(lua_State* L, T* listener)
{
    if (!listener)
        return;
    Box2DWorlds::ForgetListener(static_cast<void*>(listener));
    ReleaseFromLua(L, 1);
    ForgetDestroyedValue(L, 1);
    Box2DWorlds::DeleteWhenUnused(
        static_cast<void*>(listener), [](const void* unused) { delete static_cast<const T*>(unused); });
}

// `delete`: the same, but neither may go while Box2D is running them (Box2D
// would call into freed memory once the script's callback returned), and a
// listener is the script's to delete only as the class it was made as or a
// base of it.
void ToluaScriptDelete(lua_State* L, b2World* world);
void CheckListenerNotInUse(lua_State* L, const void* listener);
template <Box2DCallbackClass T>
void ToluaScriptDelete(lua_State* L, T* listener)
{
    if (!listener)
        return;
    CheckScriptMayDestroy(L, 1, "delete");
    CheckListenerNotInUse(L, static_cast<void*>(listener));
    ToluaDelete(L, listener);
}

namespace Box2DScript {

    inline b2Vec2 ToB2(const Vector2& v) { return b2Vec2(v.x, v.y); }
    inline Vector2 ToVector2(const b2Vec2& v) { return Vector2(v.x, v.y); }

    // World.
    void SetWorldDestructionListener(b2World* self, lua_State* L, int listener);
    void SetWorldContactFilter(b2World* self, lua_State* L, int filter);
    void SetWorldContactListener(b2World* self, lua_State* L, int listener);
    b2Body* CreateWorldBody(b2World* self, lua_State* L, const b2BodyDef* definition);
    void DestroyWorldBody(b2World* self, lua_State* L, b2Body* body);
    void StepWorld(b2World* self, lua_State* L, float timeStep, int velocityIterations, int positionIterations);
    void QueryWorld(b2World* self, lua_State* L, b2QueryCallback* callback, const Aabb2& box);
    void RayCastWorld(b2World* self, lua_State* L, b2ZobrelRayCastCallback* callback, const Vector2& point1,
        const Vector2& point2);
    Vector2 GetGravity(b2World* self);
    void SetGravity(b2World* self, const Vector2& gravity);

    // Body definition.
    int GetType(b2BodyDef* self);
    void SetType(b2BodyDef* self, int type);
    Vector2 GetPosition(b2BodyDef* self);
    void SetPosition(b2BodyDef* self, const Vector2& position);
    Vector2 GetLinearVelocity(b2BodyDef* self);
    void SetLinearVelocity(b2BodyDef* self, const Vector2& velocity);
    bool GetActive(b2BodyDef* self);
    void SetActive(b2BodyDef* self, bool active);
    float GetInertiaScale(b2BodyDef* self);
    void SetInertiaScale(b2BodyDef* self, float scale);

    // Body.
    b2Fixture* CreateBodyFixture(b2Body* self, lua_State* L, const b2FixtureDef* definition);
    b2Fixture* CreateBodyFixture(b2Body* self, lua_State* L, const b2Shape* shape, float density);
    void DestroyBodyFixture(b2Body* self, lua_State* L, b2Fixture* fixture);
    void SetBodyTransform(b2Body* self, lua_State* L, const Vector2& position, float angle);
    Matrix32 GetBodyTransform(b2Body* self);
    Vector2 GetBodyPosition(b2Body* self);
    Vector2 GetBodyWorldCenter(b2Body* self);
    Vector2 GetBodyLocalCenter(b2Body* self);
    void ApplyBodyForce(b2Body* self, const Vector2& force, const Vector2& point);
    void ApplyBodyLinearImpulse(b2Body* self, const Vector2& impulse, const Vector2& point);
    void ApplyBodyTorque(b2Body* self, float torque);
    void ApplyBodyAngularImpulse(b2Body* self, float impulse);
    Vector2 GetBodyWorldPoint(b2Body* self, const Vector2& point);
    Vector2 GetBodyWorldVector(b2Body* self, const Vector2& vector);
    Vector2 GetBodyLocalPoint(b2Body* self, const Vector2& point);
    Vector2 GetBodyLocalVector(b2Body* self, const Vector2& vector);
    Vector2 GetBodyVelocityFromWorldPoint(b2Body* self, const Vector2& point);
    Vector2 GetBodyVelocityFromLocalPoint(b2Body* self, const Vector2& point);
    Vector2 GetLinearVelocity(b2Body* self);
    void SetLinearVelocity(b2Body* self, const Vector2& velocity);
    int GetType(b2Body* self);
    void SetType(lua_State* L, b2Body* self, int type);
    bool GetBullet(b2Body* self);
    void SetBullet(b2Body* self, bool on);
    bool GetSleepingAllowed(b2Body* self);
    void SetSleepingAllowed(b2Body* self, bool on);
    bool GetAwake(b2Body* self);
    void SetAwake(b2Body* self, bool on);
    bool GetActive(b2Body* self);
    void SetActive(lua_State* L, b2Body* self, bool on);
    bool GetFixedRotation(b2Body* self);
    void SetFixedRotation(b2Body* self, bool on);

    // Fixtures and shapes.
    int GetFixtureType(b2Fixture* self);
    bool TestFixturePoint(b2Fixture* self, const Vector2& point);
    float GetDensity(b2Fixture* self);
    void SetDensity(b2Fixture* self, float density);
    bool GetSensor(b2Fixture* self);
    void SetSensor(b2Fixture* self, bool on);
    int GetShapeType(b2Shape* self);
    Vector2 GetM_p(b2CircleShape* self);
    void SetM_p(b2CircleShape* self, const Vector2& centre);
    void SetPolygon(b2PolygonShape* self, lua_State* L, int vertices);
    void SetPolygonAsBox(b2PolygonShape* self, float hx, float hy, const Vector2& centre, float angle);
    void SetPolygonAsEdge(b2PolygonShape* self, const Vector2& v1, const Vector2& v2);
    Vector2 GetM_centroid(b2PolygonShape* self);
    void SetM_centroid(b2PolygonShape* self, const Vector2& centroid);

    // Contacts and contact filters.
    int GetContactPointCount(b2Contact* self);
    void GetContactWorldManifold(b2Contact* self, lua_State* L, b2WorldManifold* manifold);
    // Box2D's own filtering reads both fixtures' filters.
    bool FilterShouldCollide(b2ContactFilter* self, lua_State* L, b2Fixture* fixtureA, b2Fixture* fixtureB);
    bool FilterShouldCollideByDefault(
        Lua__b2ContactFilter* self, lua_State* L, b2Fixture* fixtureA, b2Fixture* fixtureB);
    Vector2 GetNormal(b2WorldManifold* self);
    void SetNormal(b2WorldManifold* self, const Vector2& normal);

} // namespace Box2DScript
} // namespace Zobrel
