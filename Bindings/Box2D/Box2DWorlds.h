#pragma once

#include <box2d/box2d.h>

#include <cstdint>

struct lua_State;

namespace Zobrel {

// Errors raised by script callbacks while Box2D runs (a step, a query, a ray
// cast, a destruction): Box2D must finish first, so the first error is kept
// here and raised again once it returns. A script that calls a callback
// itself gets its error at once.
namespace Box2DCallbackErrors {
    // Takes the error value on top of the stack (popped): kept while Box2D
    // runs, the first one winning; raised at once otherwise.
    void Report(lua_State* L);
    // Raises the kept error, if any, on L.
    void RaiseKept(lua_State* L);

    // While one lives, errors are kept (`box2DRuns`), or raised at once: a
    // callback's script method runs, and what it calls may unwind to it.
    class Scope {
    public:
        explicit Scope(bool box2DRuns);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool saved_;
    };
} // namespace Box2DCallbackErrors

// Scripts hold plain pointers to Box2D's bodies, fixtures and joints, which
// Box2D frees on its own schedule (a body takes its fixtures and joints with
// it, a world everything). The binding records every one a world holds, so a
// pointer the script kept past its object's end is a script error instead of
// a read of freed memory.
namespace Box2DWorlds {

    // A world made for a script: sleeping as asked, the binding's own
    // destruction listener installed (it records implicit destructions).
    b2World* Create(const b2Vec2& gravity, bool allowSleeping);
    // Forgets everything the world held, releases its listeners, frees it.
    void Destroy(b2World* world);

    // Fixtures' shapes are noted too: Box2D's collision code asserts on a
    // fixture polygon of fewer than three vertices.
    void NoteCreated(b2World* world, const void* bodyFixtureOrJoint);
    void NoteDestroyed(const void* bodyFixtureOrJoint);
    // The world of a living body, fixture or joint; null for a stale one.
    b2World* FindWorld(const void* bodyFixtureOrJoint);
    // Box2D gives a destroyed object's memory to the next object of its size:
    // each noted object gets a generation of its own (never 0), which its
    // script values carry. 0 for an object not noted (or no longer).
    std::uint32_t GenerationOf(const void* bodyFixtureOrJoint);
    bool IsWorld(const b2World* world);
    // Contacts come and go inside a step without telling anyone, and edges
    // live inside contacts and joints: these are found by walking the
    // worlds' lists, which only ever hold living ones.
    bool IsLiveContact(const void* contact);
    bool IsLiveContactEdge(const void* edge);
    bool IsLiveJointEdge(const void* edge);
    // Whether the world may not be changed now: Box2D is stepping it, the
    // binding is querying or ray casting it, or a body is being destroyed.
    // Box2D aborts (or corrupts its trees) on changes at such times.
    bool IsBusy(const b2World* world);
    // Box2D ignores, or asserts on, a change to a busy world: a script error
    // naming the `call` ("b2World:DestroyBody") instead.
    void CheckUnlocked(lua_State* L, const b2World* world, const char* call);
    // Runs `call` with the world marked busy.
    template <class Call>
    void RunBusy(b2World* world, Call&& call);
    // The same, then raises on L the first error of the script callbacks
    // Box2D ran meanwhile.
    template <class Call>
    void RunCallbacks(b2World* world, lua_State* L, Call&& call);

    // Listener setters: the world keeps the listener's script value (at
    // `index`) in the registry until replaced or cleared, so a listener the
    // script did not keep is not collected while the world calls it.
    void SetContactListener(lua_State* L, b2World* world, b2ContactListener* listener, int index);
    void SetContactFilter(lua_State* L, b2World* world, b2ContactFilter* filter, int index);
    void SetDestructionListener(lua_State* L, b2World* world, b2DestructionListener* listener, int index);
    // A listener deleted by the script: no world calls it any more.
    void ForgetListener(const void* listener);
    // Whether Box2D may call the listener or callback now: a busy world
    // holds it, or a query or ray cast runs with it.
    // Also a listener a busy world dropped, until that world is idle again.
    bool IsListenerInUse(const void* listener);
    void MarkCallbackInUse(const void* callback, int change);
    // Frees the listener by `free` now, or once nothing uses it (the
    // collector of one a world dropped inside its own callback).
    void DeleteWhenUnused(const void* listener, void (*free)(const void*));

    // Gear joints, the joints they couple and those joints' bodies.
    void NoteGear(b2Joint* gear, b2Joint* joint1, b2Joint* joint2);
    // Destroys the world's gears holding `body`, telling the destruction
    // listener as for the joints Box2D destroys with a body.
    void DestroyGearsHolding(b2World* world, const b2Body* body);
    // The same for the gears coupling `joint`: Box2D would leave them
    // pointing at it once it is destroyed.
    void DestroyGearsCoupling(b2World* world, const b2Joint* joint);

    // Wheel joints that stand for line joints: their linear motor is driven
    // by the binding before each step.
    struct LineMotor {
        bool enabled = false;
        float speed = 0.0f;
        float maxForce = 0.0f;
        float lastForce = 0.0f; // what the last step applied
    };
    void NoteLineJoint(b2WheelJoint* joint, const LineMotor& motor);
    LineMotor* FindLineMotor(const b2Joint* joint);
    void DriveLineMotors(b2World* world, float timeStep);

    void MarkBusy(const b2World* world, int change);

    template <class Call>
    void RunBusy(b2World* world, Call&& call)
    {
        const Box2DCallbackErrors::Scope box2DRuns(true);
        MarkBusy(world, 1);
        struct Unmark {
            b2World* world;
            ~Unmark() { MarkBusy(world, -1); }
        } unmark { world };
        call();
    }

    template <class Call>
    void RunCallbacks(b2World* world, lua_State* L, Call&& call)
    {
        RunBusy(world, call);
        Box2DCallbackErrors::RaiseKept(L);
    }

} // namespace Box2DWorlds

} // namespace Zobrel
