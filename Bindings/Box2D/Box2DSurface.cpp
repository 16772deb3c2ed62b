/*
 * Lets Lua scripts drive Box2D through tolua++ wrappers while refusing what would crash or abort
 * Box2D. A wrapper first fetches self and each argument through ToluaToLiveBox2D, which checks by
 * class name that the object still lives: by membership in Box2DWorlds' records for worlds,
 * contacts and edges, and by comparing generations for shapes, bodies, fixtures and joints. The
 * Box2DScript functions then check the world is unlocked and that the bodies can still be weighed.
 * They run the Box2D call inside Box2DWorlds::RunCallbacks so listeners reach scripts, note
 * objects created or destroyed, and reapply the stored inertia scale after each step that may
 * change mass. State shared across calls: UnknownBodyTypes and the per-literal class cache.
 */
#include "Bindings/Box2D/Box2DSurface.h"

#include "Common/App/ScriptObjects.h"
#include "Common/App/ScriptValueTies.h"

#include <lua.hpp>
#include <tolua++.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Zobrel {

namespace {

    // Exact names only; a name with the "const " prefix must be stripped before it gets here.
    bool IsShapeName(const char* name)
    {
        return std::strcmp(name, "b2Shape") == 0 || std::strcmp(name, "b2CircleShape") == 0
            || std::strcmp(name, "b2PolygonShape") == 0;
    }

    // Bodies, fixtures and every class whose name ends in "Joint". For "b2WheelJoint" (length 12)
    // the compare starts at offset 7 and matches. The length test keeps a bare "Joint" out and
    // keeps the offset from going below the start.
    bool IsTrackedName(const char* name)
    {
        const size_t length = std::strlen(name);
        return std::strcmp(name, "b2Body") == 0 || std::strcmp(name, "b2Fixture") == 0
            || (length > 5 && std::strcmp(name + length - 5, "Joint") == 0);
    }

    // Whether the script value at `index` names the object the world now
    // holds at its address, not an earlier one whose memory Box2D reused.
    bool IsCurrent(lua_State* L, int index, const void* object, bool shape)
    {
        // Empty when the script value carries no generation.
        const std::optional<std::uint32_t> generation = LuaToBox2DGeneration(L, index);
        // Zero when no world records an object at this address.
        const std::uint32_t current = Box2DWorlds::GenerationOf(object);
        // A shape the script made itself belongs to no world and carries no
        // generation.
        if (shape)
            return !generation || *generation == 0 || *generation == current;
        // A body, fixture or joint needs a world to hold something at the address. A value without
        // a generation is then taken as current.
        return current != 0 && (!generation || *generation == current);
    }

    // Which record tells whether an object of the class is still alive.
    enum class LiveRecord { World, Contact, ContactEdge, JointEdge, Shape, Tracked, None };

    // The exact names are tested before the "Joint" suffix test; any name left unmatched gets
    // None, which IsLiveBox2D treats as alive.
    LiveRecord RecordOf(const char* name)
    {
        if (std::strcmp(name, "b2World") == 0)
            return LiveRecord::World;
        if (std::strcmp(name, "b2Contact") == 0)
            return LiveRecord::Contact;
        if (std::strcmp(name, "b2ContactEdge") == 0)
            return LiveRecord::ContactEdge;
        if (std::strcmp(name, "b2JointEdge") == 0)
            return LiveRecord::JointEdge;
        if (IsShapeName(name))
            return LiveRecord::Shape;
        return IsTrackedName(name) ? LiveRecord::Tracked : LiveRecord::None;
    }

    // Wrappers name the class with a string literal: each literal's record is
    // worked out from its text once, not at every call.
    LiveRecord RecordOfLiteral(const char* name)
    {
        // One cached answer per slot, keyed by the literal's address rather than its text.
        struct Entry {
            const char* literal = nullptr;
            LiveRecord record = LiveRecord::None;
        };
        // 64 slots. A clash just overwrites the slot and recomputes the next time.
        static Entry entries[64];
        // The low three bits are dropped before taking the slot. For example, address 0x1040 >> 3
        // = 520, and 520 % 64 = slot 8.
        Entry& entry = entries[(reinterpret_cast<std::uintptr_t>(name) >> 3) % std::size(entries)];
        // Compared by pointer, so the same text at another address gets its own lookup.
        if (entry.literal != name)
            entry = { name, RecordOf(name) };
        return entry.record;
    }

} // namespace

// Worlds, contacts and edges are looked up by address in Box2DWorlds' records. Shapes and tracked
// classes compare the script value's generation against the world's.
bool IsLiveBox2D(lua_State* L, int index, void* object, const char* name)
{
    switch (RecordOfLiteral(name)) {
    case LiveRecord::World:
        return Box2DWorlds::IsWorld(static_cast<b2World*>(object));
    case LiveRecord::Contact:
        return Box2DWorlds::IsLiveContact(object);
    case LiveRecord::ContactEdge:
        return Box2DWorlds::IsLiveContactEdge(object);
    case LiveRecord::JointEdge:
        return Box2DWorlds::IsLiveJointEdge(object);
    case LiveRecord::Shape:
        return IsCurrent(L, index, object, true);
    case LiveRecord::Tracked:
        return IsCurrent(L, index, object, false);
    case LiveRecord::None:
        break;
    }
    // Classes with no record, such as definitions, always count as alive.
    return true;
}

// Index 1 is read as the method's self and every other index as an argument, each with the member
// name for tolua++'s messages.
void* ToluaToLiveBox2D(lua_State* L, int index, const char* typeName, const char* member)
{
    void* object = index == 1 ? ToluaToSelf(L, typeName, member) : ToluaToPointer(L, index, typeName, member);
    // A nil argument comes back null without a liveness check.
    if (!object)
        return nullptr;
    // "const b2Shape" is looked up as "b2Shape". The pointer still points into the caller's
    // literal, so the cache keys on a stable address.
    const char* name = std::strncmp(typeName, "const ", 6) == 0 ? typeName + 6 : typeName;
    if (!IsLiveBox2D(L, index, object, name))
        luaL_error(L, "Attempt to access destroyed %s", name);
    return object;
}

// Reads the shape tied to the definition's script value rather than the definition's own shape
// field.
const b2Shape* FixtureDefinitionShape(lua_State* L, int definition)
{
    // Leaves the tied value on top of the stack.
    ScriptValueTies::PushTied(L, definition);
    // The pushed value sits above the definition at `definition`, so its absolute index is never 1
    // and it is read as an argument, not as self.
    const auto* shape = static_cast<const b2Shape*>(ToluaToLiveBox2D(L, lua_gettop(L), "const b2Shape"));
    // Pops only the tied value, leaving the stack as it was on entry.
    lua_pop(L, 1);
    return shape;
}

// The generation is read before the class is known; shapes read their own in PushScriptShape.
void PushScriptBox2D(lua_State* L, void* object, const char* typeName)
{
    const std::uint32_t generation = Box2DWorlds::GenerationOf(object);
    if (std::strcmp(typeName, "b2Shape") == 0) {
        // Shapes go by their Box2D type, so edges get separate handling.
        PushScriptShape(L, object, typeName);
    } else if (std::strcmp(typeName, "b2Joint") == 0) {
        // A joint no world holds (a definition's pointer to a destroyed one)
        // has no kind left to read.
        if (generation)
            LuaPushBox2DType(L, object, typeName, generation);
        else
            lua_pushnil(L);
    } else {
        // Bodies, fixtures and other classes are pushed as the named class, with generation zero
        // when no world holds them.
        LuaPushBox2DValue(L, object, typeName, generation);
    }
}

// Both branches pass along the world's generation for the shape, or zero for a shape the script
// made.
void PushScriptShape(lua_State* L, void* shape, const char* typeName)
{
    const std::uint32_t generation = Box2DWorlds::GenerationOf(shape);
    // A null shape skips the type read and goes to LuaPushBox2DType.
    if (shape && static_cast<b2Shape*>(shape)->GetType() == b2Shape::e_edge)
        LuaPushBox2DValue(L, shape, "b2Shape", generation);
    else
        LuaPushBox2DType(L, shape, typeName, generation);
}

// Ignores null and any address no longer registered as a world, so a second delete does nothing.
void ToluaDelete(lua_State* L, b2World* world)
{
    if (!world || !Box2DWorlds::IsWorld(world))
        return;
    // The script value at argument 1 is released and forgotten before Box2DWorlds::Destroy frees
    // the world and everything it holds.
    ReleaseFromLua(L, 1);
    ForgetDestroyedValue(L, 1);
    Box2DWorlds::Destroy(world);
}

// IsBusy is true while the world steps or runs a query. Script deletion then stops with an error
// instead of freeing memory Box2D is still using.
void ToluaScriptDelete(lua_State* L, b2World* world)
{
    if (world && Box2DWorlds::IsBusy(world) && Box2DWorlds::IsWorld(world))
        luaL_error(L, "b2World deleted while it is stepping or being queried");
    ToluaDelete(L, world);
}

// Raises an error instead of returning false, so a caller goes on only when no world is calling
// the listener.
void CheckListenerNotInUse(lua_State* L, const void* listener)
{
    if (Box2DWorlds::IsListenerInUse(listener))
        luaL_error(L, "Box2D listener deleted while the world calls it");
}

namespace Box2DScript {

    namespace {

        // Box2D's body types run contiguously from static through kinematic to dynamic, so one
        // range test covers all three.
        bool IsBodyType(int type) { return type >= b2_staticBody && type <= b2_dynamicBody; }

        // A type Box2D does not know never goes into a definition, where it
        // would not be a value of Box2D's enumeration; the definition keeps
        // it here, for reading back and for CreateBody's error. Every
        // definition is made by ScriptConstruction, which clears the entry
        // an earlier definition at its address left.
        std::unordered_map<const b2BodyDef*, int> UnknownBodyTypes;

        // Used both as the smallest polygon area accepted by SetPolygon and as the threshold in
        // HasMass.
        constexpr float MinimumArea = b2_epsilon;

        // Scripts number shapes as the older Box2D did: circle 0, polygon 1;
        // the edges a two-point polygon becomes count as polygons.
        int ScriptShapeType(const b2Shape* shape)
        {
            // Any other shape, such as a chain, reads as -1.
            switch (shape->GetType()) {
            case b2Shape::e_circle:
                return 0;
            case b2Shape::e_edge:
            case b2Shape::e_polygon:
                return 1;
            default:
                return -1;
            }
        }

        // The world a living body belongs to, for the checks below.
        b2World* WorldOf(const b2Body* body) { return Box2DWorlds::FindWorld(body); }

        // The shoelace sum gives twice the area, positive for counter-clockwise order. For the
        // unit square (0,0),(1,0),(1,1),(0,1) the terms are 0, 1, 1 and 0, which sum to 2.
        float SignedDoubleArea(const b2Vec2* vertices, int count)
        {
            float area = 0.0f;
            for (int i = 0; i < count; ++i)
                area += b2Cross(vertices[i], vertices[(i + 1) % count]);
            return area;
        }

        // Box2D's own area sum, about the first vertex: it asserts on a
        // polygon of fewer than three vertices or without area
        // (counter-clockwise) whenever it weighs a body with it.
        bool HasMass(const b2PolygonShape& polygon)
        {
            // Two-point polygons stored by SetTwoPointPolygon land here and count as massless.
            if (polygon.m_count < 3)
                return false;
            // The area is taken about the first vertex, matching Box2D's own mass sum.
            const b2Vec2 origin = polygon.m_vertices[0];
            float area = 0.0f;
            for (int i = 0; i < polygon.m_count; ++i) {
                const b2Vec2 next = polygon.m_vertices[i + 1 < polygon.m_count ? i + 1 : 0];
                // For the counter-clockwise unit square the terms sum to 1 and pass. The same
                // square clockwise sums to -1 and fails.
                area += 0.5f * b2Cross(polygon.m_vertices[i] - origin, next - origin);
            }
            // Clockwise or degenerate vertex lists never pass, since their area is not above the
            // threshold.
            return area > MinimumArea;
        }

        // A body's mass as Box2D sums it, fixture by fixture.
        struct MassSum {
            // Running totals over the fixtures weighed so far.
            float mass = 0.0f;
            // Each centre times its mass; divided by the total only when checked.
            b2Vec2 weightedCenter = b2Vec2_zero;
            float inertia = 0.0f;

            // Returns false only for a polygon Box2D would assert on.
            bool Add(const b2Shape* shape, float density)
            {
                // Box2D skips fixtures of zero density when weighing, so they never fail the
                // check.
                if (density <= 0.0f)
                    return true;
                // Only polygons are area-checked; circles and edges go straight to ComputeMass.
                if (shape->GetType() == b2Shape::e_polygon
                    && !HasMass(*static_cast<const b2PolygonShape*>(shape)))
                    return false;
                b2MassData data;
                shape->ComputeMass(&data, density);
                mass += data.mass;
                weightedCenter += data.mass * data.center;
                inertia += data.I;
                return true;
            }

            // Box2D moves the inertia to the centre of mass and asserts it
            // stays positive; its float sums can leave none for a sliver far
            // from the body's origin.
            bool CentralInertiaIsSound() const
            {
                // Only a positive inertia is tested; a sum without one passes.
                if (!(inertia > 0.0f))
                    return true;
                b2Vec2 center = weightedCenter;
                // With zero mass the weighted centre stays unscaled.
                if (mass > 0.0f)
                    center *= 1.0f / mass;
                // Parallel-axis shift. With mass 2, centre (3,0) and inertia 20: 20 - 2*9 = 2,
                // which passes. Inertia 18 leaves 0, which fails.
                return inertia - mass * b2Dot(center, center) > 0.0f;
            }
        };

        // Only such bodies have their inertia moved to the centre of mass.
        bool SpinsFreely(const b2Body* body)
        {
            return body->GetType() == b2_dynamicBody && !body->IsFixedRotation();
        }

        // Massless: a polygon without area has a density. Spinless: nothing is left after
        // centring.
        enum class MassFault { None, Massless, Spinless };

        // Whether Box2D may weigh the body's fixtures (but `skipped`) and
        // `extra` with `extraDensity` without aborting; `spins` tells whether
        // it then centres the inertia (a free dynamic body).
        MassFault FindMassFault(const b2Body* body, const b2Fixture* skipped, const b2Shape* extra,
            float extraDensity, bool spins)
        {
            // The extra shape is added first to mirror Box2D's order, so float rounding matches.
            MassSum sum;
            // Box2D puts a new fixture first in the body's list.
            if (extra && !sum.Add(extra, extraDensity))
                return MassFault::Massless;
            for (const b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
                // `skipped` is the fixture being removed, or the one whose density `extra`
                // replaces.
                if (fixture != skipped && !sum.Add(fixture->GetShape(), fixture->GetDensity()))
                    return MassFault::Massless;
            }
            // Without spins the centring check is skipped entirely.
            return !spins || sum.CentralInertiaIsSound() ? MassFault::None : MassFault::Spinless;
        }

        // For setters, which cannot raise an error and so just keep the old value.
        bool MassShapesAreSound(const b2Body* body, const b2Fixture* skipped, const b2Shape* extra,
            float extraDensity, bool spins)
        {
            return FindMassFault(body, skipped, extra, extraDensity, spins) == MassFault::None;
        }

        // Raises a script error on a fault; luaL_error does not return.
        void CheckMassShapes(lua_State* L, const b2Body* body, const b2Fixture* skipped, const b2Shape* extra,
            float extraDensity)
        {
            // The spin test is taken from the body's current type and rotation setting.
            switch (FindMassFault(body, skipped, extra, extraDensity, SpinsFreely(body))) {
            case MassFault::Massless:
                luaL_error(L, "b2PolygonShape without area cannot have a density");
                break;
            case MassFault::Spinless:
                luaL_error(L, "fixtures without rotational inertia about their centre of mass");
                break;
            case MassFault::None:
                break;
            }
        }

        // The older Box2D's inertia scale, kept in the definition's user data
        // (which scripts never see) and so in the body's.
        float InertiaScaleOf(uintptr_t stored) { return stored ? std::bit_cast<float>(static_cast<uint32_t>(stored)) : 1.0f; }

        void ApplyInertiaScale(b2Body* body)
        {
            // Box2D copies the definition's user data into the body, which carries the scale over.
            const float scale = InertiaScaleOf(body->GetUserData().pointer);
            // Scale 1 or a body that does not spin leaves the mass untouched.
            if (scale == 1.0f || body->GetType() != b2_dynamicBody || body->IsFixedRotation())
                return;
            b2MassData mass;
            body->GetMassData(&mass);
            // Mass times the squared distance of the centre from the body's origin.
            const float shift = mass.mass * b2Dot(mass.center, mass.center);
            const float centralInertia = (mass.I - shift) * scale;
            // A non-positive or NaN result keeps Box2D's own mass data.
            if (!(centralInertia > 0.0f))
                return;
            mass.I = centralInertia + shift;
            // Box2D subtracts the shift again and asserts what is left is positive.
            if (!(mass.I - mass.mass * b2Dot(mass.center, mass.center) > 0.0f))
                return;
            // SetMassData replaces Box2D's own result until the next reweigh, which is why each
            // caller calls this again after mass-changing steps.
            body->SetMassData(&mass);
        }

        // Box2D's polygon routines do not build this; the vertices, normals and centroid are
        // written directly.
        void SetTwoPointPolygon(b2PolygonShape* self, const b2Vec2& v1, const b2Vec2& v2)
        {
            self->m_count = 2;
            self->m_vertices[0] = v1;
            self->m_vertices[1] = v2;
            // b2Cross(v, 1) is v turned clockwise. Vertices (0,0) and (2,0) give normals (0,-1)
            // and (0,1), with centroid (1,0).
            b2Vec2 normal = b2Cross(v2 - v1, 1.0f);
            normal.Normalize();
            self->m_normals[0] = normal;
            self->m_normals[1] = -normal;
            self->m_centroid = 0.5f * (v1 + v2);
        }

        // Writes into the caller's edge and returns it, so that edge must outlive the fixture
        // creation.
        b2Shape* TurnTwoPointPolygonIntoEdge(const b2Shape* shape, b2EdgeShape& edge)
        {
            edge.SetTwoSided(static_cast<const b2PolygonShape*>(shape)->m_vertices[0],
                static_cast<const b2PolygonShape*>(shape)->m_vertices[1]);
            return &edge;
        }

        // The definition is taken by value, so swapping its shape never touches the caller's.
        b2Fixture* CreateFixture(b2Body* self, lua_State* L, b2FixtureDef definition)
        {
            if (!definition.shape)
                luaL_error(L, "b2FixtureDef without a shape");
            // The negated comparison also rejects NaN; isfinite rejects infinity.
            if (!(definition.density >= 0.0f) || !std::isfinite(definition.density))
                luaL_error(L, "b2FixtureDef with a negative density");
            // Box2D cannot add fixtures while the world is stepping or in a callback.
            Box2DWorlds::CheckUnlocked(L, WorldOf(self), "b2Body:CreateFixture");
            b2EdgeShape edge;
            if (definition.shape->GetType() == b2Shape::e_polygon) {
                const auto* polygon = static_cast<const b2PolygonShape*>(definition.shape);
                // A two-point polygon becomes a two-sided edge. Polygons of zero or one vertex
                // stop here; larger ones go on to the mass check.
                if (polygon->m_count == 2)
                    definition.shape = TurnTwoPointPolygonIntoEdge(polygon, edge);
                else if (polygon->m_count < 3)
                    luaL_error(L, "b2PolygonShape with %d vertices", polygon->m_count);
            }
            // The new shape is weighed first, as Box2D places it.
            CheckMassShapes(L, self, nullptr, definition.shape, definition.density);
            // Box2D clones the shape into the fixture, so the local edge may go out of scope
            // afterwards.
            b2Fixture* fixture = self->CreateFixture(&definition);
            Box2DWorlds::NoteCreated(WorldOf(self), fixture);
            // The fixture's own clone is recorded, not the definition's shape.
            Box2DWorlds::NoteCreated(WorldOf(self), fixture->GetShape());
            // Creating a fixture with density makes Box2D reweigh the body, which drops the scale.
            ApplyInertiaScale(self);
            return fixture;
        }

    } // namespace

    void SetWorldDestructionListener(b2World* self, lua_State* L, int listener)
    {
        // Box2DWorlds gets both the listener and its stack index, along with the world.
        Box2DWorlds::SetDestructionListener(
            L, self, static_cast<b2DestructionListener*>(ToluaToPointer(L, listener, "const b2DestructionListener", "SetDestructionListener")), listener);
    }

    void SetWorldContactFilter(b2World* self, lua_State* L, int filter)
    {
        Box2DWorlds::SetContactFilter(
            L, self, static_cast<b2ContactFilter*>(ToluaToPointer(L, filter, "const b2ContactFilter", "SetContactFilter")), filter);
    }

    void SetWorldContactListener(b2World* self, lua_State* L, int listener)
    {
        Box2DWorlds::SetContactListener(
            L, self, static_cast<b2ContactListener*>(ToluaToPointer(L, listener, "const b2ContactListener", "SetContactListener")), listener);
    }

    b2Body* CreateWorldBody(b2World* self, lua_State* L, const b2BodyDef* definition)
    {
        // A nil definition stops with an error.
        if (!definition)
            luaL_error(L, "CreateBody needs a b2BodyDef");
        // A definition given, for example, type 5 by SetType stops here with "unknown body type
        // 5".
        if (const auto unknown = UnknownBodyTypes.find(definition); unknown != UnknownBodyTypes.end())
            luaL_error(L, "b2BodyDef with the unknown body type %d", unknown->second);
        // Box2D asserts on these when it makes the body.
        const bool sound = definition->position.IsValid() && definition->linearVelocity.IsValid()
            && b2IsValid(definition->angle) && b2IsValid(definition->angularVelocity)
            && definition->linearDamping >= 0.0f && definition->angularDamping >= 0.0f;
        if (!sound)
            luaL_error(L, "b2BodyDef with a non-finite value or a negative damping");
        // The lock check comes after the definition checks, so a bad definition reports its own
        // error first.
        Box2DWorlds::CheckUnlocked(L, self, "b2World:CreateBody");
        b2Body* body = self->CreateBody(definition);
        Box2DWorlds::NoteCreated(self, body);
        return body;
    }

    void DestroyWorldBody(b2World* self, lua_State* L, b2Body* body)
    {
        // A null body, or one that is not in this world, is silently ignored.
        if (!body || WorldOf(body) != self)
            return;
        Box2DWorlds::CheckUnlocked(L, self, "b2World:DestroyBody");
        // Box2D tells the destruction listener of the body's joints and
        // fixtures; the body itself is gone for scripts from now on. Gears
        // also hold the bodies of the joints they couple, which Box2D does not
        // follow: they go first.
        Box2DWorlds::NoteDestroyed(body);
        // RunCallbacks lets the destruction and contact listeners reach scripts while the body
        // goes.
        Box2DWorlds::RunCallbacks(self, L, [&] {
            Box2DWorlds::DestroyGearsHolding(self, body);
            self->DestroyBody(body);
        });
    }

    void StepWorld(b2World* self, lua_State* L, float timeStep, int velocityIterations, int positionIterations)
    {
        Box2DWorlds::CheckUnlocked(L, self, "b2World:Step");
        // Motors are driven once per step, before Box2D integrates with the same time step.
        Box2DWorlds::DriveLineMotors(self, timeStep);
        // Listener calls made during the step go through RunCallbacks.
        Box2DWorlds::RunCallbacks(self, L, [&] { self->Step(timeStep, velocityIterations, positionIterations); });
    }

    void QueryWorld(b2World* self, lua_State* L, b2QueryCallback* callback, const Aabb2& box)
    {
        if (!callback)
            luaL_error(L, "QueryAABB needs a b2QueryCallback");
        b2AABB bounds;
        bounds.lowerBound = ToB2(box.mins);
        bounds.upperBound = ToB2(box.maxs);
        // The mark makes a script delete of the callback fail while the query runs.
        Box2DWorlds::MarkCallbackInUse(callback, 1);
        Box2DWorlds::RunCallbacks(self, L, [&] {
            self->QueryAABB(callback, bounds);
            // The mark is dropped inside the callback run, after QueryAABB returns.
            Box2DWorlds::MarkCallbackInUse(callback, -1);
        });
    }

    void RayCastWorld(b2World* self, lua_State* L, b2ZobrelRayCastCallback* callback, const Vector2& point1,
        const Vector2& point2)
    {
        if (!callback)
            luaL_error(L, "RayCast needs a b2ZobrelRayCastCallback");
        // Box2D asserts on a ray without length (or of no length it can
        // measure: not-a-number); it hits nothing.
        if (!(b2DistanceSquared(ToB2(point1), ToB2(point2)) > 0.0f))
            return;
        // Marked as in use during the cast, as for queries.
        Box2DWorlds::MarkCallbackInUse(callback, 1);
        Box2DWorlds::RunCallbacks(self, L, [&] {
            self->RayCast(callback, ToB2(point1), ToB2(point2));
            Box2DWorlds::MarkCallbackInUse(callback, -1);
        });
    }

    Vector2 GetGravity(b2World* self) { return ToVector2(self->GetGravity()); }
    void SetGravity(b2World* self, const Vector2& gravity) { self->SetGravity(ToB2(gravity)); }

    int GetType(b2BodyDef* self)
    {
        // An unknown type stored by SetType takes precedence over the definition's field.
        const auto unknown = UnknownBodyTypes.find(self);
        return unknown != UnknownBodyTypes.end() ? unknown->second : self->type;
    }
    void SetType(b2BodyDef* self, int type)
    {
        // A known type clears any unknown one, so reads and CreateBody see it again.
        if (IsBodyType(type)) {
            UnknownBodyTypes.erase(self);
            self->type = static_cast<b2BodyType>(type);
        } else {
            // The field keeps its last known value; only the map holds the unknown number.
            UnknownBodyTypes[self] = type;
        }
    }
    Vector2 GetPosition(b2BodyDef* self) { return ToVector2(self->position); }
    void SetPosition(b2BodyDef* self, const Vector2& position) { self->position = ToB2(position); }
    Vector2 GetLinearVelocity(b2BodyDef* self) { return ToVector2(self->linearVelocity); }
    void SetLinearVelocity(b2BodyDef* self, const Vector2& velocity) { self->linearVelocity = ToB2(velocity); }
    bool GetActive(b2BodyDef* self) { return self->enabled; }
    void SetActive(b2BodyDef* self, bool active) { self->enabled = active; }
    float GetInertiaScale(b2BodyDef* self) { return InertiaScaleOf(self->userData.pointer); }
    // The float's bits are stored directly, so InertiaScaleOf can read them back.
    void SetInertiaScale(b2BodyDef* self, float scale) { self->userData.pointer = std::bit_cast<uint32_t>(scale); }

    b2Fixture* CreateBodyFixture(b2Body* self, lua_State* L, const b2FixtureDef* definition)
    {
        if (!definition)
            luaL_error(L, "CreateFixture needs a b2FixtureDef");
        // The definition's script value is argument 2.
        b2FixtureDef checked = *definition;
        // Nil in the tied value gives a null shape, which CreateFixture rejects.
        checked.shape = FixtureDefinitionShape(L, 2);
        return CreateFixture(self, L, checked);
    }

    b2Fixture* CreateBodyFixture(b2Body* self, lua_State* L, const b2Shape* shape, float density)
    {
        // All other fields keep Box2D's defaults.
        b2FixtureDef definition;
        definition.shape = shape;
        definition.density = density;
        return CreateFixture(self, L, definition);
    }

    void DestroyBodyFixture(b2Body* self, lua_State* L, b2Fixture* fixture)
    {
        // A null fixture, or one from another body, is ignored.
        if (!fixture || fixture->GetBody() != self)
            return;
        Box2DWorlds::CheckUnlocked(L, WorldOf(self), "b2Body:DestroyFixture");
        // The body must still be weighable without this fixture, or the call stops with an error.
        CheckMassShapes(L, self, fixture, nullptr, 0.0f);
        // The shape and fixture are marked gone before Box2D frees them, so listeners see both as
        // destroyed.
        Box2DWorlds::NoteDestroyed(fixture->GetShape());
        Box2DWorlds::NoteDestroyed(fixture);
        // Box2D ends the fixture's contacts, telling the contact listener.
        Box2DWorlds::RunCallbacks(WorldOf(self), L, [&] { self->DestroyFixture(fixture); });
        // Box2D reweighs the body on removal, which drops the scale.
        ApplyInertiaScale(self);
    }

    void SetBodyTransform(b2Body* self, lua_State* L, const Vector2& position, float angle)
    {
        Box2DWorlds::CheckUnlocked(L, WorldOf(self), "b2Body:SetTransform");
        self->SetTransform(ToB2(position), angle);
    }

    Matrix32 GetBodyTransform(b2Body* self)
    {
        const b2Transform& transform = self->GetTransform();
        Matrix32 matrix;
        // The cosine and sine fill the upper 2x2 block, with -sin at _12, and the position goes in
        // _31 and _32. Angle 0 at (3,4) gives the identity block with 3 and 4 below it.
        matrix._11 = transform.q.c;
        matrix._12 = -transform.q.s;
        matrix._21 = transform.q.s;
        matrix._22 = transform.q.c;
        matrix._31 = transform.p.x;
        matrix._32 = transform.p.y;
        return matrix;
    }

    Vector2 GetBodyPosition(b2Body* self) { return ToVector2(self->GetPosition()); }
    Vector2 GetBodyWorldCenter(b2Body* self) { return ToVector2(self->GetWorldCenter()); }
    Vector2 GetBodyLocalCenter(b2Body* self) { return ToVector2(self->GetLocalCenter()); }
    void ApplyBodyForce(b2Body* self, const Vector2& force, const Vector2& point)
    {
        // Passing true wakes a sleeping body, so the force is not ignored.
        self->ApplyForce(ToB2(force), ToB2(point), true);
    }
    void ApplyBodyLinearImpulse(b2Body* self, const Vector2& impulse, const Vector2& point)
    {
        self->ApplyLinearImpulse(ToB2(impulse), ToB2(point), true);
    }
    void ApplyBodyTorque(b2Body* self, float torque) { self->ApplyTorque(torque, true); }
    void ApplyBodyAngularImpulse(b2Body* self, float impulse) { self->ApplyAngularImpulse(impulse, true); }
    Vector2 GetBodyWorldPoint(b2Body* self, const Vector2& point) { return ToVector2(self->GetWorldPoint(ToB2(point))); }
    Vector2 GetBodyWorldVector(b2Body* self, const Vector2& vector) { return ToVector2(self->GetWorldVector(ToB2(vector))); }
    Vector2 GetBodyLocalPoint(b2Body* self, const Vector2& point) { return ToVector2(self->GetLocalPoint(ToB2(point))); }
    Vector2 GetBodyLocalVector(b2Body* self, const Vector2& vector) { return ToVector2(self->GetLocalVector(ToB2(vector))); }
    Vector2 GetBodyVelocityFromWorldPoint(b2Body* self, const Vector2& point)
    {
        return ToVector2(self->GetLinearVelocityFromWorldPoint(ToB2(point)));
    }
    Vector2 GetBodyVelocityFromLocalPoint(b2Body* self, const Vector2& point)
    {
        return ToVector2(self->GetLinearVelocityFromLocalPoint(ToB2(point)));
    }
    Vector2 GetLinearVelocity(b2Body* self) { return ToVector2(self->GetLinearVelocity()); }
    void SetLinearVelocity(b2Body* self, const Vector2& velocity) { self->SetLinearVelocity(ToB2(velocity)); }
    int GetType(b2Body* self) { return self->GetType(); }
    void SetType(lua_State* L, b2Body* self, int type)
    {
        // Box2D reads the type unchecked; the three known ones only.
        if (type < b2_staticBody || type > b2_dynamicBody)
            return;
        Box2DWorlds::CheckUnlocked(L, WorldOf(self), "b2Body.type");
        // A field write has no error to give: a body Box2D cannot weigh
        // keeps its type.
        if (type == b2_dynamicBody
            && !MassShapesAreSound(self, nullptr, nullptr, 0.0f, !self->IsFixedRotation()))
            return;
        // Box2D ends the body's contacts, telling the contact listener.
        Box2DWorlds::RunCallbacks(WorldOf(self), L, [&] { self->SetType(static_cast<b2BodyType>(type)); });
        // Reweighing on a type change drops the scale, so it is applied again.
        ApplyInertiaScale(self);
    }
    bool GetBullet(b2Body* self) { return self->IsBullet(); }
    void SetBullet(b2Body* self, bool on) { self->SetBullet(on); }
    bool GetSleepingAllowed(b2Body* self) { return self->IsSleepingAllowed(); }
    void SetSleepingAllowed(b2Body* self, bool on) { self->SetSleepingAllowed(on); }
    bool GetAwake(b2Body* self) { return self->IsAwake(); }
    void SetAwake(b2Body* self, bool on) { self->SetAwake(on); }
    bool GetActive(b2Body* self) { return self->IsEnabled(); }
    void SetActive(lua_State* L, b2Body* self, bool on)
    {
        // Turning the body off ends its contacts, as a new type does.
        Box2DWorlds::CheckUnlocked(L, WorldOf(self), "b2Body.active");
        // Contact-end listener calls reach scripts through RunCallbacks.
        Box2DWorlds::RunCallbacks(WorldOf(self), L, [&] { self->SetEnabled(on); });
    }
    bool GetFixedRotation(b2Body* self) { return self->IsFixedRotation(); }
    void SetFixedRotation(b2Body* self, bool on)
    {
        // Box2D weighs the body again: one it cannot weigh keeps its setting.
        const bool spins = !on && self->GetType() == b2_dynamicBody;
        if (!MassShapesAreSound(self, nullptr, nullptr, 0.0f, spins))
            return;
        // Box2D reweighs the body here.
        self->SetFixedRotation(on);
        // The reweigh drops the scale, so it is applied again.
        ApplyInertiaScale(self);
    }

    int GetFixtureType(b2Fixture* self) { return ScriptShapeType(self->GetShape()); }
    bool TestFixturePoint(b2Fixture* self, const Vector2& point) { return self->TestPoint(ToB2(point)); }
    float GetDensity(b2Fixture* self) { return self->GetDensity(); }
    void SetDensity(b2Fixture* self, float density)
    {
        // Box2D asserts on a negative density, and weighs the body with it
        // at its next change.
        if (density >= 0.0f && std::isfinite(density)
            && MassShapesAreSound(
                self->GetBody(), self, self->GetShape(), density, SpinsFreely(self->GetBody())))
            self->SetDensity(density);
    }
    bool GetSensor(b2Fixture* self) { return self->IsSensor(); }
    void SetSensor(b2Fixture* self, bool on) { self->SetSensor(on); }
    int GetShapeType(b2Shape* self) { return ScriptShapeType(self); }
    Vector2 GetM_p(b2CircleShape* self) { return ToVector2(self->m_p); }
    void SetM_p(b2CircleShape* self, const Vector2& centre) { self->m_p = ToB2(centre); }

    void SetPolygon(b2PolygonShape* self, lua_State* L, int index)
    {
        // Stack values at `index` are read as a list of Vector2.
        const std::vector<Vector2>& points = LuaToVector2Array(L, index);
        const int count = static_cast<int>(points.size());
        // From 2 up to Box2D's vertex limit; any other count stops with an error.
        if (count < 2 || count > b2_maxPolygonVertices)
            luaL_error(L, "b2PolygonShape.Set needs 2 to %d vertices, not %d", b2_maxPolygonVertices, count);
        b2Vec2 vertices[b2_maxPolygonVertices];
        for (int i = 0; i < count; ++i)
            vertices[i] = ToB2(points[static_cast<size_t>(i)]);
        if (count == 2) {
            // Two points closer than b2_epsilon stop with an error.
            if (b2DistanceSquared(vertices[0], vertices[1]) <= b2_epsilon * b2_epsilon)
                luaL_error(L, "b2PolygonShape.Set with two equal vertices");
            SetTwoPointPolygon(self, vertices[0], vertices[1]);
            return;
        }
        // Kept in the given order (Box2D's own Set rebuilds a hull starting
        // elsewhere); clockwise input is turned around.
        const float doubleArea = SignedDoubleArea(vertices, count);
        // Half the doubled sum is the true area, compared with MinimumArea.
        if (std::fabs(doubleArea) * 0.5f <= MinimumArea)
            luaL_error(L, "b2PolygonShape.Set with vertices enclosing no area");
        if (doubleArea < 0.0f)
            std::reverse(vertices, vertices + count);
        // Edges are taken after any reversal, so the normals point outward. The closing edge from
        // last to first is checked too.
        for (int i = 0; i < count; ++i) {
            const b2Vec2 edge = vertices[(i + 1) % count] - vertices[i];
            if (edge.LengthSquared() <= b2_epsilon * b2_epsilon)
                luaL_error(L, "b2PolygonShape.Set with two equal vertices");
            // For the unit square's first edge (1,0) this gives (0,-1), pointing outward.
            b2Vec2 normal = b2Cross(edge, 1.0f);
            normal.Normalize();
            self->m_vertices[i] = vertices[i];
            self->m_normals[i] = normal;
        }
        self->m_count = count;
        // The centroid of the triangle fan around the first vertex.
        b2Vec2 centroid(0.0f, 0.0f);
        float area = 0.0f;
        // Each triangle of the first vertex and i, i+1 adds its centroid, (e1+e2)/3, weighted by
        // its area.
        for (int i = 1; i + 1 < count; ++i) {
            const b2Vec2 e1 = vertices[i] - vertices[0];
            const b2Vec2 e2 = vertices[i + 1] - vertices[0];
            const float triangleArea = 0.5f * b2Cross(e1, e2);
            area += triangleArea;
            centroid += triangleArea * (1.0f / 3.0f) * (e1 + e2);
        }
        // For the unit square the two triangles add (1/3,1/6) and (1/6,1/3), with total area 1.
        // That gives (0,0) + (0.5,0.5), and area is positive after any reversal.
        self->m_centroid = vertices[0] + (1.0f / area) * centroid;
    }

    void SetPolygonAsBox(b2PolygonShape* self, float hx, float hy, const Vector2& centre, float angle)
    {
        // Box2D builds the four vertices, normals and centroid itself.
        self->SetAsBox(hx, hy, ToB2(centre), angle);
    }

    void SetPolygonAsEdge(b2PolygonShape* self, const Vector2& v1, const Vector2& v2)
    {
        // Stored as two points without the equal-vertex check that SetPolygon makes.
        SetTwoPointPolygon(self, ToB2(v1), ToB2(v2));
    }

    Vector2 GetM_centroid(b2PolygonShape* self) { return ToVector2(self->m_centroid); }
    void SetM_centroid(b2PolygonShape* self, const Vector2& centroid) { self->m_centroid = ToB2(centroid); }

    int GetContactPointCount(b2Contact* self) { return self->GetManifold()->pointCount; }

    // Box2D fills the manifold the script supplies.
    void GetContactWorldManifold(b2Contact* self, lua_State* L, b2WorldManifold* manifold)
    {
        // A nil manifold stops with an error.
        if (!manifold)
            luaL_error(L, "GetWorldManifold needs a b2WorldManifold");
        self->GetWorldManifold(manifold);
    }

    namespace {
        // Both fixtures are required, since Box2D's filtering reads both.
        void CheckFilterArguments(lua_State* L, const b2Fixture* fixtureA, const b2Fixture* fixtureB)
        {
            if (!fixtureA || !fixtureB)
                luaL_error(L, "ShouldCollide needs two fixtures");
        }
    } // namespace

    bool FilterShouldCollide(b2ContactFilter* self, lua_State* L, b2Fixture* fixtureA, b2Fixture* fixtureB)
    {
        CheckFilterArguments(L, fixtureA, fixtureB);
        // A virtual call, so a script's own ShouldCollide is reached.
        return self->ShouldCollide(fixtureA, fixtureB);
    }

    bool FilterShouldCollideByDefault(
        Lua__b2ContactFilter* self, lua_State* L, b2Fixture* fixtureA, b2Fixture* fixtureB)
    {
        CheckFilterArguments(L, fixtureA, fixtureB);
        // Calls b2ContactFilter__ShouldCollide rather than the virtual ShouldCollide.
        return self->b2ContactFilter__ShouldCollide(fixtureA, fixtureB);
    }
    Vector2 GetNormal(b2WorldManifold* self) { return ToVector2(self->normal); }
    void SetNormal(b2WorldManifold* self, const Vector2& normal) { self->normal = ToB2(normal); }

} // namespace Box2DScript

b2BodyDef* ScriptConstruction<b2BodyDef>::New()
{
    auto* definition = new b2BodyDef();
    // The address is known only once allocated. The entry is cleared before any script holds the
    // new definition.
    Box2DScript::UnknownBodyTypes.erase(definition);
    return definition;
}

} // namespace Zobrel
