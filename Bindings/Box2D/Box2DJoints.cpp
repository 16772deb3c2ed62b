/*
 * Implements the joint surface scripts see, over the installed Box2D. Each definition is recorded
 * in DefinitionTypes when it is constructed. A type a script sets outside Box2D's range goes into
 * UnknownTypes. CreateWorldJoint checks that record, the bodies, the gear and pulley settings and
 * the limits before the world is touched. It then makes the joint, turning a line definition into
 * a spring-less wheel joint and converting distance and mouse frequency and ratio into stiffness
 * and damping. Springs keeps the pair last applied to each joint, so writing one half can rebuild
 * both, and line joint accessors reach the wheel joint underneath.
 */
#include "Bindings/Box2D/Box2DJoints.h"

#include <lua.hpp>

#include <cfloat>
#include <cmath>
#include <unordered_map>

namespace Zobrel {

namespace {

    // The class each live definition was constructed as, keyed by its address. NoteDefinition
    // fills it at construction and ForgetDefinition empties it at delete, so CreateWorldJoint
    // refuses a definition that did not come from ScriptConstruction.
    std::unordered_map<const b2JointDef*, int> DefinitionTypes;
    // A type Box2D does not know stays out of the definition, where it would
    // not be a value of Box2D's enumeration: it is kept here for reading
    // back, and CreateJoint refuses the definition.
    std::unordered_map<const b2JointDef*, int> UnknownTypes;

    // Relies on Box2D's joint types forming one run from e_unknownJoint to e_motorJoint;
    // e_unknownJoint itself counts as known here.
    bool IsJointType(int type) { return type >= e_unknownJoint && type <= e_motorJoint; }

    // Prefers an out-of-range type a script wrote over the definition's own field, so GetType
    // reads back exactly what SetType was given.
    int ScriptTypeOf(const b2JointDef* definition)
    {
        const auto unknown = UnknownTypes.find(definition);
        return unknown != UnknownTypes.end() ? unknown->second : definition->type;
    }

    // Frequency in Hz and damping ratio exactly as the script wrote them. Box2D keeps only
    // stiffness and damping, and those depend on body masses, so the pair is stored here to be
    // read back.
    struct Spring {
        float frequency = 0.0f;
        float dampingRatio = 0.0f;
    };
    // Joints are checked alive before any lookup here, so an entry of a
    // destroyed joint is only ever replaced by the next joint at its address.
    std::unordered_map<const b2Joint*, Spring> Springs;

    b2Vec2 ToB2(const Vector2& v) { return b2Vec2(v.x, v.y); }
    Vector2 ToVector2(const b2Vec2& v) { return Vector2(v.x, v.y); }

    bool IsOrdered(float lower, float upper) { return lower <= upper; }
    bool IsForce(float force) { return force >= 0.0f && std::isfinite(force); }

    // Every b2LineJoint pointer a script holds is a wheel joint made by CreateLineJoint, so the
    // cast only renames the type.
    b2WheelJoint* Wheel(b2LineJoint* joint) { return reinterpret_cast<b2WheelJoint*>(joint); }

    // The line motor lives with Box2DWorlds, not in the wheel joint.
    Box2DWorlds::LineMotor& MotorOf(b2LineJoint* joint)
    {
        // When no motor is recorded for the joint, one shared default stands in, so reads and
        // writes still have a target.
        static Box2DWorlds::LineMotor none;
        Box2DWorlds::LineMotor* motor = Box2DWorlds::FindLineMotor(Wheel(joint));
        return motor ? *motor : none;
    }

    // luaL_error does not return, so callers never go on with a null body.
    void CheckBodies(lua_State* L, const b2Body* a, const b2Body* b)
    {
        if (!a || !b)
            luaL_error(L, "joint without its two bodies");
    }

    // A rigid distance joint keeps its length both ways; a soft one is the
    // older spring, free of limits.
    void ApplyDistanceSpring(b2DistanceJoint* joint, const Spring& spring)
    {
        // Recorded before the branch, so a rigid joint keeps its zero frequency and a later
        // SetLength can reapply it.
        Springs[joint] = spring;
        // Any frequency not above 0, including a negative one, takes the rigid branch, while
        // Springs still holds the value as written.
        if (spring.frequency > 0.0f) {
            float stiffness, damping;
            // b2LinearStiffness turns the frequency and ratio into stiffness and damping from the
            // masses of the joint's two bodies, so the same 4 Hz gives a heavier pair a stiffer
            // spring.
            b2LinearStiffness(stiffness, damping, spring.frequency, spring.dampingRatio, joint->GetBodyA(), joint->GetBodyB());
            joint->SetStiffness(stiffness);
            joint->SetDamping(damping);
            joint->SetMinLength(0.0f);
            joint->SetMaxLength(FLT_MAX);
        } else {
            joint->SetStiffness(0.0f);
            joint->SetDamping(0.0f);
            // A rigid joint pins both limits to its current length: a length of 2 gives a minimum
            // and maximum of 2, and Box2D then holds the distance fixed.
            joint->SetMinLength(joint->GetLength());
            joint->SetMaxLength(joint->GetLength());
        }
    }

    void ApplyMouseSpring(b2MouseJoint* joint, const Spring& spring)
    {
        // A negative or non-finite value drops the whole write: neither Springs nor the joint
        // changes, so reads still give the previous pair.
        if (!IsForce(spring.frequency) || !IsForce(spring.dampingRatio))
            return;
        Springs[joint] = spring;
        float stiffness, damping;
        b2LinearStiffness(stiffness, damping, spring.frequency, spring.dampingRatio, joint->GetBodyA(), joint->GetBodyB());
        joint->SetStiffness(stiffness);
        joint->SetDamping(damping);
    }

    // What Box2D asserts on when it makes the joint: limits the wrong way
    // round, negative or non-finite forces and spring settings.
    void CheckLimitsAndForces(lua_State* L, const b2JointDef* definition)
    {
        // Kinds without a case have nothing checked here and pass.
        bool sound = true;
        switch (definition->type) {
        case e_revoluteJoint: {
            const auto* d = static_cast<const b2RevoluteJointDef*>(definition);
            // The comparison is false when either bound is NaN, so a NaN limit is refused as well
            // as bounds the wrong way round.
            sound = IsOrdered(d->lowerAngle, d->upperAngle);
            break;
        }
        case e_prismaticJoint: {
            const auto* d = static_cast<const b2PrismaticJointDef*>(definition);
            sound = IsOrdered(d->lowerTranslation, d->upperTranslation);
            break;
        }
        case e_wheelJoint: {
            // The cast is valid because CreateWorldJoint has already matched the type against
            // DefinitionTypes, and only b2LineJointDef is registered as a wheel definition.
            const auto* d = static_cast<const b2LineJointDef*>(definition);
            sound = IsOrdered(d->lowerTranslation, d->upperTranslation);
            break;
        }
        case e_frictionJoint: {
            const auto* d = static_cast<const b2FrictionJointDef*>(definition);
            sound = IsForce(d->maxForce) && IsForce(d->maxTorque);
            break;
        }
        case e_mouseJoint: {
            const auto* d = static_cast<const b2MouseJointDef*>(definition);
            // For a mouse definition, stiffness and damping still hold the script's frequency and
            // ratio at this point; they are converted only once the joint exists.
            sound = IsForce(d->maxForce) && IsForce(d->stiffness) && IsForce(d->damping) && d->target.IsValid();
            break;
        }
        default:
            break;
        }
        if (!sound)
            luaL_error(L, "joint definition with limits the wrong way round or a negative force");
    }

    bool IsGearable(const b2Joint* joint, const b2World* world)
    {
        // Null joints, joints FindWorld places in another world and any kind other than revolute
        // or prismatic cannot be geared.
        return joint && Box2DWorlds::FindWorld(joint) == world
            && (joint->GetType() == e_revoluteJoint || joint->GetType() == e_prismaticJoint);
    }

    b2Joint* CreateLineJoint(b2World* world, const b2LineJointDef& line)
    {
        b2WheelJointDef wheel;
        // The base-class assignment copies the bodies and the other shared fields; the
        // wheel-specific fields follow one by one.
        static_cast<b2JointDef&>(wheel) = line;
        wheel.type = e_wheelJoint;
        wheel.localAnchorA = line.localAnchorA;
        wheel.localAnchorB = line.localAnchorB;
        wheel.localAxisA = line.localAxisA;
        // Box2D expects a unit axis, but InitializeLine and SetLocalAxisA store whatever length
        // the script gave, so it is normalized here.
        wheel.localAxisA.Normalize();
        wheel.enableLimit = line.enableLimit;
        wheel.lowerTranslation = line.lowerTranslation;
        wheel.upperTranslation = line.upperTranslation;
        // Zero stiffness and damping leave the wheel's spring off, so the joint slides freely
        // along its axis within the limits.
        wheel.stiffness = 0.0f;
        wheel.damping = 0.0f;
        auto* joint = static_cast<b2WheelJoint*>(world->CreateJoint(&wheel));
        // The motor settings go to Box2DWorlds rather than to the wheel joint, whose own motor
        // stays at the default.
        Box2DWorlds::NoteLineJoint(joint, { line.enableMotor, line.motorSpeed, line.maxMotorForce, 0.0f });
        return joint;
    }

} // namespace

namespace Box2DJoints {
    void NoteDefinition(const b2JointDef* definition, int type)
    {
        DefinitionTypes[definition] = type;
        // A new definition can reuse the address of a deleted one, so a stale unknown type is
        // cleared.
        UnknownTypes.erase(definition);
    }
    void ForgetDefinition(const b2JointDef* definition)
    {
        DefinitionTypes.erase(definition);
        UnknownTypes.erase(definition);
    }
} // namespace Box2DJoints

b2MouseJointDef* ScriptConstruction<b2MouseJointDef>::New()
{
    auto* definition = new b2MouseJointDef();
    // These fields hold frequency and damping ratio until the joint is made, not Box2D's stiffness
    // and damping.
    definition->stiffness = 5.0f;
    definition->damping = 0.7f;
    Box2DJoints::NoteDefinition(definition, e_mouseJoint);
    return definition;
}

b2PulleyJointDef* ScriptConstruction<b2PulleyJointDef>::New()
{
    // Allocated as the larger struct, so the max length accessors' static_cast and ToluaDelete's
    // typed delete both match the real object.
    b2PulleyJointDef* definition = new ScriptPulleyJointDef();
    Box2DJoints::NoteDefinition(definition, e_pulleyJoint);
    return definition;
}

namespace Box2DScript {

    b2Joint* CreateWorldJoint(b2World* self, lua_State* L, const b2JointDef* definition)
    {
        if (!definition)
            luaL_error(L, "CreateJoint needs a joint definition");
        const auto known = DefinitionTypes.find(definition);
        const int type = ScriptTypeOf(definition);
        // Refuses definitions that are not registered, and definitions whose script-set type
        // differs from their class. For example, a revolute definition set to prismatic, or one
        // given type 99, fails here before Box2D can read the wrong structure.
        if (known == DefinitionTypes.end() || known->second != type)
            luaL_error(L, "joint definition of type %d made as another kind", type);
        const b2Body* a = definition->bodyA;
        const b2Body* b = definition->bodyB;
        CheckBodies(L, a, b);
        // Checked before CreateJoint so that Box2D never links bodies of two worlds.
        if (Box2DWorlds::FindWorld(a) != self || Box2DWorlds::FindWorld(b) != self)
            luaL_error(L, "joint bodies of another world or destroyed");
        if (a == b)
            luaL_error(L, "joint between a body and itself");
        if (definition->type == e_gearJoint) {
            const auto* gear = static_cast<const b2GearJointDef*>(definition);
            if (!IsGearable(gear->joint1, self) || !IsGearable(gear->joint2, self))
                luaL_error(L, "gear joint needs two revolute or prismatic joints of its world");
            if (gear->joint1->GetBodyB()->GetType() != b2_dynamicBody
                || gear->joint2->GetBodyB()->GetType() != b2_dynamicBody)
                luaL_error(L, "gear joint needs the second body of each of its joints dynamic");
        }
        // The negated test also rejects a NaN ratio, which `ratio <= b2_epsilon` would let
        // through.
        if (definition->type == e_pulleyJoint && !(static_cast<const b2PulleyJointDef*>(definition)->ratio > b2_epsilon))
            luaL_error(L, "pulley joint ratio must be positive");
        CheckLimitsAndForces(L, definition);
        // Every argument check comes before the lock check and the creation, so any error leaves
        // the world unchanged.
        Box2DWorlds::CheckUnlocked(L, self, "b2World:CreateJoint");

        b2Joint* joint;
        if (definition->type == e_wheelJoint) {
            joint = CreateLineJoint(self, *static_cast<const b2LineJointDef*>(definition));
        } else {
            joint = self->CreateJoint(definition);
        }
        // Registered before the follow-up steps, which look the joint up by its world.
        Box2DWorlds::NoteCreated(self, joint);
        if (definition->type == e_gearJoint) {
            const auto* gear = static_cast<const b2GearJointDef*>(definition);
            Box2DWorlds::NoteGear(joint, gear->joint1, gear->joint2);
        } else if (definition->type == e_distanceJoint) {
            const auto* distance = static_cast<const b2DistanceJointDef*>(definition);
            // Converted on the made joint, because the conversion reads the joint's bodies and
            // current length.
            ApplyDistanceSpring(static_cast<b2DistanceJoint*>(joint), { distance->stiffness, distance->damping });
        } else if (definition->type == e_mouseJoint) {
            const auto* mouse = static_cast<const b2MouseJointDef*>(definition);
            ApplyMouseSpring(static_cast<b2MouseJoint*>(joint), { mouse->stiffness, mouse->damping });
        }
        return joint;
    }

    void DestroyWorldJoint(b2World* self, lua_State* L, b2Joint* joint)
    {
        // A null joint, or one this world does not hold (including one already destroyed), is
        // ignored without error.
        if (!joint || Box2DWorlds::FindWorld(joint) != self)
            return;
        Box2DWorlds::CheckUnlocked(L, self, "b2World:DestroyJoint");
        // The gears coupling the joint say goodbye first.
        Box2DWorlds::RunCallbacks(self, L, [&] {
            // Gears go before the joint they couple, since a gear keeps pointers to its two
            // joints. The joint is noted destroyed while the pointer is still valid.
            Box2DWorlds::DestroyGearsCoupling(self, joint);
            Box2DWorlds::NoteDestroyed(joint);
            self->DestroyJoint(joint);
        });
    }

    int GetType(b2JointDef* self) { return ScriptTypeOf(self); }
    void SetType(b2JointDef* self, int type)
    {
        // An in-range value is stored in Box2D's field. An out-of-range one leaves that field
        // unchanged and is kept only in UnknownTypes, which makes CreateWorldJoint refuse the
        // definition.
        if (IsJointType(type)) {
            UnknownTypes.erase(self);
            self->type = static_cast<b2JointType>(type);
        } else {
            UnknownTypes[self] = type;
        }
    }
    Vector2 GetJointAnchorA(b2Joint* self) { return ToVector2(self->GetAnchorA()); }
    Vector2 GetJointAnchorB(b2Joint* self) { return ToVector2(self->GetAnchorB()); }
    Vector2 GetJointReactionForce(b2Joint* self, float inverseTimeStep)
    {
        return ToVector2(self->GetReactionForce(inverseTimeStep));
    }
    bool IsJointActive(b2Joint* self) { return self->IsEnabled(); }

    void InitializeRevolute(b2RevoluteJointDef* self, lua_State* L, b2Body* a, b2Body* b, const Vector2& anchor)
    {
        CheckBodies(L, a, b);
        self->Initialize(a, b, ToB2(anchor));
    }

    void InitializeWeld(b2WeldJointDef* self, lua_State* L, b2Body* a, b2Body* b, const Vector2& anchor)
    {
        CheckBodies(L, a, b);
        self->Initialize(a, b, ToB2(anchor));
    }

    void InitializeFriction(b2FrictionJointDef* self, lua_State* L, b2Body* a, b2Body* b, const Vector2& anchor)
    {
        CheckBodies(L, a, b);
        self->Initialize(a, b, ToB2(anchor));
    }

    void InitializePrismatic(
        b2PrismaticJointDef* self, lua_State* L, b2Body* a, b2Body* b, const Vector2& anchor, const Vector2& axis)
    {
        CheckBodies(L, a, b);
        self->Initialize(a, b, ToB2(anchor), ToB2(axis));
    }

    void InitializeLine(b2LineJointDef* self, lua_State* L, b2Body* a, b2Body* b, const Vector2& anchor, const Vector2& axis)
    {
        CheckBodies(L, a, b);
        self->bodyA = a;
        self->bodyB = b;
        // Mirrors Box2D's Initialize for a wheel joint: the one world anchor is turned into each
        // body's local frame, and the axis into body A's frame, without normalizing.
        self->localAnchorA = a->GetLocalPoint(ToB2(anchor));
        self->localAnchorB = b->GetLocalPoint(ToB2(anchor));
        self->localAxisA = a->GetLocalVector(ToB2(axis));
    }

    void InitializeDistance(
        b2DistanceJointDef* self, lua_State* L, b2Body* a, b2Body* b, const Vector2& anchorA, const Vector2& anchorB)
    {
        CheckBodies(L, a, b);
        self->Initialize(a, b, ToB2(anchorA), ToB2(anchorB));
    }

    void InitializePulley(b2PulleyJointDef* self, lua_State* L, b2Body* a, b2Body* b, const Vector2& groundA,
        const Vector2& groundB, const Vector2& anchorA, const Vector2& anchorB, float ratio)
    {
        CheckBodies(L, a, b);
        // A ratio of 0, a negative one or NaN fails here, which is the same rule CreateWorldJoint
        // applies.
        if (!(ratio > b2_epsilon))
            luaL_error(L, "pulley joint ratio must be positive");
        self->Initialize(a, b, ToB2(groundA), ToB2(groundB), ToB2(anchorA), ToB2(anchorB), ratio);
    }

    Vector2 GetTarget(b2MouseJointDef* self) { return ToVector2(self->target); }
    void SetTarget(b2MouseJointDef* self, const Vector2& target) { self->target = ToB2(target); }
    Vector2 GetGroundAnchorA(b2PulleyJointDef* self) { return ToVector2(self->groundAnchorA); }
    void SetGroundAnchorA(b2PulleyJointDef* self, const Vector2& anchor) { self->groundAnchorA = ToB2(anchor); }
    Vector2 GetGroundAnchorB(b2PulleyJointDef* self) { return ToVector2(self->groundAnchorB); }
    void SetGroundAnchorB(b2PulleyJointDef* self, const Vector2& anchor) { self->groundAnchorB = ToB2(anchor); }
    float GetMaxLengthA(b2PulleyJointDef* self) { return static_cast<ScriptPulleyJointDef*>(self)->maxLengthA; }
    void SetMaxLengthA(b2PulleyJointDef* self, float length) { static_cast<ScriptPulleyJointDef*>(self)->maxLengthA = length; }
    float GetMaxLengthB(b2PulleyJointDef* self) { return static_cast<ScriptPulleyJointDef*>(self)->maxLengthB; }
    void SetMaxLengthB(b2PulleyJointDef* self, float length) { static_cast<ScriptPulleyJointDef*>(self)->maxLengthB = length; }

    // The older Box2D answered the last step's impulse; this answers the
    // force over a unit time step.
    float GetRevoluteMotorTorque(b2RevoluteJoint* self) { return self->GetMotorTorque(1.0f); }
    // As above: the last step's motor impulse times 1.
    float GetPrismaticMotorForce(b2PrismaticJoint* self) { return self->GetMotorForce(1.0f); }

    float GetLength(b2DistanceJoint* self) { return self->GetLength(); }
    void SetLength(b2DistanceJoint* self, float length)
    {
        self->SetLength(length);
        // A rigid joint needs its limits moved to the new length, or the old limits would keep
        // holding it. Looking up a joint with no entry inserts a zero pair, which makes it rigid.
        ApplyDistanceSpring(self, Springs[self]);
    }
    // A joint never recorded reads 0, because the lookup inserts a default entry.
    float GetFrequency(b2DistanceJoint* self) { return Springs[self].frequency; }
    void SetFrequency(b2DistanceJoint* self, float hz) { ApplyDistanceSpring(self, { hz, Springs[self].dampingRatio }); }
    float GetDampingRatio(b2DistanceJoint* self) { return Springs[self].dampingRatio; }
    void SetDampingRatio(b2DistanceJoint* self, float ratio) { ApplyDistanceSpring(self, { Springs[self].frequency, ratio }); }

    float GetMaxForce(b2FrictionJoint* self) { return self->GetMaxForce(); }
    void SetMaxForce(b2FrictionJoint* self, float force)
    {
        // A negative or non-finite force is dropped without error, so the old maximum stays.
        if (IsForce(force))
            self->SetMaxForce(force);
    }
    float GetMaxTorque(b2FrictionJoint* self) { return self->GetMaxTorque(); }
    void SetMaxTorque(b2FrictionJoint* self, float torque)
    {
        if (IsForce(torque))
            self->SetMaxTorque(torque);
    }
    float GetMaxForce(b2MouseJoint* self) { return self->GetMaxForce(); }
    void SetMaxForce(b2MouseJoint* self, float force)
    {
        if (IsForce(force))
            self->SetMaxForce(force);
    }

    Vector2 GetTarget(b2MouseJoint* self) { return ToVector2(self->GetTarget()); }
    void SetTarget(b2MouseJoint* self, const Vector2& target) { self->SetTarget(ToB2(target)); }
    // The frequency last accepted by ApplyMouseSpring; a refused write leaves this unchanged.
    float GetFrequency(b2MouseJoint* self) { return Springs[self].frequency; }
    void SetFrequency(b2MouseJoint* self, float hz) { ApplyMouseSpring(self, { hz, Springs[self].dampingRatio }); }
    float GetDampingRatio(b2MouseJoint* self) { return Springs[self].dampingRatio; }
    void SetDampingRatio(b2MouseJoint* self, float ratio) { ApplyMouseSpring(self, { Springs[self].frequency, ratio }); }

    Vector2 GetPulleyGroundAnchorA(b2PulleyJoint* self) { return ToVector2(self->GetGroundAnchorA()); }
    Vector2 GetPulleyGroundAnchorB(b2PulleyJoint* self) { return ToVector2(self->GetGroundAnchorB()); }

    // Limit calls go to the wheel joint itself; motor calls go through MotorOf to the binding's
    // record.
    float GetLineTranslation(b2LineJoint* self) { return Wheel(self)->GetJointTranslation(); }
    float GetLineSpeed(b2LineJoint* self) { return Wheel(self)->GetJointLinearSpeed(); }
    bool IsLineLimitEnabled(b2LineJoint* self) { return Wheel(self)->IsLimitEnabled(); }
    void EnableLineLimit(b2LineJoint* self, bool on) { Wheel(self)->EnableLimit(on); }
    float GetLineLowerLimit(b2LineJoint* self) { return Wheel(self)->GetLowerLimit(); }
    float GetLineUpperLimit(b2LineJoint* self) { return Wheel(self)->GetUpperLimit(); }
    bool IsLineMotorEnabled(b2LineJoint* self) { return MotorOf(self).enabled; }
    void EnableLineMotor(b2LineJoint* self, bool on) { MotorOf(self).enabled = on; }
    void SetLineMaxMotorForce(b2LineJoint* self, float force) { MotorOf(self).maxForce = force; }
    // The force the binding recorded for this motor, which starts at 0 when the joint is made.
    float GetLineMotorForce(b2LineJoint* self) { return MotorOf(self).lastForce; }
    float GetMotorSpeed(b2LineJoint* self) { return MotorOf(self).speed; }
    void SetMotorSpeed(b2LineJoint* self, float speed) { MotorOf(self).speed = speed; }

} // namespace Box2DScript
} // namespace Zobrel
