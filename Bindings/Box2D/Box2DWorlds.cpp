/*
 * Tracks each Box2D world made for scripts, along with its script listeners, the registry
 * references that keep those listeners' script values alive, and a busy counter. A global table
 * records every noted body, fixture, shape and joint with its world and a fresh generation. The
 * recording destruction listener removes entries when Box2D destroys fixtures and joints on its
 * own, so FindWorld and GenerationOf can tell a stale pointer from a live one. Listeners dropped
 * while a world is busy, or callbacks marked in use, are freed by DeleteWhenUnused only once
 * MarkBusy or MarkCallbackInUse finds nothing using them. A second namespace keeps the first
 * script error raised during a Box2D run and raises it after the run returns.
 */
#include "Bindings/Box2D/Box2DWorlds.h"

#include "Bindings/StateCloseWatch.h"
#include "Bindings/ToluaBase.h"

#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Zobrel::Box2DWorlds {

namespace {

    // The main state is used when ToluaBase has one, so the state stored with a reference is not a
    // coroutine that may end before the reference is released.
    lua_State* RegistryState(lua_State* fallback)
    {
        lua_State* main = ToluaBase::GetMainState();
        return main ? main : fallback;
    }

    // A registry reference to a script value the world must keep alive.
    class KeptValue {
    public:
        // Any previous reference is released first, so a nil or absent value leaves nothing kept.
        // The copy is moved to the registry state when that differs from L, because luaL_ref pops
        // from the state it refs in.
        void Set(lua_State* L, int index)
        {
            Release();
            if (lua_isnoneornil(L, index))
                return;
            state_ = RegistryState(L);
            lua_pushvalue(L, index);
            if (state_ != L)
                lua_xmove(L, state_, 1);
            reference_ = luaL_ref(state_, LUA_REGISTRYINDEX);
        }
        // Safe to call repeatedly: a null state or LUA_NOREF means nothing is held, and both
        // fields are reset afterwards.
        void Release()
        {
            if (state_ && reference_ != LUA_NOREF)
                luaL_unref(state_, LUA_REGISTRYINDEX, reference_);
            state_ = nullptr;
            reference_ = LUA_NOREF;
        }
        ~KeptValue() { Release(); }

    private:
        lua_State* state_ = nullptr;
        int reference_ = LUA_NOREF;
    };

    // Records what Box2D destroys on its own (a body's fixtures and joints)
    // before passing it on to the script's listener.
    class RecordingDestructionListener : public b2DestructionListener {
    public:
        b2DestructionListener* script = nullptr;

        // The script hears of the joint before its entry is erased, so lookups it makes during the
        // call still find the joint's world.
        void SayGoodbye(b2Joint* joint) override
        {
            if (script)
                script->SayGoodbye(joint);
            NoteDestroyed(joint);
        }
        void SayGoodbye(b2Fixture* fixture) override
        {
            if (script)
                script->SayGoodbye(fixture);
            // The shape goes with its fixture because fixtures' shapes are noted as live objects
            // too.
            NoteDestroyed(fixture->GetShape());
            NoteDestroyed(fixture);
        }
    };

    struct WorldState {
        std::unique_ptr<b2World> world;
        RecordingDestructionListener destruction;
        b2ContactListener* contactListener = nullptr;
        b2ContactFilter* contactFilter = nullptr;
        KeptValue keptContactListener;
        KeptValue keptContactFilter;
        KeptValue keptDestructionListener;
        // Nesting depth of MarkBusy calls; above zero means the world must not be changed.
        int busy = 0;
        // Listeners replaced while the world was busy: Box2D may still be
        // in the middle of calling one (a contact's update calls the
        // listener it started with), so each is in use until the world is
        // idle again.
        std::vector<const void*> droppedWhileBusy;
    };

    struct LiveObject {
        b2World* world;
        std::uint32_t generation;
    };

    // Each WorldState is heap-owned and keyed by the b2World it holds.
    std::unordered_map<const b2World*, std::unique_ptr<WorldState>> Worlds;
    // Keyed by the address of a body, fixture, shape or joint. An address reused by Box2D is
    // overwritten with the new world and generation.
    std::unordered_map<const void*, LiveObject> LiveObjects;
    std::uint32_t LastGeneration = 0;
    std::unordered_map<const b2Joint*, LineMotor> LineMotors;
    // Count of active uses per query or ray-cast callback. An entry exists only while its count is
    // positive.
    std::unordered_map<const void*, int> CallbacksInUse;
    // Listeners collected while in use, freed once nothing uses them.
    struct PendingFree {
        const void* listener;
        void (*free)(const void*);
    };
    std::vector<PendingFree> PendingFrees;
    // c and d are the A bodies of the two coupled joints, as NoteGear records them.
    struct GearParts {
        const b2Joint* joint1;
        const b2Joint* joint2;
        const b2Body* c;
        const b2Body* d;
    };
    std::unordered_map<b2Joint*, GearParts> Gears;

    WorldState* FindState(const b2World* world)
    {
        const auto found = Worlds.find(world);
        return found == Worlds.end() ? nullptr : found->second.get();
    }

} // namespace

// The destruction listener's address stays valid because the WorldState lives on the heap; moving
// the unique_ptr into Worlds does not move the state.
b2World* Create(const b2Vec2& gravity, bool allowSleeping)
{
    auto state = std::make_unique<WorldState>();
    state->world = std::make_unique<b2World>(gravity);
    state->world->SetAllowSleeping(allowSleeping);
    state->world->SetDestructionListener(&state->destruction);
    b2World* world = state->world.get();
    Worlds[world] = std::move(state);
    return world;
}

void Destroy(b2World* world)
{
    const auto found = Worlds.find(world);
    if (found == Worlds.end())
        return;
    // Erasing through the returned iterator keeps the loop valid. The casts only change the key
    // type, so a body or fixture address simply finds nothing in LineMotors or Gears.
    for (auto it = LiveObjects.begin(); it != LiveObjects.end();) {
        if (it->second.world == world) {
            LineMotors.erase(static_cast<const b2Joint*>(it->first));
            Gears.erase(static_cast<b2Joint*>(const_cast<void*>(it->first)));
            it = LiveObjects.erase(it);
        } else {
            ++it;
        }
    }
    // Box2D's destructor calls no listener: the state goes with the world.
    Worlds.erase(found);
}

void NoteCreated(b2World* world, const void* object)
{
    // Generations skip 0, which GenerationOf returns for an unknown object. After 4294967295 the
    // counter wraps to 0 and is bumped to 1.
    if (++LastGeneration == 0)
        ++LastGeneration;
    LiveObjects[object] = { world, LastGeneration };
}

void NoteDestroyed(const void* object)
{
    LiveObjects.erase(object);
    LineMotors.erase(static_cast<const b2Joint*>(object));
    Gears.erase(static_cast<b2Joint*>(const_cast<void*>(object)));
}

b2World* FindWorld(const void* object)
{
    const auto found = LiveObjects.find(object);
    return found == LiveObjects.end() ? nullptr : found->second.world;
}

std::uint32_t GenerationOf(const void* object)
{
    const auto found = LiveObjects.find(object);
    return found == LiveObjects.end() ? 0 : found->second.generation;
}

bool IsWorld(const b2World* world)
{
    return FindState(world) != nullptr;
}

// Linear in the contacts of every world, because contacts appear and vanish inside a step without
// notice.
bool IsLiveContact(const void* contact)
{
    for (const auto& [world, state] : Worlds) {
        for (const b2Contact* c = state->world->GetContactList(); c; c = c->GetNext()) {
            if (c == contact)
                return true;
        }
    }
    return false;
}

namespace {
    // Edge must have a `next` member. firstEdge picks which of each body's edge lists to walk.
    template <class Edge, class FirstEdge>
    bool IsLiveEdge(const void* edge, FirstEdge firstEdge)
    {
        for (const auto& [world, state] : Worlds) {
            for (b2Body* body = state->world->GetBodyList(); body; body = body->GetNext()) {
                for (const Edge* e = firstEdge(body); e; e = e->next) {
                    if (e == edge)
                        return true;
                }
            }
        }
        return false;
    }
} // namespace

bool IsLiveContactEdge(const void* edge)
{
    return IsLiveEdge<b2ContactEdge>(edge, [](b2Body* body) { return body->GetContactList(); });
}

bool IsLiveJointEdge(const void* edge)
{
    return IsLiveEdge<b2JointEdge>(edge, [](b2Body* body) { return body->GetJointList(); });
}

bool IsBusy(const b2World* world)
{
    const WorldState* state = FindState(world);
    // An unknown or already destroyed world counts as busy, so CheckUnlocked refuses changes to
    // it. The short-circuit also keeps IsLocked from being called without a state.
    return !state || state->busy > 0 || world->IsLocked();
}

void CheckUnlocked(lua_State* L, const b2World* world, const char* call)
{
    if (IsBusy(world))
        luaL_error(L,
            "%s while the world is locked by a Box2D callback: destroy bodies and change the world after Step returns",
            call);
}

namespace {

    // Ready entries are collected before any free runs, so a free that calls back into this file
    // does not alter PendingFrees mid-iteration.
    void FreeUnusedListeners()
    {
        std::vector<PendingFree> ready;
        std::erase_if(PendingFrees, [&](const PendingFree& pending) {
            if (IsListenerInUse(pending.listener))
                return false;
            ready.push_back(pending);
            return true;
        });
        for (const PendingFree& pending : ready)
            pending.free(pending.listener);
    }

    // The world's listener `installed` gives way to `next`.
    template <class Listener>
    void Replace(WorldState& state, Listener*& installed, Listener* next)
    {
        // Re-setting the same listener records nothing. Only a displaced listener on a busy world
        // is deferred.
        if (installed && installed != next && IsBusy(state.world.get()))
            state.droppedWhileBusy.push_back(installed);
        installed = next;
    }

} // namespace

// When busy drops to zero, the listeners dropped meanwhile can no longer be mid-call, so the list
// is cleared and pending frees are retried. Example: nested runs go 1, 2, 1, 0, and only the last
// step frees anything.
void MarkBusy(const b2World* world, int change)
{
    WorldState* state = FindState(world);
    if (!state)
        return;
    state->busy += change;
    if (state->busy > 0 || state->droppedWhileBusy.empty())
        return;
    state->droppedWhileBusy.clear();
    if (!PendingFrees.empty())
        FreeUnusedListeners();
}

void SetContactListener(lua_State* L, b2World* world, b2ContactListener* listener, int index)
{
    WorldState* state = FindState(world);
    if (!state)
        return;
    Replace(*state, state->contactListener, listener);
    // Replace checks IsBusy before Box2D is given the new listener.
    state->world->SetContactListener(listener);
    state->keptContactListener.Set(L, index);
}

void SetContactFilter(lua_State* L, b2World* world, b2ContactFilter* filter, int index)
{
    WorldState* state = FindState(world);
    if (!state)
        return;
    Replace(*state, state->contactFilter, filter);
    state->world->SetContactFilter(filter);
    state->keptContactFilter.Set(L, index);
}

void SetDestructionListener(lua_State* L, b2World* world, b2DestructionListener* listener, int index)
{
    WorldState* state = FindState(world);
    if (!state)
        return;
    // The recording listener stays installed in Box2D and forwards to this script listener.
    Replace(*state, state->destruction.script, listener);
    state->keptDestructionListener.Set(L, index);
}

// One listener may fill several roles in several worlds; each is cleared. On a busy world, Replace
// defers it so DeleteWhenUnused waits.
void ForgetListener(const void* listener)
{
    for (auto& [world, state] : Worlds) {
        if (state->contactListener == listener) {
            Replace<b2ContactListener>(*state, state->contactListener, nullptr);
            state->world->SetContactListener(nullptr);
            state->keptContactListener.Release();
        }
        if (state->contactFilter == listener) {
            Replace<b2ContactFilter>(*state, state->contactFilter, nullptr);
            state->world->SetContactFilter(nullptr);
            state->keptContactFilter.Release();
        }
        if (state->destruction.script == listener) {
            Replace<b2DestructionListener>(*state, state->destruction.script, nullptr);
            state->keptDestructionListener.Release();
        }
    }
}

bool IsListenerInUse(const void* listener)
{
    if (CallbacksInUse.count(listener))
        return true;
    for (const auto& [world, state] : Worlds) {
        const bool holds = state->contactListener == listener || state->contactFilter == listener
            || state->destruction.script == listener;
        // Holding a listener marks it in use only while the world is busy.
        if (holds && IsBusy(world))
            return true;
        if (std::ranges::find(state->droppedWhileBusy, listener) != state->droppedWhileBusy.end())
            return true;
    }
    return false;
}

void MarkCallbackInUse(const void* callback, int change)
{
    // operator[] starts a new key at 0. Example: +1 then -1 gives 0, the entry is erased and
    // pending frees are retried.
    if ((CallbacksInUse[callback] += change) > 0)
        return;
    CallbacksInUse.erase(callback);
    if (!PendingFrees.empty())
        FreeUnusedListeners();
}

// The free function gets the listener either now or later from FreeUnusedListeners, never both.
void DeleteWhenUnused(const void* listener, void (*free)(const void*))
{
    if (IsListenerInUse(listener))
        PendingFrees.push_back({ listener, free });
    else
        free(listener);
}

void NoteGear(b2Joint* gear, b2Joint* joint1, b2Joint* joint2)
{
    Gears[gear] = { joint1, joint2, joint1->GetBodyA(), joint2->GetBodyA() };
}

namespace {

    template <class Holds>
    void DestroyGearsWhere(b2World* world, Holds holds)
    {
        WorldState* state = FindState(world);
        if (!state)
            return;
        // Gears are gathered first because SayGoodbye erases the gear from Gears through
        // NoteDestroyed, which would break iteration over the map.
        std::vector<b2Joint*> holding;
        for (const auto& [gear, parts] : Gears) {
            if (holds(parts) && FindWorld(gear) == world)
                holding.push_back(gear);
        }
        for (b2Joint* gear : holding) {
            // Skips a gear no longer noted as live when its turn comes.
            if (!FindWorld(gear))
                continue;
            // Box2D's DestroyJoint does not call the destruction listener for an explicit
            // destruction, so the recording listener is told directly, as it would be for a body's
            // joints.
            state->destruction.SayGoodbye(gear);
            world->DestroyJoint(gear);
        }
    }

} // namespace

void DestroyGearsHolding(b2World* world, const b2Body* body)
{
    DestroyGearsWhere(world, [body](const GearParts& parts) { return parts.c == body || parts.d == body; });
}

void DestroyGearsCoupling(b2World* world, const b2Joint* joint)
{
    DestroyGearsWhere(world, [joint](const GearParts& parts) { return parts.joint1 == joint || parts.joint2 == joint; });
}

void NoteLineJoint(b2WheelJoint* joint, const LineMotor& motor)
{
    LineMotors[joint] = motor;
}

LineMotor* FindLineMotor(const b2Joint* joint)
{
    const auto found = LineMotors.find(joint);
    return found == LineMotors.end() ? nullptr : &found->second;
}

// Computes the force that brings the joint's linear speed to motor.speed within one step, from the
// summed inverse masses of the dynamic bodies. Example: one dynamic body of mass 2 and a static
// one give inverseMass 0.5. With speed 3, current speed 1 and step 0.1, wanted is 2 / 0.05 = 40,
// which a maxForce of 25 clamps to 25.
void DriveLineMotors(b2World* world, float timeStep)
{
    // A zero or negative step would divide by zero below.
    if (timeStep <= 0.0f)
        return;
    for (auto& [constJoint, motor] : LineMotors) {
        if (FindWorld(constJoint) != world)
            continue;
        // Reset for each of this world's motors, so a disabled or skipped motor reports 0.
        motor.lastForce = 0.0f;
        if (!motor.enabled)
            continue;
        auto* joint = const_cast<b2WheelJoint*>(static_cast<const b2WheelJoint*>(constJoint));
        b2Body* a = joint->GetBodyA();
        b2Body* b = joint->GetBodyB();
        // b2_epsilon keeps a zero-mass dynamic body from dividing by zero.
        const float inverseMass = (a->GetType() == b2_dynamicBody ? 1.0f / std::max(a->GetMass(), b2_epsilon) : 0.0f)
            + (b->GetType() == b2_dynamicBody ? 1.0f / std::max(b->GetMass(), b2_epsilon) : 0.0f);
        // With neither body dynamic, no force can move the joint.
        if (inverseMass <= 0.0f)
            continue;
        const float wanted = (motor.speed - joint->GetJointLinearSpeed()) / (inverseMass * timeStep);
        const float force = std::clamp(wanted, -motor.maxForce, motor.maxForce);
        motor.lastForce = force;
        const b2Vec2 axis = a->GetWorldVector(joint->GetLocalAxisA());
        const b2Vec2 anchor = joint->GetAnchorB();
        b->ApplyForce(force * axis, anchor, true);
        // Equal and opposite forces along A's axis at anchor B, so no net force enters the pair.
        a->ApplyForce(-force * axis, anchor, true);
    }
}

} // namespace Zobrel::Box2DWorlds

namespace Zobrel::Box2DCallbackErrors {

namespace {
    // One kept error is shared by all states. Keeping is set and restored by Scope.
    lua_State* KeptState = nullptr;
    int KeptError = LUA_NOREF;
    bool Keeping = false;

    // A kept error belongs to its state: closing the state drops it.
    int DropKeptOnClose(lua_State* closing)
    {
        if (KeptState == closing) {
            KeptState = nullptr;
            KeptError = LUA_NOREF;
        }
        return 0;
    }

    void Keep(lua_State* L)
    {
        // The first error wins; a later one is popped and discarded.
        if (KeptError != LUA_NOREF) {
            lua_pop(L, 1);
            return;
        }
        KeptState = ToluaBase::GetMainState() ? ToluaBase::GetMainState() : L;
        if (KeptState != L)
            lua_xmove(L, KeptState, 1);
        KeptError = luaL_ref(KeptState, LUA_REGISTRYINDEX);
        WatchStateClose(KeptState, "Zobrel.Box2DKeptError", &DropKeptOnClose);
    }
} // namespace

// Expects the error value on top of L's stack.
void Report(lua_State* L)
{
    if (Keeping)
        Keep(L);
    else
        lua_error(L);
}

// The previous mode is saved and restored by the destructor, so nested scopes unwind correctly.
Scope::Scope(bool box2DRuns)
    : saved_(Keeping)
{
    Keeping = box2DRuns;
}

Scope::~Scope() { Keeping = saved_; }

void RaiseKept(lua_State* L)
{
    if (KeptError == LUA_NOREF)
        return;
    // The value is pushed and its reference freed before raising, since lua_error does not return.
    lua_rawgeti(KeptState, LUA_REGISTRYINDEX, KeptError);
    luaL_unref(KeptState, LUA_REGISTRYINDEX, KeptError);
    KeptError = LUA_NOREF;
    if (KeptState != L)
        lua_xmove(KeptState, L, 1);
    lua_error(L);
}

} // namespace Zobrel::Box2DCallbackErrors
