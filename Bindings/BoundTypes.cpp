/*
 * Registers with tolua++ the fixed list of type names the script package binds. These are the
 * engine classes, their Lua__ callback classes, the Box2D classes and their callback classes, and
 * a few names with no class of their own. The list is a constexpr array of string literals, which
 * RegisterBoundTypes walks once per state. The header requires that this happens before any class
 * is registered, so each name and its "const " twin are in the registry when class registration
 * and member wrappers name them.
 */
#include "Bindings/BoundTypes.h"

#include <lua.hpp>
#include <tolua++.h>

namespace Zobrel {

namespace {

    // Classes, callback classes, the Box2D classes and their callback
    // classes, and three names registered without a class (the point-list
    // parameter, the type a wide character reaches scripts as, and one no
    // member uses).
    constexpr const char* BoundTypeNames[] = {
        "Zobrel::Aabb2", "Zobrel::Actor", "Zobrel::ActorCollection", "Zobrel::AnimableObject",
        "Zobrel::Animator", "Zobrel::AnimatorCollection", "Zobrel::Application",
        "Zobrel::ApplicationListener", "Zobrel::Audio", "Zobrel::BoolPropertyInfo", "Zobrel::BundleSystem",
        "Zobrel::Button", "Zobrel::ClassInfo", "Zobrel::ClassRegistry", "Zobrel::CollectionInfo",
        "Zobrel::Color", "Zobrel::Control", "Zobrel::DistortionMesh", "Zobrel::EaseParameters",
        "Zobrel::Edit", "Zobrel::FileSystem", "Zobrel::FloatPropertyInfo", "Zobrel::FontSystem",
        "Zobrel::Gear", "Zobrel::Graphic", "Zobrel::Image", "Zobrel::InputAxis", "Zobrel::InputButton",
        "Zobrel::InputComponent", "Zobrel::InputDevice", "Zobrel::InputEvent", "Zobrel::InputSystem",
        "Zobrel::IntPropertyInfo", "Zobrel::IntVector2", "Zobrel::Marker", "Zobrel::MarkerCollection",
        "Zobrel::Matrix32", "Zobrel::Matrix44", "Zobrel::MeshPoint", "Zobrel::ModelView", "Zobrel::Movie",
        "Zobrel::NineGrid", "Zobrel::Object", "Zobrel::ObjectCollection", "Zobrel::ObjectCollectionInfo",
        "Zobrel::PODNode", "Zobrel::ParticleEmitter", "Zobrel::ParticleTemplate", "Zobrel::ParticleTransform",
        "Zobrel::PlayHaven", "Zobrel::PointObject", "Zobrel::ProfileSystem", "Zobrel::PropertyInfo",
        "Zobrel::RandomPair", "Zobrel::RenderContext", "Zobrel::RichText", "Zobrel::Scene",
        "Zobrel::SkinnedControl", "Zobrel::Slider", "Zobrel::SoundSystem", "Zobrel::Spline", "Zobrel::Steam",
        "Zobrel::StringPropertyInfo", "Zobrel::StringVector", "Zobrel::Text", "Zobrel::TextPresenter",
        "Zobrel::TextStyle", "Zobrel::TextureManager", "Zobrel::TurnablePage", "Zobrel::VarManager",
        "Zobrel::Vector2", "Zobrel::Vector2Array", "Zobrel::Vector3", "Zobrel::VirtualInputDevice",
        "Zobrel::Visual", "Zobrel::iPhoneGC",
        "Zobrel::Lua__Actor", "Zobrel::Lua__ApplicationListener", "Zobrel::Lua__BoolPropertyInfo",
        "Zobrel::Lua__ClassInfo", "Zobrel::Lua__Control", "Zobrel::Lua__FileSystem",
        "Zobrel::Lua__FloatPropertyInfo", "Zobrel::Lua__Graphic", "Zobrel::Lua__IntPropertyInfo",
        "Zobrel::Lua__Object", "Zobrel::Lua__ObjectCollectionInfo", "Zobrel::Lua__ProfileSystem",
        "Zobrel::Lua__Scene", "Zobrel::Lua__Steam", "Zobrel::Lua__StringPropertyInfo",
        "Zobrel::Lua__iPhoneGC",
        "b2Body", "b2BodyDef", "b2CircleShape", "b2Contact", "b2ContactEdge", "b2ContactFilter",
        "b2ContactListener", "b2DestructionListener", "b2DistanceJoint", "b2DistanceJointDef", "b2Filter",
        "b2Fixture", "b2FixtureDef", "b2FrictionJoint", "b2FrictionJointDef", "b2GearJoint", "b2GearJointDef",
        "b2Joint", "b2JointDef", "b2JointEdge", "b2LineJoint", "b2LineJointDef", "b2MouseJoint",
        "b2MouseJointDef", "b2PolygonShape", "b2PrismaticJoint", "b2PrismaticJointDef", "b2PulleyJoint",
        "b2PulleyJointDef", "b2QueryCallback", "b2RayCastCallback", "b2RevoluteJoint", "b2RevoluteJointDef",
        "b2Shape", "b2WeldJoint", "b2WeldJointDef", "b2World", "b2WorldManifold", "b2ZobrelRayCastCallback",
        "Lua__b2ContactFilter", "Lua__b2ContactListener", "Lua__b2DestructionListener",
        "Lua__b2QueryCallback", "Lua__b2ZobrelRayCastCallback",
        "wchar_t", "std::string::size_type",
    };

} // namespace

// Call once on each new state, ahead of class registration. tolua_usertype makes the metatables
// for each name and for its "const " twin. The classes registered afterwards, and the type checks
// their wrappers run, find their types by these names.
void RegisterBoundTypes(lua_State* L)
{
    // The range-for covers the whole array, whose size is fixed at compile time, so adding a
    // literal to BoundTypeNames is enough to have it registered. Names are registered in array
    // order.
    for (const char* name : BoundTypeNames)
        tolua_usertype(L, name);
}

} // namespace Zobrel
