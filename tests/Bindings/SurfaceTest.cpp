/*
 * Lists the whole script surface of the bindings and checks the real registrations against these
 * tables. SurfaceTest opens tolua, registers the bound types and then opens the script blocks one
 * at a time; after each block it walks the global table and the Zobrel table and credits every
 * name not seen before to that block. Note sorts new entries into classes, functions and numeric
 * constants. The tests then compare these maps with the tables, try the delete methods, match the
 * registry's type names and their const twins, and check the phone sub-tables and the Box2D
 * globals.
 */
#include "tests/Bindings/BindingFixture.h"

#include "Bindings/BoundTypes.h"

#include <tolua++.h>

#include <cstring>
#include <map>
#include <set>

// The whole script surface as data: every class with the block that
// registers it, its script base and its marks (N: "new", "new_local" and
// ".call"; D: "delete"; C: a collector without a constructor), every module
// function and constant. Rows bound on other branches are pending: checked
// when present, not required yet.

namespace BindingsTest {
namespace {

using namespace Zobrel;

// A row's pending value: null means the row must be registered, and a string would let it be
// missing. Every row shown uses Bound, so every row is required.
const char* const Bound = nullptr;

struct ClassRow {
    const char* name; // in Zobrel, or global for Box2D
    // The block expected to register the class; not compared for Box2D rows.
    const char* block;
    // The script base's name without its namespace, or empty for none.
    const char* base;
    // Letters in the order Marks builds them: N, then D, then C.
    const char* marks;
    const char* pending;
};

// clang-format off
const ClassRow Classes[] = {
    { "StringVector", "ValueTypes", "", "N", Bound },
    { "Matrix32", "ValueTypes", "", "N", Bound },
    { "Matrix44", "ValueTypes", "", "N", Bound },
    { "Vector2", "ValueTypes", "", "N", Bound },
    { "Vector3", "ValueTypes", "", "N", Bound },
    { "IntVector2", "ValueTypes", "", "N", Bound },
    { "Aabb2", "ValueTypes", "", "N", Bound },
    { "Color", "ValueTypes", "", "N", Bound },
    { "RenderContext", "ValueTypes", "", "C", Bound },
    { "RandomPair", "ValueTypes", "", "N", Bound },
    { "PropertyInfo", "Objects", "", "", Bound },
    { "IntPropertyInfo", "Objects", "PropertyInfo", "C", Bound },
    { "Lua__IntPropertyInfo", "Objects", "IntPropertyInfo", "N", Bound },
    { "BoolPropertyInfo", "Objects", "PropertyInfo", "C", Bound },
    { "Lua__BoolPropertyInfo", "Objects", "BoolPropertyInfo", "N", Bound },
    { "FloatPropertyInfo", "Objects", "PropertyInfo", "C", Bound },
    { "Lua__FloatPropertyInfo", "Objects", "FloatPropertyInfo", "N", Bound },
    { "StringPropertyInfo", "Objects", "PropertyInfo", "C", Bound },
    { "Lua__StringPropertyInfo", "Objects", "StringPropertyInfo", "N", Bound },
    { "ObjectCollection", "Objects", "", "N", Bound },
    { "CollectionInfo", "Objects", "", "", Bound },
    { "ObjectCollectionInfo", "Objects", "CollectionInfo", "N", Bound },
    { "Lua__ObjectCollectionInfo", "Objects", "ObjectCollectionInfo", "N", Bound },
    { "Object", "Objects", "", "ND", Bound },
    { "Lua__Object", "Objects", "Object", "ND", Bound },
    { "ClassRegistry", "Objects", "", "", Bound },
    { "ClassInfo", "Objects", "", "ND", Bound },
    { "Lua__ClassInfo", "Objects", "ClassInfo", "ND", Bound },
    { "AnimableObject", "Animation", "Object", "", Bound },
    { "AnimatorCollection", "Animation", "", "", Bound },
    { "Animator", "Animation", "", "", Bound },
    { "Actor", "Scene", "AnimableObject", "ND", Bound },
    { "Lua__Actor", "Scene", "Actor", "ND", Bound },
    // Its values are Lua-owned copies (a marker's easing), so it has the
    // collector that frees them.
    { "EaseParameters", "Scene", "", "C", Bound },
    { "Marker", "Scene", "Object", "ND", Bound },
    { "ActorCollection", "Scene", "", "", Bound },
    { "MarkerCollection", "Scene", "", "", Bound },
    { "Graphic", "Actors", "Actor", "ND", Bound },
    { "Lua__Graphic", "Actors", "Graphic", "ND", Bound },
    { "Image", "Actors", "Graphic", "ND", Bound },
    { "NineGrid", "Actors", "Graphic", "ND", Bound },
    { "Gear", "Actors", "Actor", "ND", Bound },
    { "DistortionMesh", "Actors", "Graphic", "ND", Bound },
    { "PointObject", "Actors", "Actor", "ND", Bound },
    { "MeshPoint", "Actors", "PointObject", "ND", Bound },
    { "Spline", "Actors", "Graphic", "ND", Bound },
    { "Text", "Actors", "Graphic", "ND", Bound },
    { "RichText", "Actors", "Graphic", "ND", Bound },
    { "TextStyle", "Actors", "Actor", "N", Bound },
    { "Movie", "Actors", "Graphic", "ND", Bound },
    { "ParticleEmitter", "Actors", "Graphic", "ND", Bound },
    { "ParticleTransform", "Actors", "", "C", Bound },
    { "ParticleTemplate", "Actors", "Actor", "ND", Bound },
    { "PODNode", "Actors", "", "", Bound },
    { "ModelView", "Actors", "Graphic", "ND", Bound },
    { "TurnablePage", "Actors", "Image", "ND", Bound },
    { "Audio", "Audio", "Actor", "ND", Bound },
    { "InputComponent", "Input", "", "", Bound },
    { "InputButton", "Input", "InputComponent", "", Bound },
    { "InputAxis", "Input", "InputComponent", "", Bound },
    { "InputEvent", "Input", "", "N", Bound },
    { "InputDevice", "Input", "", "", Bound },
    { "VirtualInputDevice", "Input", "InputDevice", "", Bound },
    { "InputSystem", "Input", "", "", Bound },
    { "SoundSystem", "Sound", "", "", Bound },
    { "FileSystem", "Storage", "", "", Bound },
    { "Lua__FileSystem", "Storage", "FileSystem", "", Bound },
    { "ProfileSystem", "Storage", "", "", Bound },
    { "Lua__ProfileSystem", "Storage", "ProfileSystem", "", Bound },
    { "BundleSystem", "Storage", "", "", Bound },
    { "FontSystem", "Storage", "", "", Bound },
    { "VarManager", "Variables", "", "", Bound },
    { "TextureManager", "Textures", "", "", Bound },
    { "Control", "Controls", "Graphic", "ND", Bound },
    { "Lua__Control", "Controls", "Control", "ND", Bound },
    { "SkinnedControl", "Controls", "Control", "ND", Bound },
    { "Scene", "Controls", "Control", "ND", Bound },
    { "Lua__Scene", "Controls", "Scene", "ND", Bound },
    { "Button", "Controls", "SkinnedControl", "ND", Bound },
    { "Slider", "Controls", "SkinnedControl", "ND", Bound },
    { "Edit", "Controls", "SkinnedControl", "ND", Bound },
    { "Visual", "Controls", "Graphic", "ND", Bound },
    { "TextPresenter", "Controls", "Graphic", "ND", Bound },
    { "ApplicationListener", "Application", "", "ND", Bound },
    { "Lua__ApplicationListener", "Application", "ApplicationListener", "ND", Bound },
    { "Application", "Application", "", "", Bound },
    { "iPhoneGC", "Phone", "", "ND", Bound },
    { "Lua__iPhoneGC", "Phone", "iPhoneGC", "ND", Bound },
    { "b2Shape", "Box2D", "", "", Bound },
    { "b2CircleShape", "Box2D", "b2Shape", "N", Bound },
    { "b2PolygonShape", "Box2D", "b2Shape", "N", Bound },
    { "b2Body", "Box2D", "", "", Bound },
    { "b2Filter", "Box2D", "", "", Bound },
    { "b2FixtureDef", "Box2D", "", "N", Bound },
    { "b2Fixture", "Box2D", "", "", Bound },
    { "b2BodyDef", "Box2D", "", "N", Bound },
    { "b2ContactEdge", "Box2D", "", "", Bound },
    { "b2JointEdge", "Box2D", "", "", Bound },
    { "b2WorldManifold", "Box2D", "", "N", Bound },
    { "b2Contact", "Box2D", "", "", Bound },
    { "b2JointDef", "Box2D", "", "", Bound },
    { "b2Joint", "Box2D", "", "", Bound },
    { "b2DistanceJointDef", "Box2D", "b2JointDef", "N", Bound },
    { "b2DistanceJoint", "Box2D", "b2Joint", "", Bound },
    { "b2FrictionJointDef", "Box2D", "b2JointDef", "N", Bound },
    { "b2FrictionJoint", "Box2D", "b2Joint", "", Bound },
    { "b2GearJointDef", "Box2D", "b2JointDef", "N", Bound },
    { "b2GearJoint", "Box2D", "b2Joint", "", Bound },
    { "b2LineJointDef", "Box2D", "b2JointDef", "N", Bound },
    { "b2LineJoint", "Box2D", "b2Joint", "", Bound },
    { "b2MouseJointDef", "Box2D", "b2JointDef", "N", Bound },
    { "b2MouseJoint", "Box2D", "b2Joint", "", Bound },
    { "b2PrismaticJointDef", "Box2D", "b2JointDef", "N", Bound },
    { "b2PrismaticJoint", "Box2D", "b2Joint", "", Bound },
    { "b2PulleyJointDef", "Box2D", "b2JointDef", "N", Bound },
    { "b2PulleyJoint", "Box2D", "b2Joint", "", Bound },
    { "b2RevoluteJointDef", "Box2D", "b2JointDef", "N", Bound },
    { "b2RevoluteJoint", "Box2D", "b2Joint", "", Bound },
    { "b2WeldJointDef", "Box2D", "b2JointDef", "N", Bound },
    { "b2WeldJoint", "Box2D", "b2Joint", "", Bound },
    { "b2DestructionListener", "Box2D", "", "DC", Bound },
    { "Lua__b2DestructionListener", "Box2D", "b2DestructionListener", "ND", Bound },
    { "b2ContactFilter", "Box2D", "", "ND", Bound },
    { "Lua__b2ContactFilter", "Box2D", "b2ContactFilter", "ND", Bound },
    { "b2ContactListener", "Box2D", "", "ND", Bound },
    { "Lua__b2ContactListener", "Box2D", "b2ContactListener", "ND", Bound },
    { "b2QueryCallback", "Box2D", "", "DC", Bound },
    { "Lua__b2QueryCallback", "Box2D", "b2QueryCallback", "ND", Bound },
    { "b2ZobrelRayCastCallback", "Box2D", "", "DC", Bound },
    { "Lua__b2ZobrelRayCastCallback", "Box2D", "b2ZobrelRayCastCallback", "ND", Bound },
    { "b2World", "Box2D", "", "ND", Bound },
    { "Steam", "Steam", "", "", Bound },
    { "Lua__Steam", "Steam", "Steam", "", Bound },
    { "PlayHaven", "PlayHaven", "", "", Bound },
};

// Zobrel's functions; a name registered twice is an overload pair.
const char* const Functions[] = {
    "DotProduct", "CrossProduct", "Trunc", "Round", "Floor", "Ceil", "Rand", "Random", "SetRand", "Mod", "FMod",
    "Cos", "Sin", "Tan", "Sqrt", "ATan", "Pow", "RadiansToDegrees", "DegreesToRadians", "EpsilonEqual",
    "CalcStringRenderSize", "Localize", "GetMsecCount", "GetDesktopDirectory", "GetDocumentsDirectory", "DumpObject",
    "SaveStringToFile", "LoadFileToString", "DoesPathExist", "CreateSceneFromFile", "LoadSceneFromFile",
    "ReadApplicationData", "SaveApplicationData", "CalcActorActualExtent", "ZipToBase64", "UnzipFromBase64",
    "ShellExecute", "GetCurrentDateTime", "ExtractFileName", "ExtractFileExtension", "ExtractFileFullName",
    "ExtractBranch", "ExtractPathWithoutExtension", "GetCorrectlySlashedPath", "GetNormalizedPath", "ConcatPaths",
    "IsPathAbsolute", "GetCurrentPlatform", "CheckDestroyedLuaObjects", "CalcGraphicRelativeBasis",
    "GetTotalParticles", "GetCurrentHourMinSec", "SetupScreenSaver", "ChooseDirectory",
    "Trim", "Paste", "LeftStr", "RightStr", "UpperCase", "LowerCase",
};

// One expected constant, compared with the number that Zobrel holds after its first registration.
struct ConstantRow {
    const char* name;
    // Compared with lua_tonumber's double value.
    int value;
    const char* block; // of its first registration
};

const ConstantRow Constants[] = {
    { "RENDER_TARGET_NONE", 0, "ValueTypes" }, { "RENDER_TARGET_A", 1, "ValueTypes" },
    { "RENDER_TARGET_B", 2, "ValueTypes" }, { "RENDER_TARGET_C", 3, "ValueTypes" },
    { "RENDER_TARGET_D", 4, "ValueTypes" },
    { "BLEND_DEFAULT", 0, "ValueTypes" }, { "BLEND_ALPHA", 1, "ValueTypes" }, { "BLEND_ADD", 2, "ValueTypes" },
    { "BLEND_BURN", 3, "ValueTypes" }, { "BLEND_OVERLAY", 4, "ValueTypes" }, { "BLEND_MODULATE", 5, "ValueTypes" },
    { "BLEND_MODULATE2X", 6, "ValueTypes" }, { "BLEND_SILHOUETTE", 7, "ValueTypes" },
    { "BLEND_OPAQUE", 8, "ValueTypes" },
    // Registered again, with the same values, by the Storage block.
    { "PROFILE_OK", 0, "Utilities" }, { "PROFILE_NODATA", 1, "Utilities" }, { "PROFILE_CORRUPTED", 2, "Utilities" },
    { "PROFILE_NOINODES", 3, "Utilities" }, { "PROFILE_NOBLOCKS", 4, "Utilities" },
    { "PROFILE_NOACCESS", 5, "Utilities" }, { "PROFILE_FATALERROR", 6, "Utilities" },
    { "PROFILE_UNKNOWN", 7, "Utilities" },
    { "PLATFORM_WIN32", 1, "Utilities" }, { "PLATFORM_MACOSX", 2, "Utilities" }, { "PLATFORM_LINUX", 3, "Utilities" },
    { "PLATFORM_XBOX360", 4, "Utilities" }, { "PLATFORM_IPHONE", 5, "Utilities" },
    { "PLATFORM_ANDROID", 6, "Utilities" },
    { "PROPERTY_READONLY", 1, "Objects" }, { "PROPERTY_OBSOLETE", 2, "Objects" },
    { "MARKER_PLAY", 0, "Scene" }, { "MARKER_STOP", 1, "Scene" }, { "MARKER_GOTO", 2, "Scene" },
    { "MARKER_DESTROY", 3, "Scene" },
    { "ALIGN_VERTICAL_NONE", -1, "Actors" }, { "ALIGN_VERTICAL_TOP", 0, "Actors" },
    { "ALIGN_VERTICAL_CENTER", 1, "Actors" }, { "ALIGN_VERTICAL_BOTTOM", 2, "Actors" },
    { "ALIGN_HORIZONTAL_NONE", -1, "Actors" }, { "ALIGN_HORIZONTAL_LEFT", 0, "Actors" },
    { "ALIGN_HORIZONTAL_CENTER", 1, "Actors" }, { "ALIGN_HORIZONTAL_RIGHT", 2, "Actors" },
    { "HIT_TEST_BOUNDING_RECT", 0, "Actors" }, { "HIT_TEST_CONTENTS", 1, "Actors" }, { "HIT_TEST_SKIP", 2, "Actors" },
    { "ANCHOR_LEFT", 1, "Actors" }, { "ANCHOR_RIGHT", 2, "Actors" }, { "ANCHOR_TOP", 4, "Actors" },
    { "ANCHOR_BOTTOM", 8, "Actors" }, { "ANCHOR_CENTER_H", 16, "Actors" }, { "ANCHOR_CENTER_V", 32, "Actors" },
    { "EMITTER_POINT", 0, "Actors" }, { "EMITTER_LINE", 1, "Actors" }, { "EMITTER_ELLIPSE", 2, "Actors" },
    { "EMITTER_AREA", 3, "Actors" },
    { "PARTICLES_LINKAGE_ROOT", 0, "Actors" }, { "PARTICLES_LINKAGE_PARENT", 1, "Actors" },
    { "EMISSION_INNER", 1, "Actors" }, { "EMISSION_OUTER", 2, "Actors" },
    { "CONE_ORIENTATION_TOP_LEFT", 0, "Actors" }, { "CONE_ORIENTATION_TOP_RIGHT", 1, "Actors" },
    { "CONE_ORIENTATION_BOTTOM_RIGHT", 2, "Actors" }, { "CONE_ORIENTATION_BOTTOM_LEFT", 3, "Actors" },
    { "NODE_FLAG_DISABLED", 1, "Actors" }, { "NODE_FLAG_NO_LIGHTING", 2, "Actors" },
    { "NODE_FLAG_NO_DEPTH_TEST", 4, "Actors" }, { "NODE_FLAG_NO_DEPTH_WRITE", 8, "Actors" },
    { "NODE_FLAG_NO_BLENDING", 16, "Actors" }, { "NODE_FLAG_NO_HIT_TEST", 32, "Actors" },
    { "NODE_FLAG_ALWAYS_HIT_TEST", 64, "Actors" }, { "NODE_FLAG_OVERRIDE_FRAME", 128, "Actors" },
    { "NODE_FLAG_OVERRIDE_FOV", 256, "Actors" }, { "NODE_FLAG_SCALE_FOV", 512, "Actors" },
    { "INPUT_UNKNOWN", 0, "Input" }, { "INPUT_BUTTON_DOWN", 1, "Input" }, { "INPUT_BUTTON_UP", 2, "Input" },
    { "INPUT_BUTTON_REPEAT", 3, "Input" }, { "INPUT_CHARACTER", 4, "Input" }, { "INPUT_AXIS_CHANGE", 5, "Input" },
    { "SOUND_GROUP_MASTER", 0, "Sound" }, { "SOUND_GROUP_MUSIC", 1, "Sound" },
    { "SOUND_GROUP_MUSIC_SUB_0", 2, "Sound" }, { "SOUND_GROUP_MUSIC_SUB_1", 3, "Sound" },
    { "SOUND_GROUP_AMBIENT", 4, "Sound" }, { "SOUND_GROUP_AMBIENT_SUB_0", 5, "Sound" },
    { "SOUND_GROUP_AMBIENT_SUB_1", 6, "Sound" }, { "SOUND_GROUP_SFX", 7, "Sound" },
    { "SOUND_GROUP_SFX_SUB_0", 8, "Sound" }, { "SOUND_GROUP_SFX_SUB_1", 9, "Sound" },
    { "SOUND_GROUP_SFX_SUB_2", 10, "Sound" }, { "SOUND_GROUP_SFX_SUB_3", 11, "Sound" },
    { "SOUND_GROUP_SFX_SUB_4", 12, "Sound" }, { "SOUND_GROUP_SFX_SUB_5", 13, "Sound" },
    { "SOUND_GROUP_UI", 14, "Sound" }, { "SOUND_GROUP_UI_SUB_0", 15, "Sound" },
    { "SOUND_GROUP_UI_SUB_1", 16, "Sound" }, { "SOUND_GROUP_MAX", 17, "Sound" },
    { "FIND_FILE", 1, "Storage" }, { "FIND_DIRECTORY", 2, "Storage" }, { "FIND_FILE_DIRECTORY", 3, "Storage" },
    { "VAR_TYPE_NODATA", 0, "Variables" }, { "VAR_TYPE_INTEGER", 1, "Variables" },
    { "VAR_TYPE_FLOAT", 2, "Variables" }, { "VAR_TYPE_STRING", 3, "Variables" },
    { "BUTTON_JOYPAD", 0, "Controls" }, { "BUTTON_DOUBLETOUCH", 1, "Controls" },
};

// Expected to be exactly the functions of Zobrel.Android, which holds no numeric entries.
const char* const AndroidFunctions[] = { "GetDeviceOrientation", "SetCustomBackButton", "IsCustomBackButton" };

const char* const IPhoneFunctions[] = { "GetDeviceOrientation", "ShowKeyboard", "SetStatusBarOrientation",
    "GetViewportOrientation", "SetViewportOrientation", "IsPad", "StartFlurrySession", "FlurryEventStart",
    "FlurryEventEnd", "LogFlurryEvent", "LogFlurryEventInt", "LogFlurryEventString", "Vibrate", "SaveImage",
    "IsImageSaving", "ShowGenericAlert", "ShowActivityIndicator", "HideActivityIndicator", "GetCurrentLanguage",
    "GetBundleVersion", "GetPlatformIdentifier" };

// Both groups start at 0, so different names share values; they are compared as a name-to-value
// map.
const std::pair<const char*, int> IPhoneConstants[] = { { "doUnknown", 0 }, { "doPortrait", 1 },
    { "doPortraitUpsideDown", 2 }, { "doLandscapeLeft", 3 }, { "doLandscapeRight", 4 }, { "doFaceUp", 5 },
    { "doFaceDown", 6 }, { "voLandscapeLeft", 0 }, { "voLandscapeRight", 1 }, { "voPortrait", 2 },
    { "voPortraitUpsideDown", 3 } };

// The Box2D constants of the global table: body and joint types.
const std::pair<const char*, int> Box2DGlobals[] = { { "b2_staticBody", 0 }, { "b2_kinematicBody", 1 },
    { "b2_dynamicBody", 2 }, { "e_unknownJoint", 0 }, { "e_revoluteJoint", 1 }, { "e_prismaticJoint", 2 },
    { "e_distanceJoint", 3 }, { "e_pulleyJoint", 4 }, { "e_mouseJoint", 5 }, { "e_gearJoint", 6 },
    { "e_lineJoint", 7 }, { "e_weldJoint", 8 }, { "e_frictionJoint", 9 } };
// clang-format on

// What one block adds, seen in the global table and in Zobrel.
struct Registration {
    // The first block whose opening added the class.
    std::string block;
    // Found from the class table's metatable, cut after the last "::".
    std::string base;
    // Built by Marks from the members on the class table itself.
    std::string marks;
};

class SurfaceTest : public AppTest::ScriptTest {
protected:
    // Opens the package block by block, noting which block added what.
    void SetUp() override
    {
        ScriptTest::SetUp();
        tolua_open(L);
        // Anything present before the first block opens is credited to the first block; Note keeps
        // only class tables from the global table, so other globals are ignored.
        RegisterBoundTypes(L);
        for (const ScriptBlock& block : GetScriptBlocks()) {
            block.open(L);
            // LUA_GLOBALSINDEX is the pseudo-index of the global table.
            NoteAdditions(block.name, LUA_GLOBALSINDEX);
            lua_getglobal(L, "Zobrel");
            if (lua_istable(L, -1))
                NoteAdditions(block.name, lua_gettop(L));
            // Pops the Zobrel value, whether a table or nil.
            lua_pop(L, 1);
        }
    }

    // Walks `table` with lua_next, keeping the key and popping the value each time. Only string
    // keys reach lua_tostring, which would otherwise convert a number key in place and break the
    // walk. The seen key adds "1" for the global table and "0" for Zobrel, so "Vector2@0" and a
    // global "Vector2@1" are noted apart, each only for the first block that shows it.
    void NoteAdditions(const std::string& block, int table)
    {
        lua_pushnil(L);
        while (lua_next(L, table)) {
            if (lua_type(L, -2) == LUA_TSTRING) {
                const std::string name = lua_tostring(L, -2);
                if (!seen.count(name + "@" + std::to_string(table == LUA_GLOBALSINDEX))) {
                    seen.insert(name + "@" + std::to_string(table == LUA_GLOBALSINDEX));
                    Note(block, name, table == LUA_GLOBALSINDEX);
                }
            }
            lua_pop(L, 1);
        }
    }

    // Stack: key, value.
    void Note(const std::string& block, const std::string& name, bool global)
    {
        // A class may come from either table; functions and constants count only when found in
        // Zobrel.
        const std::string type = RegisteredName(-1);
        if (!type.empty()) {
            classes[name] = { block, ScriptBase(), Marks() };
        } else if (!global && lua_isfunction(L, -1)) {
            functions[name] = block;
        } else if (!global && lua_isnumber(L, -1)) {
            constants[name] = { block, lua_tonumber(L, -1) };
        }
    }

    // The type name of a class table (a registered metatable), else "".
    std::string RegisteredName(int index)
    {
        // tolua keys its registry by each class metatable, with the type name as the value; a
        // table found in the registry is a class table, giving e.g. "Zobrel::Vector2".
        if (!lua_istable(L, index))
            return "";
        lua_pushvalue(L, index);
        lua_rawget(L, LUA_REGISTRYINDEX);
        std::string name = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return name;
    }

    // Stack: class table on top. Its script base by its script name.
    std::string ScriptBase()
    {
        // lua_getmetatable pushes nothing when there is none, so the pop below happens only after
        // a push.
        if (!lua_getmetatable(L, -1))
            return "";
        std::string base = RegisteredName(-1);
        lua_pop(L, 1);
        // tolua gives a class with no base the common class as its metatable, which stands for no
        // base.
        if (base == "tolua_commonclass")
            return "";
        const size_t separator = base.rfind("::");
        // "Zobrel::PropertyInfo" gives "PropertyInfo", while "b2Shape", with no separator, stays
        // as it is.
        return separator == std::string::npos ? base : base.substr(separator + 2);
    }

    std::string Marks()
    {
        // N needs all three constructors; C is noted only without them, so a class with
        // constructors and a collector shows just "N", and b2QueryCallback, with delete and a
        // collector, shows "DC".
        const bool constructors = Has("new") && Has("new_local") && Has(".call");
        std::string marks;
        if (constructors)
            marks += "N";
        if (Has("delete"))
            marks += "D";
        if (!constructors && Has(".collector"))
            marks += "C";
        return marks;
    }

    // Expects the class table on top; rawget skips __index, so members inherited from a base do
    // not count.
    bool Has(const char* member)
    {
        lua_pushstring(L, member);
        lua_rawget(L, -2);
        const bool present = !lua_isnil(L, -1);
        lua_pop(L, 1);
        return present;
    }

    // Keys are name@1 for the global table and name@0 for Zobrel.
    std::set<std::string> seen;
    // By the bare name, whether found in the global table or in Zobrel.
    std::map<std::string, Registration> classes;
    std::map<std::string, std::string> functions;
    // The block and number of each Zobrel constant's first registration.
    std::map<std::string, std::pair<std::string, double>> constants;
};

TEST_F(SurfaceTest, ClassesAreRegisteredInTheirBlocksWithTheirBasesAndMarks)
{
    std::set<std::string> listed;
    for (const ClassRow& row : Classes) {
        listed.insert(row.name);
        const auto found = classes.find(row.name);
        if (found == classes.end()) {
            // An unregistered row fails unless it is marked pending.
            EXPECT_TRUE(row.pending) << row.name << " is not registered";
            continue;
        }
        // The Box2D classes come in a block of their own, into the global table.
        if (row.block != std::string("Box2D")) {
            EXPECT_EQ(found->second.block, row.block) << row.name;
        }
        EXPECT_EQ(found->second.base, row.base) << row.name;
        EXPECT_EQ(found->second.marks, row.marks) << row.name;
    }
    // Counts distinct names, so a name listed twice lowers the count.
    EXPECT_EQ(listed.size(), 134u);
    // The reverse check catches a class registered but missing from the table.
    for (const auto& [name, registration] : classes)
        EXPECT_TRUE(listed.count(name)) << name << " is registered but not listed";
}

TEST_F(SurfaceTest, DeleteOfNilDoesNothingAndOfAnotherClassIsAnError)
{
    for (const ClassRow& row : Classes) {
        if (!std::strchr(row.marks, 'D'))
            continue;
        const std::string name = row.name;
        // Classes whose names start with b2 or Lua__b2 live in the global table, the rest in
        // Zobrel.
        const bool global = name.rfind("b2", 0) == 0 || name.rfind("Lua__b2", 0) == 0;
        const std::string deleter = (global ? "" : "Zobrel.") + name + ".delete";
        // Run returns the error text, empty on success: delete on nil and with no argument both
        // succeed and do nothing.
        EXPECT_EQ(Run(deleter + "(nil)"), "") << name;
        EXPECT_EQ(Run(deleter + "()"), "") << name;
        // An object of an unrelated class is rejected as an invalid self.
        EXPECT_NE(Run(deleter + "(Zobrel.Vector2(1, 2))").find("invalid 'self'"), std::string::npos) << name;
    }
}

TEST_F(SurfaceTest, EveryTypeIsRegisteredWithItsReadOnlyTwin)
{
    // The classes' type names and four names registered without a class.
    std::set<std::string> expected = { "Zobrel::Vector2Array", "b2RayCastCallback", "wchar_t",
        "std::string::size_type" };
    for (const ClassRow& row : Classes) {
        const std::string name = row.name;
        const bool global = name.rfind("b2", 0) == 0 || name.rfind("Lua__b2", 0) == 0;
        expected.insert(global ? name : "Zobrel::" + name);
    }
    // The class rows plus the four extra names give 138 distinct names, so no two rows share a
    // type name.
    ASSERT_EQ(expected.size(), 138u);

    std::set<std::string> registered;
    lua_pushnil(L);
    // Each registry entry with a table key and a string value is a class metatable and its name.
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        // tolua maps each metatable to its name; "tolua_commonclass" is its own.
        if (lua_istable(L, -2) && lua_type(L, -1) == LUA_TSTRING && lua_tostring(L, -1) != std::string("tolua_commonclass"))
            registered.insert(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    std::set<std::string> expectedWithTwins = expected;
    for (const std::string& name : expected)
        expectedWithTwins.insert("const " + name);
    // Every name must come with its const twin, and any type not expected makes the sets differ.
    EXPECT_EQ(registered, expectedWithTwins);
}

TEST_F(SurfaceTest, FunctionsAndConstantsAreRegisteredInTheirBlocks)
{
    std::set<std::string> listed(std::begin(Functions), std::end(Functions));
    // The set's size catches a name listed twice.
    EXPECT_EQ(listed.size(), 60u);
    for (const char* name : Functions)
        EXPECT_TRUE(functions.count(name)) << name;
    for (const auto& [name, block] : functions)
        EXPECT_TRUE(listed.count(name)) << name << " is registered but not listed";

    std::set<std::string> constantNames;
    for (const ConstantRow& row : Constants) {
        constantNames.insert(row.name);
        const auto found = constants.find(row.name);
        // Stops at the first missing constant instead of reading the end iterator.
        ASSERT_NE(found, constants.end()) << row.name;
        EXPECT_EQ(found->second.first, row.block) << row.name;
        EXPECT_EQ(found->second.second, row.value) << row.name;
    }
    // 106 names; the profile group's 8 are registered twice: 114 in all.
    EXPECT_EQ(constantNames.size(), 106u);
    for (const auto& [name, registration] : constants)
        EXPECT_TRUE(constantNames.count(name)) << name << " is registered but not listed";
}

TEST_F(SurfaceTest, SubTablesHoldThePhoneServices)
{
    lua_getglobal(L, "Zobrel");
    const int zobrel = lua_gettop(L);
    // Walks one sub-table of Zobrel, sorting entries into functions and numbers; other values are
    // ignored.
    const auto expectTable = [&](const char* table, std::set<std::string> expectedFunctions,
                                 std::map<std::string, int> expectedConstants) {
        // Read through Zobrel's absolute index, which stays valid while the lambda pushes.
        lua_getfield(L, zobrel, table);
        ASSERT_TRUE(lua_istable(L, -1)) << table;
        std::set<std::string> foundFunctions;
        std::map<std::string, int> foundConstants;
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            // Functions are tested first, so only non-function entries are checked as numbers.
            if (lua_isfunction(L, -1))
                foundFunctions.insert(lua_tostring(L, -2));
            else if (lua_isnumber(L, -1))
                foundConstants[lua_tostring(L, -2)] = static_cast<int>(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        // Pops the sub-table, leaving Zobrel on top for the next call.
        lua_pop(L, 1);
        EXPECT_EQ(foundFunctions, expectedFunctions) << table;
        EXPECT_EQ(foundConstants, expectedConstants) << table;
    };
    expectTable("Android", { std::begin(AndroidFunctions), std::end(AndroidFunctions) }, {});
    expectTable("iPhone", { std::begin(IPhoneFunctions), std::end(IPhoneFunctions) },
        { std::begin(IPhoneConstants), std::end(IPhoneConstants) });
    // A fixed count guards against an entry going missing from the expected list itself.
    EXPECT_EQ(std::size(IPhoneFunctions), 21u);
    lua_pop(L, 1);
}

TEST_F(SurfaceTest, Box2DGlobalsHoldTheBodyAndJointTypes)
{
    for (const auto& [name, value] : Box2DGlobals) {
        lua_getglobal(L, name);
        // Each name must hold a number in the global table, equal to its listed value.
        EXPECT_TRUE(lua_isnumber(L, -1)) << name;
        EXPECT_EQ(lua_tonumber(L, -1), value) << name;
        lua_pop(L, 1);
    }
    // A fixed count guards against a row going missing from the table.
    EXPECT_EQ(std::size(Box2DGlobals), 13u);
}

} // namespace
} // namespace BindingsTest
