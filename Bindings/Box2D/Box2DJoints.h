#pragma once

// The joints scripts know from Box2D's older surface, over the installed
// library: the line joint is a wheel joint without spring (its motor is the
// binding's, Box2DWorlds::DriveLineMotors); distance and mouse joints keep a
// frequency and damping ratio, converted to stiffness and damping; a
// distance joint of frequency 0 is rigid; the pulley's maximum lengths are
// kept and ignored. Definitions remember the class they were made as, so a
// script writing another `type` cannot make Box2D read the wrong structure.

#include "Bindings/Box2D/Box2DWorlds.h"
#include "Bindings/ToluaHelpers.h"
#include "Common/Core/Vector2.h"

#include <box2d/box2d.h>

#include <type_traits>

struct lua_State;

struct b2LineJointDef : b2JointDef {
    b2LineJointDef() { type = e_wheelJoint; }
    b2Vec2 localAnchorA { 0.0f, 0.0f };
    b2Vec2 localAnchorB { 0.0f, 0.0f };
    b2Vec2 localAxisA { 1.0f, 0.0f };
    bool enableLimit = false;
    float lowerTranslation = 0.0f;
    float upperTranslation = 0.0f;
    bool enableMotor = false;
    float maxMotorForce = 0.0f;
    float motorSpeed = 0.0f;
};

// The older pulley definition's limits, which the installed Box2D has not.
struct ScriptPulleyJointDef : b2PulleyJointDef {
    float maxLengthA = 0.0f;
    float maxLengthB = 0.0f;
};

// Scripts' name of the wheel joint that stands for a line joint; only ever
// used through pointers to the wheel joint.
class b2LineJoint;

namespace Zobrel {

namespace Box2DJoints {
    // The class a definition was made as (its joint type), 0 when unknown.
    void NoteDefinition(const b2JointDef* definition, int type);
    void ForgetDefinition(const b2JointDef* definition);
} // namespace Box2DJoints

template <class Definition, int Type>
struct JointDefinitionConstruction {
    static Definition* New()
    {
        auto* definition = new Definition();
        Box2DJoints::NoteDefinition(definition, Type);
        return definition;
    }
};

template <>
struct ScriptConstruction<b2RevoluteJointDef> : JointDefinitionConstruction<b2RevoluteJointDef, e_revoluteJoint> {};
template <>
struct ScriptConstruction<b2PrismaticJointDef> : JointDefinitionConstruction<b2PrismaticJointDef, e_prismaticJoint> {};
template <>
struct ScriptConstruction<b2DistanceJointDef> : JointDefinitionConstruction<b2DistanceJointDef, e_distanceJoint> {};
template <>
struct ScriptConstruction<b2GearJointDef> : JointDefinitionConstruction<b2GearJointDef, e_gearJoint> {};
template <>
struct ScriptConstruction<b2LineJointDef> : JointDefinitionConstruction<b2LineJointDef, e_wheelJoint> {};
template <>
struct ScriptConstruction<b2WeldJointDef> : JointDefinitionConstruction<b2WeldJointDef, e_weldJoint> {};
template <>
struct ScriptConstruction<b2FrictionJointDef> : JointDefinitionConstruction<b2FrictionJointDef, e_frictionJoint> {};
template <>
struct ScriptConstruction<b2MouseJointDef> {
    // The older defaults: a soft 5 Hz spring damped at 0.7 (Box2D's own
    // zero stiffness leaves the joint limp).
    static b2MouseJointDef* New();
};
template <>
struct ScriptConstruction<b2PulleyJointDef> {
    static b2PulleyJointDef* New();
};

template <class T>
    requires std::is_base_of_v<b2JointDef, T>
void ToluaDelete(lua_State* L, T* definition)
{
    if (!definition)
        return;
    ReleaseFromLua(L, 1);
    Box2DJoints::ForgetDefinition(definition);
    if constexpr (std::is_same_v<T, b2PulleyJointDef>)
        delete static_cast<ScriptPulleyJointDef*>(definition);
    else
        delete definition;
}

namespace Box2DScript {

    b2Joint* CreateWorldJoint(b2World* self, lua_State* L, const b2JointDef* definition);
    void DestroyWorldJoint(b2World* self, lua_State* L, b2Joint* joint);

    int GetType(b2JointDef* self);
    void SetType(b2JointDef* self, int type);
    Vector2 GetJointAnchorA(b2Joint* self);
    Vector2 GetJointAnchorB(b2Joint* self);
    Vector2 GetJointReactionForce(b2Joint* self, float inverseTimeStep);
    bool IsJointActive(b2Joint* self);

    // Definition members shared by several kinds.
    template <class Definition>
    Vector2 GetLocalAnchorA(Definition* self) { return Vector2(self->localAnchorA.x, self->localAnchorA.y); }
    template <class Definition>
    void SetLocalAnchorA(Definition* self, const Vector2& v) { self->localAnchorA.Set(v.x, v.y); }
    template <class Definition>
    Vector2 GetLocalAnchorB(Definition* self) { return Vector2(self->localAnchorB.x, self->localAnchorB.y); }
    template <class Definition>
    void SetLocalAnchorB(Definition* self, const Vector2& v) { self->localAnchorB.Set(v.x, v.y); }
    template <class Definition>
    Vector2 GetLocalAxisA(Definition* self) { return Vector2(self->localAxisA.x, self->localAxisA.y); }
    template <class Definition>
    void SetLocalAxisA(Definition* self, const Vector2& v) { self->localAxisA.Set(v.x, v.y); }
    inline Vector2 GetLocalAxis1(b2PrismaticJointDef* self) { return GetLocalAxisA(self); }
    inline void SetLocalAxis1(b2PrismaticJointDef* self, const Vector2& v) { SetLocalAxisA(self, v); }

    // Spring settings kept in Box2D's stiffness and damping members until
    // the joint is made.
    template <class Definition>
    float GetFrequencyHz(Definition* self) { return self->stiffness; }
    template <class Definition>
    void SetFrequencyHz(Definition* self, float hz) { self->stiffness = hz; }
    template <class Definition>
    float GetDampingRatio(Definition* self) { return self->damping; }
    template <class Definition>
    void SetDampingRatio(Definition* self, float ratio) { self->damping = ratio; }

    void InitializeRevolute(b2RevoluteJointDef* self, lua_State* L, b2Body* a, b2Body* b, const Vector2& anchor);
    void InitializeWeld(b2WeldJointDef* self, lua_State* L, b2Body* a, b2Body* b, const Vector2& anchor);
    void InitializeFriction(b2FrictionJointDef* self, lua_State* L, b2Body* a, b2Body* b, const Vector2& anchor);
    void InitializePrismatic(
        b2PrismaticJointDef* self, lua_State* L, b2Body* a, b2Body* b, const Vector2& anchor, const Vector2& axis);
    void InitializeLine(b2LineJointDef* self, lua_State* L, b2Body* a, b2Body* b, const Vector2& anchor, const Vector2& axis);
    void InitializeDistance(
        b2DistanceJointDef* self, lua_State* L, b2Body* a, b2Body* b, const Vector2& anchorA, const Vector2& anchorB);
    void InitializePulley(b2PulleyJointDef* self, lua_State* L, b2Body* a, b2Body* b, const Vector2& groundA,
        const Vector2& groundB, const Vector2& anchorA, const Vector2& anchorB, float ratio);

    Vector2 GetTarget(b2MouseJointDef* self);
    void SetTarget(b2MouseJointDef* self, const Vector2& target);
    Vector2 GetGroundAnchorA(b2PulleyJointDef* self);
    void SetGroundAnchorA(b2PulleyJointDef* self, const Vector2& anchor);
    Vector2 GetGroundAnchorB(b2PulleyJointDef* self);
    void SetGroundAnchorB(b2PulleyJointDef* self, const Vector2& anchor);
    float GetMaxLengthA(b2PulleyJointDef* self);
    void SetMaxLengthA(b2PulleyJointDef* self, float length);
    float GetMaxLengthB(b2PulleyJointDef* self);
    void SetMaxLengthB(b2PulleyJointDef* self, float length);

    // Joints. Box2D asserts on limits the wrong way round: they are left.
    template <class Joint>
    void SetJointLimits(Joint* self, float lower, float upper)
    {
        if (lower <= upper)
            self->SetLimits(lower, upper);
    }
    // Box2D asserts on a ratio that is not a number; such a write is left.
    inline float GetRatio(b2GearJoint* self) { return self->GetRatio(); }
    inline void SetRatio(b2GearJoint* self, float ratio)
    {
        if (b2IsValid(ratio))
            self->SetRatio(ratio);
    }
    float GetRevoluteMotorTorque(b2RevoluteJoint* self);
    float GetPrismaticMotorForce(b2PrismaticJoint* self);
    float GetLength(b2DistanceJoint* self);
    void SetLength(b2DistanceJoint* self, float length);
    float GetFrequency(b2DistanceJoint* self);
    void SetFrequency(b2DistanceJoint* self, float hz);
    float GetDampingRatio(b2DistanceJoint* self);
    void SetDampingRatio(b2DistanceJoint* self, float ratio);
    // Box2D asserts on negative forces: they are left.
    float GetMaxForce(b2FrictionJoint* self);
    void SetMaxForce(b2FrictionJoint* self, float force);
    float GetMaxTorque(b2FrictionJoint* self);
    void SetMaxTorque(b2FrictionJoint* self, float torque);
    float GetMaxForce(b2MouseJoint* self);
    void SetMaxForce(b2MouseJoint* self, float force);
    Vector2 GetTarget(b2MouseJoint* self);
    void SetTarget(b2MouseJoint* self, const Vector2& target);
    float GetFrequency(b2MouseJoint* self);
    void SetFrequency(b2MouseJoint* self, float hz);
    float GetDampingRatio(b2MouseJoint* self);
    void SetDampingRatio(b2MouseJoint* self, float ratio);
    Vector2 GetPulleyGroundAnchorA(b2PulleyJoint* self);
    Vector2 GetPulleyGroundAnchorB(b2PulleyJoint* self);

    float GetLineTranslation(b2LineJoint* self);
    float GetLineSpeed(b2LineJoint* self);
    bool IsLineLimitEnabled(b2LineJoint* self);
    void EnableLineLimit(b2LineJoint* self, bool on);
    float GetLineLowerLimit(b2LineJoint* self);
    float GetLineUpperLimit(b2LineJoint* self);
    inline void SetLineLimits(b2LineJoint* self, float lower, float upper)
    {
        SetJointLimits(reinterpret_cast<b2WheelJoint*>(self), lower, upper);
    }
    bool IsLineMotorEnabled(b2LineJoint* self);
    void EnableLineMotor(b2LineJoint* self, bool on);
    void SetLineMaxMotorForce(b2LineJoint* self, float force);
    float GetLineMotorForce(b2LineJoint* self);
    float GetMotorSpeed(b2LineJoint* self);
    void SetMotorSpeed(b2LineJoint* self, float speed);

} // namespace Box2DScript
} // namespace Zobrel
