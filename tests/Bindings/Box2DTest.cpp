/*
 * Tests the Box2D script bindings by running Lua chunks on a world that holds a static ground and
 * a dynamic box. Results are compared as tostring text through Eval, and errors through ErrorOf,
 * which drops the script position. AddressOf compares raw userdata pointers to show when Box2D has
 * put a new object in a destroyed one's memory. The cases cover copy and reference semantics,
 * inputs refused before Box2D could assert, changes refused while the world is locked, listeners
 * that error or are deleted inside their callbacks, and handles kept past their object's end. A
 * derived fixture adds a second box and a revolute-joint helper for the joint tests.
 */
#include "tests/Bindings/BindingFixture.h"

#include "Bindings/Box2D/Box2DWorlds.h"

#include <gmock/gmock.h>
#include <tolua++.h>

// Physics from scripts: the older Box2D surface over the installed library,
// the checks that keep Box2D from aborting, callbacks that cannot unwind
// through a step, and bodies, fixtures and listeners that scripts may hold
// past their end.

namespace BindingsTest {
namespace {

// The end of the script error of a change to a locked world.
constexpr const char* LOCKED_ADVICE = " while the world is locked by a Box2D callback: "
                                      "destroy bodies and change the world after Step returns";

// A world with gravity, a static ground box and a dynamic 1x1 box above it.
class Box2DTest : public BindingTest {
protected:
    // The globals made here (world, ground, box, groundFixture, boxFixture, V and the two helper
    // functions) are what every test below reads.
    void SetUp() override
    {
        // This must run first, because it opens the script package that defines the b2 classes and
        // sets Z, which the chunk below uses for V.
        BindingTest::SetUp();
        // The ground body sits at the origin with half-extents 50 by 1, so its top is at y = 1.
        // The 0.5 half-size box starts at y = 3 and comes to rest with its centre at 1.5. StepFor
        // steps at 1/60 s with 8 velocity and 3 position iterations.
        Check(R"(
            V = Z.Vector2
            world = b2World(V(0, -10), true)
            local groundDef = b2BodyDef()
            ground = world:CreateBody(groundDef)
            local groundBox = b2PolygonShape()
            groundBox:SetAsBox(50, 1)
            groundFixture = ground:CreateFixture(groundBox, 0)
            local boxDef = b2BodyDef()
            boxDef.type = b2_dynamicBody
            boxDef.position = V(0, 3)
            box = world:CreateBody(boxDef)
            local shape = b2PolygonShape()
            shape:SetAsBox(0.5, 0.5)
            boxFixture = box:CreateFixture(shape, 1)
            -- Notes in `said` the class of everything Box2D destroys implicitly.
            function ListenForGoodbyes()
                said = {}
                local goodbye = Lua__b2DestructionListener()
                goodbye:tolua__set_instance({ SayGoodbye = function(self, what) said[#said + 1] = tolua.type(what) end })
                world:SetDestructionListener(goodbye)
            end
            function StepFor(frames)
                for i = 1, frames do world:Step(1 / 60, 8, 3) end
            end
        )");
    }

    // Each chunk and the script error it raises.
    void ExpectErrors(std::initializer_list<ScriptCase> cases)
    {
        // ErrorOf strips the 'test:N: ' position, so the expected texts are bare messages. An
        // empty expectation means the chunk ran without error.
        for (const ScriptCase& c : cases)
            EXPECT_EQ(ErrorOf(c.expression), c.expected) << c.expression;
    }

    // Destroys the box's fixture and gives the box another, which Box2D puts
    // in the old one's memory.
    void ReplaceBoxFixture()
    {
        // The old fixture is destroyed before the new one is created. A new fixture of the same
        // size can then take the freed memory, which is what the stale-handle tests need.
        Check(R"(
            box:DestroyFixture(boxFixture)
            local shape = b2PolygonShape()
            shape:SetAsBox(0.25, 0.25)
            newFixture = box:CreateFixture(shape, 1)
        )");
        // Equal addresses show that the memory was reused, so a later 'destroyed' error cannot
        // come from the old value pointing somewhere else.
        EXPECT_EQ(AddressOf("boxFixture"), AddressOf("newFixture"));
    }

    // The Box2D object a global script value points to.
    const void* AddressOf(const char* global)
    {
        lua_getglobal(L, global);
        // Anything that is not userdata gives nullptr, so two unset globals would also compare
        // equal. The pop restores the stack.
        const void* address = tolua_tousertype(L, -1, nullptr);
        lua_pop(L, 1);
        return address;
    }
};

TEST_F(Box2DTest, ValuesCrossAsCopiesWhileArrayElementsReferToTheShape)
{
    // Positions and filters come back as copies: setting p.x or f.maskBits changes nothing until f
    // is assigned back, which gives 3 instead of the default 65535. Filter bits are kept as 16-bit
    // values, so 65537 reads back as 1. Vertex array elements write through to the shape. The
    // shape enum joins -1, 0, 1 and 2 into '-1012'. A polygon fixture's type is 1 and a circle's
    // is 0.
    ExpectValues({
        { "(function() local p = box:GetPosition(); p.x = 5; return box:GetPosition().x end)()", "0" },
        { "(function() local d = b2FixtureDef(); local f = d.filter; f.maskBits = 3; return d.filter.maskBits end)()",
            "65535" },
        { "(function() local d = b2FixtureDef(); local f = d.filter; f.maskBits = 3; d.filter = f; "
          "return d.filter.maskBits end)()",
            "3" },
        { "(function() local d = b2FixtureDef(); local f = d.filter; f.categoryBits = 65537; f.groupIndex = -3; "
          "return f.categoryBits .. ' ' .. f.groupIndex end)()",
            "1 -3" },
        { "(function() local s = b2PolygonShape(); s:SetAsBox(1, 1); s.m_vertices[0].x = -3; "
          "return s.m_vertices[0].x end)()",
            "-3" },
        { "b2Shape.e_unknown .. b2Shape.e_circle .. b2Shape.e_polygon .. b2Shape.e_typeCount", "-1012" },
        { "boxFixture:GetType() .. boxFixture:GetShape():GetType() .. tolua.type(boxFixture:GetShape())",
            "11b2PolygonShape" },
        { "(function() local c = b2CircleShape(); c.m_radius = 2; return box:CreateFixture(c, 1):GetType() end)()",
            "0" },
    });
}

TEST_F(Box2DTest, TransformMatchesTheOlderColumnLayout)
{
    // At angle pi/2 the cosine terms are only near zero because pi/2 is not exact, so they are
    // checked with a tolerance. The sine terms read exactly -1 in _12 and 1 in _21, and the
    // position (2, 3) fills the third row.
    Check("box:SetTransform(V(2, 3), math.pi / 2); t = box:GetTransform()");
    ExpectValues({
        { "math.abs(t._11) < 1e-6", "true" },
        { "t._12", "-1" },
        { "t._21", "1" },
        { "math.abs(t._22) < 1e-6", "true" },
        { "t._31 .. ' ' .. t._32", "2 3" },
        { "tolua.type(t)", "const Zobrel::Matrix32" },
    });
}

TEST_F(Box2DTest, OverloadsPickTheirForm)
{
    // A centre of (5, 0) moves the centroid to x = 5, while nil for the centre keeps it at the
    // origin. A lone b2FixtureDef selects the one-argument CreateFixture, and the fixture keeps
    // the definition's density of 3.
    ExpectValues({
        { "(function() local s = b2PolygonShape(); s:SetAsBox(1, 2, V(5, 0), 0.5); return s.m_centroid.x end)()",
            "5" },
        { "(function() local s = b2PolygonShape(); s:SetAsBox(1, 2, nil, 0.5); return s.m_centroid.x end)()", "0" },
        { "(function() local d = b2FixtureDef(); local s = b2CircleShape(); d.shape = s; d.density = 3; "
          "return box:CreateFixture(d).density end)()",
            "3" },
    });
}

TEST_F(Box2DTest, PolygonSetKeepsTheOlderVertexOrder)
{
    // Counter-clockwise input keeps its order; clockwise input is turned
    // around.
    Check("s = b2PolygonShape(); s:Set({ V(0, 0), V(2, 0), V(2, 2), V(0, 2) })");
    // This polygon lists the same square clockwise. Reversed, its vertices run (2,0), (2,2),
    // (0,2), (0,0), so vertex 0 and vertex 3 read '20' and '00'.
    Check("cw = b2PolygonShape(); cw:Set({ V(0, 0), V(0, 2), V(2, 2), V(2, 0) })");
    // The counter-clockwise square keeps (0,0) then (2,0), which reads '0020'. The centroid of the
    // 2x2 square is (1, 1), and the first edge runs along +x, so its outward normal is (0, -1).
    ExpectValues({
        { "s.m_vertexCount", "4" },
        { "s.m_vertices[0].x .. s.m_vertices[0].y .. s.m_vertices[1].x .. s.m_vertices[1].y", "0020" },
        { "s.m_centroid.x .. s.m_centroid.y", "11" },
        { "s.m_normals[0].x == 0 and s.m_normals[0].y", "-1" },
        { "cw.m_vertices[0].x .. cw.m_vertices[0].y .. cw.m_vertices[3].x .. cw.m_vertices[3].y", "2000" },
    });
}

// The second half covers inputs that are quietly ignored rather than refused. A negative density
// write leaves the fixture's density at 1. A two-point polygon becomes an edge fixture of type 1,
// seen as plain b2Shape. Rays of zero length or with a NaN end never call ReportFixture, whose
// error('called') would otherwise surface.
TEST_F(Box2DTest, InputsBox2DWouldAbortOnAreScriptErrorsOrDoNothing)
{
    // These inputs are refused with script errors before Box2D sees them: vertex counts outside
    // 2..8, collinear vertices, indices past m_vertices (0..7) or manifold points (0..1), and a
    // fixture's polygon shrunk to 2 vertices. So are a definition without a shape or with negative
    // density, a 1-vertex or zero-area polygon given density, a nil body definition, negative
    // damping and a NaN position.
    ExpectErrors({
        { "b2PolygonShape():Set({ V(0, 0) })", "b2PolygonShape.Set needs 2 to 8 vertices, not 1" },
        { "b2PolygonShape():Set({ V(0,0), V(1,0), V(2,0), V(3,0), V(4,0), V(5,0), V(6,0), V(7,0), V(8,1) })",
            "b2PolygonShape.Set needs 2 to 8 vertices, not 9" },
        { "b2PolygonShape():Set({ V(0, 0), V(1, 1), V(2, 2) })", "b2PolygonShape.Set with vertices enclosing no area" },
        { "b2PolygonShape().m_vertexCount = 9", "m_vertexCount 9 outside 0..8" },
        { "boxFixture:GetShape().m_vertexCount = 2", "m_vertexCount 2 of a fixture's polygon" },
        { "b2PolygonShape().m_vertices[8] = V(0, 0)", "array index 8 outside 0..7" },
        { "local x = b2WorldManifold().points[2]", "array index 2 outside 0..1" },
        { "box:CreateFixture(b2FixtureDef())", "b2FixtureDef without a shape" },
        { "box:CreateFixture(b2CircleShape(), -1)", "b2FixtureDef with a negative density" },
        { "local s = b2PolygonShape(); s:SetAsBox(1, 1); s.m_vertexCount = 1; box:CreateFixture(s, 1)",
            "b2PolygonShape with 1 vertices" },
        { "local s = b2PolygonShape(); s:SetAsBox(1, 1); s.m_vertices[1] = V(-1, -1); s.m_vertices[2] = V(-1, -1); "
          "s.m_vertices[3] = V(-1, -1); box:CreateFixture(s, 1)",
            "b2PolygonShape without area cannot have a density" },
        { "world:CreateBody(nil)", "CreateBody needs a b2BodyDef" },
        { "local d = b2BodyDef(); d.linearDamping = -1; world:CreateBody(d)",
            "b2BodyDef with a non-finite value or a negative damping" },
        { "local d = b2BodyDef(); d.position = V(0 / 0, 0); world:CreateBody(d)",
            "b2BodyDef with a non-finite value or a negative damping" },
    });

    // A two-point polygon becomes an edge in a fixture; a ray without length
    // hits nothing.
    ExpectValues({
        { "(function() boxFixture.density = -1; return boxFixture.density end)()", "1" },
        { "(function() local s = b2PolygonShape(); s:SetAsEdge(V(0, 0), V(1, 0)); local f = ground:CreateFixture(s, 0); "
          "return f:GetType() .. tolua.type(f:GetShape()) end)()",
            "1b2Shape" },
        { "(function() local c = Lua__b2ZobrelRayCastCallback(); c:tolua__set_instance({ ReportFixture = function() "
          "error('called') end }); world:RayCast(c, V(0, 0), V(0, 0)); world:RayCast(c, V(0, 0), V(0 / 0, 1)); "
          "return 'none' end)()",
            "none" },
    });
}

// A sliver far from the body's origin has area, but Box2D's float sums leave
// the body no rotational inertia about its centre of mass, and it asserts.
TEST_F(Box2DTest, DefinitionsAndFieldsBox2DWouldAbortOnAreScriptErrors)
{
    // Body types 0 to 2 are the known ones, so 3 and -1 are refused when CreateBody reads them.
    // NaN and infinite radii are refused at the write itself.
    ExpectErrors({
        { "local d = b2BodyDef(); d.type = 3; world:CreateBody(d)", "b2BodyDef with the unknown body type 3" },
        { "local d = b2BodyDef(); d.type = -1; world:CreateBody(d)", "b2BodyDef with the unknown body type -1" },
        { "boxFixture:GetShape().m_radius = 0 / 0", "m_radius must be a finite number" },
        { "b2CircleShape().m_radius = -math.huge", "m_radius must be a finite number" },
    });
    // The type field stores any number, such as 7. Only CreateBody checks it, so writing kinematic
    // (1) over 7 goes through. A finite radius write keeps its value of 0.25.
    ExpectValues({
        { "(function() local d = b2BodyDef(); d.type = 7; return d.type end)()", "7" },
        { "(function() local d = b2BodyDef(); d.type = 7; d.type = b2_kinematicBody; return world:CreateBody(d).type end)()",
            "1" },
        { "(function() local s = boxFixture:GetShape(); s.m_radius = 0.25; return s.m_radius end)()", "0.25" },
    });
}

TEST_F(Box2DTest, ArgumentsAndWritesBox2DWouldCrashOnAreScriptErrors)
{
    // Sixty steps let the box land, so the ground has a contact edge whose other body is the box.
    Check("StepFor(60); edge = ground:GetContactList()");
    // Nil fixtures are refused by the plain filter, by the script-derived filter and by its
    // b2ContactFilter__ base call. Fields of a contact edge cannot be written from scripts.
    ExpectErrors({
        { "world:GetContactList():GetWorldManifold(nil)", "GetWorldManifold needs a b2WorldManifold" },
        { "b2ContactFilter():ShouldCollide(boxFixture, nil)", "ShouldCollide needs two fixtures" },
        { "Lua__b2ContactFilter():ShouldCollide(nil, groundFixture)", "ShouldCollide needs two fixtures" },
        { "Lua__b2ContactFilter():b2ContactFilter__ShouldCollide(boxFixture, nil)", "ShouldCollide needs two fixtures" },
        { "edge.next = edge", "Box2D's edge lists cannot be changed by scripts" },
        { "edge.other = nil", "Box2D's edge lists cannot be changed by scripts" },
    });
    // Box and ground both carry the default filter data, so the default filter lets them collide.
    ExpectValues({
        { "edge.other == box and edge.next == nil", "true" },
        { "b2ContactFilter():ShouldCollide(boxFixture, groundFixture)", "true" },
    });
}

TEST_F(Box2DTest, FixturesBox2DCannotWeighAreScriptErrors)
{
    // Sliver is a tiny triangle 10 units from the body's origin. It has area, but Box2D's float
    // sums leave it no inertia about its centre of mass. spinless has fixedRotation set, so
    // creating its fixture from the sliver succeeds inside Check.
    Check(R"(
        sliver = { V(10, 10), V(10.01, 10), V(10, 10.01) }
        function Sliver() local s = b2PolygonShape(); s:SetAsBox(1, 1); s.m_vertexCount = 3
            for i = 1, 3 do s.m_vertices[i - 1] = sliver[i] end return s end
        edge = b2PolygonShape(); edge:SetAsEdge(V(0, 0), V(1, 0))
        function Dynamic(fixed) local d = b2BodyDef(); d.type = b2_dynamicBody; d.fixedRotation = fixed
            return world:CreateBody(d) end
        spinless = Dynamic(true)
        spinless:CreateFixture(Sliver(), 1)
    )");
    // A body that may rotate is refused the sliver, whether it comes as a new shape or by
    // rewriting the fixture's own polygon. In the second case the refusal comes when the next
    // CreateFixture weighs the body again.
    ExpectErrors({
        { "Dynamic(false):CreateFixture(Sliver(), 1)",
            "fixtures without rotational inertia about their centre of mass" },
        // The fixture's own polygon made a sliver, then the body weighed again.
        { "local b = Dynamic(false); local s = b:CreateFixture(boxFixture:GetShape(), 1):GetShape(); "
          "for i = 1, 3 do s.m_vertices[i - 1] = sliver[i] end; s.m_vertexCount = 3; "
          "b:CreateFixture(edge, 1)",
            "fixtures without rotational inertia about their centre of mass" },
    });
    // A field write keeps its value instead.
    EXPECT_EQ(
        Eval("(function() spinless.fixedRotation = false; return tostring(spinless.fixedRotation) end)()"),
        "true");

    // A scaled inertia lost when Box2D takes it back with the shift to the
    // body's origin added and then subtracted is left unscaled.
    EXPECT_EQ(ErrorOf("local d = b2BodyDef(); d.type = b2_dynamicBody; d.inertiaScale = 1e-9; "
                      "local s = b2PolygonShape(); s:SetAsBox(0.5, 0.5, V(100, 0), 0); "
                      "world:CreateBody(d):CreateFixture(s, 1)"),
        "");
}

// Box2D ignores (or asserts on) changes to a locked world: a script making
// one from a callback hears of it as its error, raised by the call that ran
// the callback, and the world stays as it was.
TEST_F(Box2DTest, ChangesWhileTheWorldIsLockedAreScriptErrors)
{
    // hanging is a third body at (20, 3) hinged to the ground, so the world starts with 3 bodies
    // and 1 joint. ChangeOnContact puts the box back above the ground at rest and awake, then runs
    // the change from BeginContact when it lands. It returns the error caught by pcall with its
    // position stripped, or nil. WorldAsItWas packs touched, both counts, the box's type, its
    // fixture type, active and any second fixture into one string.
    Check(R"(
        local definition = b2BodyDef()
        definition.type = b2_dynamicBody
        definition.position = V(20, 3)
        hanging = world:CreateBody(definition)
        hinge = b2RevoluteJointDef()
        hinge:Initialize(ground, hanging, V(20, 3))
        joint = world:CreateJoint(hinge)
        -- Runs `change` from the contact listener as the box lands.
        function ChangeOnContact(change)
            box:SetTransform(V(0, 3), 0)
            box.linearVelocity = V(0, 0)
            box.awake = true
            touched = false
            local listener = Lua__b2ContactListener()
            listener:tolua__set_instance({ BeginContact = function() touched = true; change() end })
            world:SetContactListener(listener)
            local ok, message = pcall(StepFor, 120)
            world:SetContactListener(nil)
            return message and (string.gsub(message, '^test:%d+: ', ''))
        end
        function WorldAsItWas()
            return string.format('%s %d %d %d %d %s %s', tostring(touched), world:GetBodyCount(), world:GetJointCount(),
                box.type, box:GetFixtureList():GetType(), tostring(box.active), tostring(box:GetFixtureList():GetNext()))
        end
    )");
    // Each change is paired with the call named at the start of its message; LOCKED_ADVICE
    // completes each message.
    const ScriptCase changes[] = {
        { "world:CreateBody(b2BodyDef())", "b2World:CreateBody" },
        { "world:DestroyBody(box)", "b2World:DestroyBody" },
        { "world:CreateJoint(hinge)", "b2World:CreateJoint" },
        { "world:DestroyJoint(joint)", "b2World:DestroyJoint" },
        { "world:Step(1 / 60, 8, 3)", "b2World:Step" },
        { "box:CreateFixture(b2CircleShape(), 1)", "b2Body:CreateFixture" },
        { "local d = b2FixtureDef(); d.shape = b2CircleShape(); box:CreateFixture(d)", "b2Body:CreateFixture" },
        { "box:DestroyFixture(boxFixture)", "b2Body:DestroyFixture" },
        { "box:SetTransform(V(9, 9), 0)", "b2Body:SetTransform" },
        { "box.type = b2_staticBody", "b2Body.type" },
        { "box.active = false", "b2Body.active" },
    };
    // After each refused change, the contact must have happened and the world must be unchanged: 3
    // bodies, 1 joint, a dynamic (2), active box with one polygon fixture (1) and no second one.
    for (const ScriptCase& change : changes) {
        // The change's error is raised by the Step that ran the callback, so the pcall around
        // StepFor returns it as the message.
        EXPECT_EQ(Eval(std::string("ChangeOnContact(function() ") + change.expression + " end)"),
            std::string(change.expected) + LOCKED_ADVICE)
            << change.expression;
        EXPECT_EQ(Eval("WorldAsItWas()"), "true 3 1 2 1 true nil") << change.expression;
    }
    // The refused SetTransform to (9, 9) did not move the box, which still stands near x = 0.
    EXPECT_EQ(Eval("box:GetPosition().x < 1"), "true");

    // A query and a destruction lock the world as a step does.
    EXPECT_EQ(ErrorOf("local query = Lua__b2QueryCallback(); query:tolua__set_instance({ ReportFixture = function() "
                      "world:DestroyBody(box) end }); world:QueryAABB(query, Z.Aabb2(-100, -100, 100, 100))"),
        std::string("b2World:DestroyBody") + LOCKED_ADVICE);
    // The goodbye runs inside DestroyBody(hanging), so destroying the box from it is refused in
    // the same way.
    EXPECT_EQ(ErrorOf("local goodbye = Lua__b2DestructionListener(); goodbye:tolua__set_instance({ SayGoodbye = "
                      "function() world:DestroyBody(box) end }); world:SetDestructionListener(goodbye); "
                      "world:DestroyBody(hanging)"),
        std::string("b2World:DestroyBody") + LOCKED_ADVICE);
    // The outer DestroyBody still completed, taking hanging and its hinge, while the box stayed: 2
    // bodies and no joints.
    EXPECT_EQ(Eval("world:GetBodyCount() .. ' ' .. world:GetJointCount()"), "2 0");
    // After the step, the same changes go through.
    Check("world:SetDestructionListener(nil); world:DestroyBody(box)");
    // Outside any callback the same DestroyBody goes through, which leaves only the ground.
    EXPECT_EQ(Eval("world:GetBodyCount()"), "1");
}

// Box2D ends the touching contacts of a fixture it destroys and of a body it
// turns inactive or gives another type, outside any step: the contact
// listener must not change the world then either, and its error is that of
// the call that ended the contact.
TEST_F(Box2DTest, ContactsEndedOutsideAStepCannotChangeTheWorld)
{
    // After sixty steps one contact is touching. The listener counts each EndContact and tries to
    // destroy the ground every time.
    Check(R"(
        StepFor(60)
        ended = 0
        listener = Lua__b2ContactListener()
        listener:tolua__set_instance({ EndContact = function()
            ended = ended + 1
            world:DestroyBody(ground)
        end })
        world:SetContactListener(listener)
    )");
    // ended mirrors the script's counter, which each round must raise by exactly one.
    int ended = 0;
    // A type change, a deactivation and a fixture destruction each end the contact outside any
    // step. Each must report the DestroyBody refusal as its own error and leave both bodies in
    // place.
    for (const char* end :
        { "box.type = b2_kinematicBody", "box.active = false", "box:DestroyFixture(boxFixture)" }) {
        EXPECT_EQ(ErrorOf(end), std::string("b2World:DestroyBody") + LOCKED_ADVICE) << end;
        EXPECT_EQ(Eval("ended"), std::to_string(++ended)) << end;
        EXPECT_EQ(Eval("world:GetBodyCount()"), "2") << end;
        // This restores the fixture if the round destroyed it and makes the box dynamic, active
        // and awake again. The box then lands again, so the next round starts with a touching
        // contact.
        Check("if not box:GetFixtureList() then local s = b2PolygonShape(); s:SetAsBox(0.5, 0.5); "
              "boxFixture = box:CreateFixture(s, 1) end "
              "box.type = b2_dynamicBody; box.active = true; box.awake = true; StepFor(60)");
    }
}

TEST_F(Box2DTest, ListenersAndCallbacksReachTheScript)
{
    // With a filter that refuses every pair, the box falls through the ground below y = 0 within
    // 120 steps. It is then put back at rest at (0, 3) for the next chunk.
    Check(R"(
        local filter = Lua__b2ContactFilter()
        filter:tolua__set_instance({ ShouldCollide = function() return false end })
        world:SetContactFilter(filter)
        StepFor(120)
        fell = box:GetPosition().y < 0
        world:SetContactFilter(nil)
        box:SetTransform(V(0, 3), 0)
        box.linearVelocity = V(0, 0)
    )");
    EXPECT_EQ(Eval("fell"), "true");

    // The listener's only script reference is dropped and collected before the steps, so the
    // world's hold must keep it alive. Landing records 'begin', and moving the box to y = 10
    // followed by one step ends the contact.
    Check(R"(
        events = {}
        local listener = Lua__b2ContactListener()
        listener:tolua__set_instance({
            BeginContact = function(self, c) events[#events + 1] = 'begin ' .. tolua.type(c:GetFixtureA()) end,
            EndContact = function(self, c) events[#events + 1] = 'end' end })
        world:SetContactListener(listener)
        listener = nil
        collectgarbage()
        StepFor(120)
        box:SetTransform(V(0, 10), 0)
        box.awake = true
        StepFor(1)
    )");
    ExpectValues({ { "events[1]", "begin b2Fixture" }, { "events[2]", "end" } });

    // ReportFixture returns false, which ends the query at the first fixture, so only one of the
    // two bodies inside the box is found.
    Check(R"(
        found = {}
        local query = Lua__b2QueryCallback()
        query:tolua__set_instance({ ReportFixture = function(self, f) found[#found + 1] = f; return false end })
        world:QueryAABB(query, Z.Aabb2(-100, -100, 100, 100))
    )");
    EXPECT_EQ(Eval("#found"), "1");
}

TEST_F(Box2DTest, RayCastAnswersSteerTheRay)
{
    // Two boxes on the ray's line; the answer decides what comes next.
    Check(R"(
        local def = b2BodyDef()
        def.position = V(0, 20)
        local shape = b2PolygonShape()
        shape:SetAsBox(1, 1)
        world:CreateBody(def):CreateFixture(shape, 0)
        function Cast(answer)
            local hits = {}
            local callback = Lua__b2ZobrelRayCastCallback()
            callback:tolua__set_instance({ ReportFixture = function(self, f, point, normal, fraction)
                hits[#hits + 1] = string.format('%.2f', fraction)
                return answer == 'fraction' and fraction or answer
            end })
            world:RayCast(callback, V(0, 30), V(0, 2.5))
            table.sort(hits)
            return table.concat(hits, ' ')
        end
    )");
    // The ray runs from y = 30 down to y = 2.5, a length of 27.5. It meets the box at (0, 20) at
    // its top y = 21, a fraction of 9/27.5 ≈ 0.33, and the falling box at y = 3.5, a fraction of
    // 26.5/27.5 ≈ 0.96. Answers -1 and 1 go on and see both hits. Answer 0 stops at the first
    // report, so only the four-character length is checked.
    ExpectValues({
        { "Cast(-1)", "0.33 0.96" },
        { "#Cast(0)", "4" },
        { "Cast(1)", "0.33 0.96" },
    });
}

// The point and normal live only while the callback runs.
TEST_F(Box2DTest, RayCastPointsKeptPastTheirCallAreScriptErrors)
{
    Check(R"(
        local callback = Lua__b2ZobrelRayCastCallback()
        callback:tolua__set_instance({ ReportFixture = function(self, f, point, normal, fraction)
            seen = string.format('%.1f %.1f %s', point.y, normal.y, tolua.type(point))
            kept = { point, normal }
            return 0
        end })
        world:RayCast(callback, V(0, 30), V(0, 2.5))
    )");
    // The reported point lies on the falling box's top at y = 3.5 with normal y = 1, passed as a
    // const Vector2.
    EXPECT_EQ(Eval("seen"), "3.5 1.0 const Zobrel::Vector2");
    // Once RayCast has returned, reading, writing or passing the kept point or normal each raise
    // an error.
    for (const char* use : { "kept[1].x = 1", "local y = kept[2].y", "box:SetTransform(kept[1], 0)" })
        EXPECT_NE(ErrorOf(use), "") << use;
}

TEST_F(Box2DTest, ScriptErrorsInCallbacksLeaveTheWorldUsable)
{
    Check(R"(
        local listener = Lua__b2ContactListener()
        listener:tolua__set_instance({ BeginContact = function() error('in contact') end })
        world:SetContactListener(listener)
    )");
    // Run is used instead of Check because the listener's error is expected to come out of the
    // step.
    const std::string error = Run("StepFor(120)");
    EXPECT_NE(error.find("in contact"), std::string::npos) << error;
    // After the error the world is unlocked and still holds both bodies, and once the listener is
    // cleared it steps again.
    ExpectValues({ { "world:IsLocked()", "false" }, { "world:GetBodyCount()", "2" } });
    Check("world:SetContactListener(nil); StepFor(1)");

    // Deleting what Box2D is calling would leave it calling freed memory.
    ExpectErrors({
        { "box:SetTransform(V(0, 3), 0); box.awake = true; local l = Lua__b2ContactListener:new_local(); "
          "l:tolua__set_instance({ BeginContact = function() l:delete() end }); world:SetContactListener(l); StepFor(120)",
            "Box2D listener deleted while the world calls it" },
        { "local q = Lua__b2QueryCallback:new_local(); q:tolua__set_instance({ ReportFixture = function() q:delete() end }); "
          "world:QueryAABB(q, Z.Aabb2(-100, -100, 100, 100))",
            "Box2D listener deleted while the world calls it" },
    });
    // The self-deleting listener is cleared before stepping, so the step does not reach it.
    Check("world:SetContactListener(nil); StepFor(1)");

    // An instance table without ReportFixture is reported by name as not implemented.
    EXPECT_EQ(ErrorOf("local q = Lua__b2QueryCallback(); q:tolua__set_instance({}); "
                      "world:QueryAABB(q, Z.Aabb2(-100, -100, 100, 100))"),
        "pure-virtual method b2QueryCallback::ReportFixture not implemented.");
}

// The look-up of a script method runs script code too (an `__index`
// function), which may delete the listener whose callback is looking it up.
TEST_F(Box2DTest, AListenerDeletedByItsMethodLookUpIsAScriptError)
{
    // maker names the script-derived class to build, and call reaches one of its callbacks.
    struct Row {
        const char* maker;
        const char* call;
    };
    // The first six rows call a callback directly from the script. The last three reach it through
    // the world, by a query or during steps.
    const Row rows[] = {
        { "Lua__b2ContactListener", "l:BeginContact(nil)" },
        { "Lua__b2ContactListener", "l:EndContact(nil)" },
        { "Lua__b2ContactFilter", "l:ShouldCollide(boxFixture, groundFixture)" },
        { "Lua__b2DestructionListener", "l:SayGoodbye(boxFixture)" },
        { "Lua__b2QueryCallback", "l:ReportFixture(boxFixture)" },
        { "Lua__b2ZobrelRayCastCallback", "l:ReportFixture(boxFixture, V(0, 0), V(0, 1), 0.5)" },
        { "Lua__b2QueryCallback", "world:QueryAABB(l, Z.Aabb2(-100, -100, 100, 100))" },
        // Installed, and called by Box2D in a step.
        { "Lua__b2ContactFilter", "world:SetContactFilter(l); StepFor(120); world:SetContactFilter(nil)" },
        { "Lua__b2ContactListener",
            "box:SetTransform(V(0, 3), 0); box.awake = true; world:SetContactListener(l); StepFor(120)" },
    };
    for (const Row& row : rows) {
        // The instance table's __index deletes l during the look-up of any method, so each
        // callback finds its listener gone before it can run the method.
        const std::string chunk = std::string("local l = ") + row.maker + ":new_local(); "
            + "l:tolua__set_instance(setmetatable({}, { __index = function() l:delete() end })); " + row.call;
        EXPECT_EQ(ErrorOf(chunk), "Box2D listener deleted while the world calls it") << chunk;
    }
    // The world was left unlocked, and it can still step.
    ExpectValues({ { "world:IsLocked()", "false" } });
    // This clears the filter and listener that the last rows installed, then steps to show that
    // the world still works.
    Check("world:SetContactFilter(nil); world:SetContactListener(nil); StepFor(1)");
}

// A listener the world drops inside its own callback, and that Lua then
// collects there, lives until Box2D is done with it: the rest of the step
// calls it no more, and the next step goes on without it.
TEST_F(Box2DTest, AListenerDroppedAndCollectedInsideItsCallbackOutlivesTheStep)
{
    // setter names the world method that installs the listener and is called again with nil to
    // remove it.
    struct Row {
        const char* maker;
        const char* setter;
        const char* methods;
    };
    const Row rows[] = {
        { "Lua__b2ContactListener", "SetContactListener",
            "{ BeginContact = function() calls = calls + 1; world:SetContactListener(nil); collectgarbage() end }" },
        { "Lua__b2ContactFilter", "SetContactFilter",
            "{ ShouldCollide = function() calls = calls + 1; world:SetContactFilter(nil); collectgarbage(); "
            "return true end }" },
    };
    // Each listener counts its call, removes itself from the world and forces a collection from
    // inside its own callback. Because l was set to nil first, only the world's hold was keeping
    // it.
    for (const Row& row : rows) {
        Check(std::string("calls = 0; box:SetTransform(V(0, 3), 0); box.linearVelocity = V(0, 0); box.awake = true"
                          "; local l = ")
            + row.maker + "(); l:tolua__set_instance(" + row.methods + "); world:" + row.setter
            + "(l); l = nil; StepFor(120); collectgarbage()");
        // Exactly one call shows that the rest of the step left the removed listener alone. The
        // box dropping below 3 shows that stepping went on.
        EXPECT_EQ(Eval("calls"), "1") << row.maker;
        EXPECT_EQ(Eval("box:GetPosition().y < 3"), "true") << row.maker;
    }
}

TEST_F(Box2DTest, DestroyedObjectsAreScriptErrors)
{
    // ListenForGoodbyes records what Box2D destroys implicitly, which here is the box's fixture.
    Check(R"(
        ListenForGoodbyes()
        world:DestroyBody(box)
    )");
    ExpectValues({ { "said[1]", "b2Fixture" }, { "world:GetBodyCount()", "1" } });
    // The box, its fixture and a second DestroyBody of the box each report a destroyed object.
    EXPECT_EQ(ErrorOf("box:GetPosition()"), "Attempt to access destroyed b2Body");
    EXPECT_EQ(ErrorOf("boxFixture:GetBody()"), "Attempt to access destroyed b2Fixture");
    EXPECT_EQ(ErrorOf("world:DestroyBody(box)"), "Attempt to access destroyed b2Body");

    // A fixture destroyed directly goes stale in the same way as one destroyed with its body.
    Check("ground:DestroyFixture(groundFixture)");
    EXPECT_EQ(ErrorOf("groundFixture:GetType()"), "Attempt to access destroyed b2Fixture");

    // Dropping and collecting the world destroys its bodies, so ground goes stale as well.
    Check("world = nil; collectgarbage()");
    EXPECT_EQ(ErrorOf("ground:GetAngle()"), "Attempt to access destroyed b2Body");
    // A world deleted by the script reads as deleted, not destroyed, also through another variable
    // holding the same value.
    Check("local w = b2World:new(V(0, 0)); w:delete(); w2 = w");
    EXPECT_EQ(ErrorOf("w2:GetBodyCount()"), "Attempt to access a deleted b2World");
}

// Box2D hands a destroyed object's memory to the next object of its size at
// once: the old script value must not reach the new object.
TEST_F(Box2DTest, ObjectsKeptPastTheirEndStayDestroyedWhenBox2DReusesTheirMemory)
{
    // oldArray is the shape's vertex array, kept to show that it goes stale together with the
    // shape.
    Check("oldShape = boxFixture:GetShape(); oldArray = oldShape.m_vertices");
    ReplaceBoxFixture();
    Check("newShape = newFixture:GetShape()");
    // The new shape lies at the old one's address, so the stale values point at live memory of the
    // same class.
    EXPECT_EQ(AddressOf("oldShape"), AddressOf("newShape"));
    // Every old value reports destroyed, whichever class it was reached through, also when it is
    // passed to CreateFixture or stored in a definition.
    ExpectErrors({
        { "boxFixture:GetType()", "Attempt to access destroyed b2Fixture" },
        { "box:DestroyFixture(boxFixture)", "Attempt to access destroyed b2Fixture" },
        { "oldShape:GetType()", "Attempt to access destroyed b2Shape" },
        { "local r = oldShape.m_radius", "Attempt to access destroyed b2Shape" },
        { "oldShape.m_vertexCount = 3", "Attempt to access destroyed b2PolygonShape" },
        { "local v = oldShape.m_vertices[0]", "Attempt to access destroyed b2PolygonShape" },
        { "local v = oldArray[0]", "Attempt to access destroyed b2PolygonShape" },
        { "box:CreateFixture(oldShape, 1)", "Attempt to access destroyed b2Shape" },
        { "local d = b2FixtureDef(); d.shape = oldShape", "Attempt to access destroyed b2Shape" },
    });
    // The new fixture is a separate script value from the old one. Its shape reads the new 0.25
    // half-size box, whose vertex 0 lies at x = -0.25.
    ExpectValues({
        { "rawequal(newFixture, box:GetFixtureList()) and not rawequal(newFixture, boxFixture)", "true" },
        { "newShape.m_vertices[0].x .. ' ' .. tolua.type(newShape)", "-0.25 b2PolygonShape" },
    });

    // The same holds for bodies: a new body at (7, 7) is created right after the box is destroyed,
    // and the address check shows it took the box's memory.
    Check(R"(
        oldBox = box
        world:DestroyBody(box)
        local def = b2BodyDef()
        def.position = V(7, 7)
        box = world:CreateBody(def)
    )");
    EXPECT_EQ(AddressOf("oldBox"), AddressOf("box"));
    EXPECT_EQ(ErrorOf("oldBox:GetPosition()"), "Attempt to access destroyed b2Body");
    EXPECT_EQ(ErrorOf("world:DestroyBody(oldBox)"), "Attempt to access destroyed b2Body");
    // The new body reads its own position, and the world's body list returns the same script value
    // as box.
    ExpectValues({ { "box:GetPosition().x", "7" }, { "rawequal(world:GetBodyList(), box)", "true" } });
}

TEST_F(Box2DTest, ArrayElementsKeptPastTheirShapeAreScriptErrorsAtEveryUse)
{
    // Array elements of the fixture's shape are kept before the fixture is replaced.
    Check("vertex = boxFixture:GetShape().m_vertices[0]; normal = boxFixture:GetShape().m_normals[1]");
    ReplaceBoxFixture();
    // Every use of a stale element reports destroyed. This covers reading, writing, a method call,
    // arithmetic on either side, passing it as an argument, going through tolua.cast, and a peer
    // that names the new shape as the owner.
    ExpectErrors({
        { "local x = vertex.x", "Attempt to access destroyed b2PolygonShape" },
        { "vertex.x = 99", "Attempt to access destroyed b2PolygonShape" },
        { "normal:Normalize()", "Attempt to access destroyed b2PolygonShape" },
        { "local v = vertex + V(1, 1)", "Attempt to access destroyed b2PolygonShape" },
        { "local v = V(1, 1) - vertex", "Attempt to access destroyed b2PolygonShape" },
        { "box:SetTransform(vertex, 0)", "Attempt to access destroyed b2PolygonShape" },
        { "b2PolygonShape():Set({ V(0, 0), vertex, V(0, 1) })", "Attempt to access destroyed b2PolygonShape" },
        { "local x = tolua.cast(vertex, 'Zobrel::Vector2').x", "Attempt to access destroyed b2PolygonShape" },
        { "tolua.setpeer(vertex, { ['.owner'] = newFixture:GetShape() }); local x = vertex.x",
            "Attempt to access destroyed b2PolygonShape" },
    });
    // A size a script graphic answers with is read through the same check.
    Check("g = Z.Lua__Graphic(); g:tolua__set_instance({ GetDefaultSize = function() return vertex end })");
    // A script graphic that returns the stale vector from GetDefaultSize raises the same error.
    // HasSubstr allows for other text around the message.
    EXPECT_THAT(ErrorOf("return g:GetDefaultSize()"), testing::HasSubstr("Attempt to access destroyed b2PolygonShape"));
    // The new shape reads -0.25 and a normal x of 1. The stale element keeps its Vector2 type but
    // cannot be taken over.
    ExpectValues({
        { "newFixture:GetShape().m_vertices[0].x .. ' ' .. newFixture:GetShape().m_normals[1].x", "-0.25 1" },
        { "tolua.type(vertex) .. ' ' .. tostring(tolua.takeownership(vertex))", "Zobrel::Vector2 false" },
    });
}

// Vertices are read through the vector's own class check: any other value,
// also one whose object has gone, is the script's error, never memory read
// as a vector.
TEST_F(Box2DTest, VerticesThatAreNoVectorsAreScriptErrors)
{
    // A lone actor in place of a table, an actor or colour among vectors, and an actor deleted
    // before use each fail the Vector2 class check.
    for (const char* vertices : { "Z.Actor()", "{ V(0, 0), Z.Actor(), V(0, 1) }", "{ V(0, 0), Z.Color(), V(0, 1) }",
             "(function() local a = Z.Actor:new(); a:delete(); return { V(0, 0), a, V(0, 1) } end)()" }) {
        EXPECT_THAT(ErrorOf(std::string("b2PolygonShape():Set(") + vertices + ")"),
            testing::HasSubstr("Vector2 expected"))
            << vertices;
    }
}

TEST_F(Box2DTest, ArrayElementsKeepTheirScriptMadeOwnerAlive)
{
    // Shape and manifold are made with new_local, so the Lua collector owns them, and only their
    // elements are kept in globals.
    Check(R"(
        local shape = b2PolygonShape:new_local()
        shape:SetAsBox(1, 2)
        vertex = shape.m_vertices[2]
        point = b2WorldManifold:new_local().points[1]
    )");
    // The collection runs before the reads, so the elements must have kept their owners alive.
    CollectGarbage();
    // SetAsBox(1, 2) puts vertex 2 at (1, 2). Writes to a manifold point go through to it, whether
    // made directly or through tolua.cast.
    ExpectValues({
        { "vertex.x .. ' ' .. vertex.y", "1 2" },
        { "(function() point.x = 4; return point.x end)()", "4" },
        { "(function() local p = tolua.cast(point, 'Zobrel::Vector2'); p.y = 5; return point.y end)()", "5" },
    });
}

TEST_F(Box2DTest, ContactsAndEdgesKeptPastTheirEndAreScriptErrors)
{
    // After landing, the world's contact list holds the box-ground contact, and the ground's edge
    // names that same contact.
    Check("StepFor(60); contact = world:GetContactList(); edge = ground:GetContactList()");
    EXPECT_EQ(Eval("contact ~= nil and edge.contact == contact and contact:IsTouching()"), "true");
    // Destroying the box ends that contact, so both the contact and the edge go stale.
    Check("world:DestroyBody(box)");
    EXPECT_EQ(ErrorOf("contact:IsTouching()"), "Attempt to access destroyed b2Contact");
    EXPECT_EQ(ErrorOf("local x = edge.other"), "Attempt to access destroyed b2ContactEdge");
}

TEST_F(Box2DTest, ScriptValuesTheWorldUsesStayAlive)
{
    // The definition holds the only reference to its shape.
    Check(R"(
        local def = b2FixtureDef()
        local circle = b2CircleShape()
        circle.m_radius = 3
        def.shape = circle
        circle = nil
        collectgarbage()
        kept = box:CreateFixture(def):GetShape().m_radius
    )");
    // The circle survived the collection through the definition's hold alone, so the fixture gets
    // radius 3.
    EXPECT_EQ(Eval("kept"), "3");
}

// Scripts cannot drop the definition's hold on its shape: a script-made
// circle outlives every peer table and collection.
TEST_F(Box2DTest, AFixtureDefinitionHoldsItsShapeWhereScriptsCannotDropIt)
{
    // The script tries four ways to loosen the hold: nothing at all, replacing the peer table,
    // clearing the '.shape' key, and storing the shape cast to b2Shape.
    Check(R"(
        local function Circle() local c = b2CircleShape(); c.m_radius = 2; return c end
        plain = b2FixtureDef()
        plain.shape = Circle()
        peerless = b2FixtureDef()
        peerless.shape = Circle()
        tolua.setpeer(peerless, {})
        emptied = b2FixtureDef()
        emptied.shape = Circle()
        emptied['.shape'] = nil
        cast = b2FixtureDef()
        cast.shape = tolua.cast(Circle(), 'b2Shape')
    )");
    CollectGarbage();
    Check("other = b2CircleShape(); other.m_radius = 9"); // may take a freed circle's memory
    // Each definition must still make a fixture of radius 2 and report a circle, never the
    // radius-9 circle that may sit in freed memory.
    for (const char* definition : { "plain", "peerless", "emptied", "cast" }) {
        const std::string fixture = std::string("box:CreateFixture(") + definition + ")";
        EXPECT_EQ(Eval(fixture + ":GetShape().m_radius"), "2") << definition;
        EXPECT_EQ(Eval(std::string("tolua.type(") + definition + ".shape)"), "b2CircleShape") << definition;
    }
}

TEST_F(Box2DTest, AFixtureDefinitionsShapeIsAShapeOrNil)
{
    // Setting the shape back to nil must clear it and leave no 'shape' entry in the peer table.
    Check("def = b2FixtureDef(); def.shape = b2CircleShape(); def.shape = nil");
    ExpectValues({ { "def.shape", "nil" }, { "rawget(tolua.getpeer(def) or {}, 'shape')", "nil" } });
    // Once cleared, the definition counts as having no shape, and values that are not shapes are
    // refused by the argument check.
    ExpectErrors({
        { "box:CreateFixture(def)", "b2FixtureDef without a shape" },
        { "def.shape = box", "bad argument #2 (b2Shape expected, got userdata)" },
        { "def.shape = 5", "bad argument #2 (b2Shape expected, got number)" },
        { "def.shape = {}", "bad argument #2 (b2Shape expected, got table)" },
    });
}

// The shape stays the fixture's: once the fixture goes, a definition holding
// it is refused, also when a new fixture's shape took its memory.
TEST_F(Box2DTest, AFixtureDefinitionWithADestroyedFixturesShapeIsRefused)
{
    // def holds the fixture's own shape, not a shape made by the script.
    Check("def = b2FixtureDef(); def.shape = boxFixture:GetShape()");
    ReplaceBoxFixture();
    ExpectErrors({
        { "box:CreateFixture(def)", "Attempt to access destroyed b2Shape" },
        { "def.shape:GetType()", "Attempt to access destroyed b2Shape" },
    });
    // The refused CreateFixture added nothing, so the box keeps only its replacement fixture.
    EXPECT_EQ(Eval("box:GetFixtureList():GetNext()"), "nil");
}

TEST_F(Box2DTest, InertiaScaleScalesTheBodysInertia)
{
    Check(R"(
        local def = b2BodyDef()
        def.type = b2_dynamicBody
        def.inertiaScale = 2
        local shape = b2PolygonShape()
        shape:SetAsBox(0.5, 0.5)
        scaled = world:CreateBody(def)
        scaled:CreateFixture(shape, 1)
    )");
    // The same box with inertiaScale 2 must have twice the plain box's inertia, and a new
    // definition's scale reads 1.
    EXPECT_EQ(Eval("math.abs(scaled:GetInertia() - 2 * box:GetInertia()) < 1e-5"), "true");
    EXPECT_EQ(Eval("b2BodyDef().inertiaScale"), "1");
}

// Whether Box2D or the script calls an unbound callback, the script hears of
// it as its error, which pcall catches; the world stays usable.
TEST_F(Box2DTest, AnUnboundCallbackIsAScriptError)
{
    // A new Lua__ object with no instance bound falls back to the pure-virtual error, whether
    // Box2D calls it or the script does.
    Check("everywhere = Z.Aabb2(-100, -100, 100, 100)");
    const ScriptCase calls[] = {
        { "world:QueryAABB(Lua__b2QueryCallback(), everywhere)",
            "pure-virtual method b2QueryCallback::ReportFixture called with no lua_state" },
        { "Lua__b2QueryCallback():ReportFixture(boxFixture)",
            "pure-virtual method b2QueryCallback::ReportFixture called with no lua_state" },
        { "world:RayCast(Lua__b2ZobrelRayCastCallback(), V(0, 30), V(0, -30))",
            "pure-virtual method b2ZobrelRayCastCallback::ReportFixture called with no lua_state" },
        { "Lua__b2ZobrelRayCastCallback():ReportFixture(boxFixture, V(0, 0), V(0, 1), 0.5)",
            "pure-virtual method b2ZobrelRayCastCallback::ReportFixture called with no lua_state" },
        { "world:SetDestructionListener(Lua__b2DestructionListener()); world:DestroyBody(box)",
            "pure-virtual method b2DestructionListener::SayGoodbye called with no lua_state" },
        { "Lua__b2DestructionListener():SayGoodbye(groundFixture)",
            "pure-virtual method b2DestructionListener::SayGoodbye called with no lua_state" },
    };
    // Each call must fail in the same way, also under pcall, and leave the world unlocked.
    for (const ScriptCase& call : calls) {
        EXPECT_EQ(ErrorOf(call.expression), call.expected) << call.expression;
        EXPECT_EQ(Eval(std::string("select(2, pcall(function() ") + call.expression + " end)) ~= nil"), "true")
            << call.expression;
        EXPECT_EQ(Eval("world:IsLocked()"), "false") << call.expression;
    }
    // A coroutine's call is its own error.
    EXPECT_EQ(Eval("select(2, coroutine.resume(coroutine.create(function() "
                   "world:QueryAABB(Lua__b2QueryCallback(), everywhere) end)))"),
        "test:1: pure-virtual method b2QueryCallback::ReportFixture called with no lua_state");
    // Bound without the method: the script's error at once, not at the next step.
    EXPECT_EQ(ErrorOf("local q = Lua__b2QueryCallback(); q:tolua__set_instance({}); q:ReportFixture(groundFixture)"),
        "pure-virtual method b2QueryCallback::ReportFixture not implemented.");
    // The world still steps after all these failed calls.
    Check("StepFor(1)");
}

// A listener the script deletes leaves every world that calls it; a value
// deleted once names nothing, under whatever class the script deletes it.
TEST_F(Box2DTest, DeletedListenersLeaveTheirWorlds)
{
    // Each listener is deleted while it is still installed. The destruction listener is deleted
    // through its base class, and the contact listener and a plain filter through their own. Steps
    // and a DestroyBody then run afterwards.
    Check(R"(
        goodbyes = 0
        gone = Lua__b2DestructionListener:new()
        gone:tolua__set_instance({ SayGoodbye = function() goodbyes = goodbyes + 1 end })
        world:SetDestructionListener(gone)
        b2DestructionListener.delete(gone)
        contacts = 0
        local listener = Lua__b2ContactListener()
        listener:tolua__set_instance({ BeginContact = function() contacts = contacts + 1 end })
        world:SetContactListener(listener)
        listener:delete()
        local filter = b2ContactFilter:new()
        world:SetContactFilter(filter)
        filter:delete()
        StepFor(120)
        world:DestroyBody(box)
    )");
    // No goodbye and no contact were counted, and the box was still destroyed, which leaves only
    // the ground.
    ExpectValues({ { "goodbyes", "0" }, { "contacts", "0" }, { "world:GetBodyCount()", "1" } });
}

// An error kept while Box2D runs belongs to its state, which may close first.
TEST_F(Box2DTest, AnErrorKeptWhileBox2DRunsGoesWithItsState)
{
    // Every script call raises what it kept before it returns: the error is
    // kept here as a callback inside Box2D keeps it.
    {
        // The scope stands for Box2D running, so Report keeps the pushed message as a callback
        // would. The scope ends before the state is closed.
        const Zobrel::Box2DCallbackErrors::Scope box2DRuns(true);
        lua_pushliteral(L, "ended");
        Zobrel::Box2DCallbackErrors::Report(L);
    }
    // L is cleared after closing, so nothing later in the test reaches the closed state.
    lua_close(L);
    L = nullptr;
    // RaiseKept runs in a protected call on a new state, and a zero result means it raised nothing
    // there.
    lua_State* next = luaL_newstate();
    // Nothing of the closed state is raised into another one.
    EXPECT_EQ(lua_cpcall(
                  next, [](lua_State* state) { return Zobrel::Box2DCallbackErrors::RaiseKept(state), 0; }, nullptr),
        0);
    lua_close(next);
}

TEST_F(Box2DTest, ASecondDeleteIsAScriptError)
{
    // A second delete, through the derived class or the base class in either order, is refused and
    // names the class of the second call. A deleted callback passed to QueryAABB fails the
    // argument check.
    ExpectErrors({
        { "local l = Lua__b2DestructionListener:new(); l:delete(); l:delete()",
            "Attempt to access a deleted Lua__b2DestructionListener" },
        { "local l = Lua__b2DestructionListener(); l:delete(); b2DestructionListener.delete(l)",
            "Attempt to access a deleted b2DestructionListener" },
        { "local q = Lua__b2QueryCallback:new(); b2QueryCallback.delete(q); q:delete()",
            "Attempt to access a deleted Lua__b2QueryCallback" },
        { "local q = Lua__b2QueryCallback(); q:delete(); world:QueryAABB(q, Z.Aabb2(-1, -1, 1, 1))",
            "QueryAABB needs a b2QueryCallback" },
    });
    // Nor can a script see it as another class, to delete it as that.
    EXPECT_EQ(Eval("tolua.cast(Lua__b2QueryCallback(), 'b2ContactFilter')"), "nil");
    // A world deleted once does not reach the next world in its memory.
    Check("local w = b2World:new(V(0, 0)); w:delete(); stale = w; fresh = b2World:new(V(0, 0))");
    // stale's old memory may now hold fresh, yet stale's delete is refused and fresh keeps
    // working.
    EXPECT_EQ(ErrorOf("stale:delete()"), "Attempt to access a deleted b2World");
    EXPECT_EQ(Eval("fresh:GetBodyCount()"), "0");
}

TEST_F(Box2DTest, ABodyFallsAndRestsOnTheGround)
{
    // 240 steps let the box settle with its centre at 1.5, which is the ground's top at 1 plus the
    // box's half-height of 0.5.
    Check("StepFor(240)");
    ExpectValues({
        { "math.abs(box:GetPosition().y - 1.5) < 0.05", "true" },
        { "world:GetContactCount()", "1" },
        { "world:GetBodyList() ~= nil and box:GetWorld() == world", "true" },
    });
}

} // namespace
} // namespace BindingsTest

namespace BindingsTest {
namespace {

// The ground and box of Box2DTest, plus a second dynamic box beside the first.
class Box2DJointTest : public Box2DTest {
protected:
    void SetUp() override
    {
        Box2DTest::SetUp();
        // other is a second 1x1 dynamic box at (3, 3). Revolute hinges box to the ground at the
        // box's starting centre (0, 3).
        Check(R"(
            local def = b2BodyDef()
            def.type = b2_dynamicBody
            def.position = V(3, 3)
            other = world:CreateBody(def)
            local shape = b2PolygonShape()
            shape:SetAsBox(0.5, 0.5)
            other:CreateFixture(shape, 1)
            function Revolute()
                local def = b2RevoluteJointDef()
                def:Initialize(ground, box, V(0, 3))
                return world:CreateJoint(def)
            end
        )");
    }
};

TEST_F(Box2DJointTest, JointsComeOutTypedByTheirKind)
{
    // The loop records each joint's class and type number. The gear couples the revolute joint
    // with a second prismatic joint and is created last.
    Check(R"(
        revolute = Revolute()
        local weld = b2WeldJointDef(); weld:Initialize(box, other, V(1, 3))
        local friction = b2FrictionJointDef(); friction:Initialize(ground, other, V(3, 3))
        local prismatic = b2PrismaticJointDef(); prismatic:Initialize(ground, other, V(3, 3), V(1, 0))
        local line = b2LineJointDef(); line:Initialize(ground, other, V(3, 3), V(1, 0))
        local distance = b2DistanceJointDef(); distance:Initialize(box, other, V(0, 3), V(3, 3))
        local pulley = b2PulleyJointDef()
        pulley:Initialize(box, other, V(0, 10), V(3, 10), V(0, 3), V(3, 3), 1)
        local mouse = b2MouseJointDef(); mouse.bodyA = ground; mouse.bodyB = other; mouse.target = V(3, 3)
        mouse.maxForce = 100
        types = {}
        for _, def in ipairs({ weld, friction, prismatic, line, distance, pulley, mouse }) do
            local joint = world:CreateJoint(def)
            types[#types + 1] = tolua.type(joint) .. joint:GetType()
        end
        local gear = b2GearJointDef()
        gear.bodyA = box; gear.bodyB = other
        gear.joint1 = revolute; gear.joint2 = world:CreateJoint(prismatic); gear.ratio = 2
        types[#types + 1] = tolua.type(world:CreateJoint(gear))
    )");
    ExpectValues({
        { "table.concat(types, ' ')",
            "b2WeldJoint8 b2FrictionJoint9 b2PrismaticJoint2 b2LineJoint7 b2DistanceJoint3 b2PulleyJoint4 "
            "b2MouseJoint5 b2GearJoint" },
        { "tolua.type(world:GetJointList())", "b2GearJoint" },
        { "b2MouseJointDef().frequencyHz .. ' ' .. b2MouseJointDef().dampingRatio", "5 0.69999998807907" },
        { "b2LineJointDef().type .. b2PrismaticJointDef().localAxis1.x", "71" },
        { "(function() local p = b2PulleyJointDef(); p.maxLengthA = 7; return p.maxLengthA end)()", "7" },
        { "world:GetJointCount()", "10" },
    });
    // Steps run to show that the mixed set of joints simulates.
    Check("StepFor(10)");
}

TEST_F(Box2DJointTest, DefinitionsBox2DWouldAbortOnAreScriptErrors)
{
    // A gear needs revolute or prismatic joints whose second body is dynamic. The prismatic joint
    // from other to ground fails that check. A definition whose type is changed after it was made,
    // to line (7) or to 99, is refused.
    ExpectErrors({
        { "local d = b2RevoluteJointDef(); d:Initialize(box, box, V(0, 0)); world:CreateJoint(d)",
            "joint between a body and itself" },
        { "world:CreateJoint(b2RevoluteJointDef())", "joint without its two bodies" },
        { "b2RevoluteJointDef():Initialize(nil, box, V(0, 0))", "joint without its two bodies" },
        { "local d = b2DistanceJointDef(); d:Initialize(box, other, V(0, 3), V(3, 3)); local j = world:CreateJoint(d); "
          "local g = b2GearJointDef(); g.bodyA = box; g.bodyB = other; g.joint1 = j; g.joint2 = j; world:CreateJoint(g)",
            "gear joint needs two revolute or prismatic joints of its world" },
        // Box2D asserts that the second body of each coupled joint is dynamic.
        { "local d = b2PrismaticJointDef(); d:Initialize(other, ground, V(3, 3), V(1, 0)); "
          "local g = b2GearJointDef(); g.bodyA = box; g.bodyB = other; g.joint1 = Revolute(); "
          "g.joint2 = world:CreateJoint(d); world:CreateJoint(g)",
            "gear joint needs the second body of each of its joints dynamic" },
        { "b2PulleyJointDef():Initialize(box, other, V(0, 10), V(3, 10), V(0, 3), V(3, 3), 0)",
            "pulley joint ratio must be positive" },
        { "local d = b2PulleyJointDef(); d.bodyA = box; d.bodyB = other; d.ratio = 0; world:CreateJoint(d)",
            "pulley joint ratio must be positive" },
        { "local d = b2RevoluteJointDef(); d:Initialize(ground, box, V(0, 0)); d.type = e_lineJoint; world:CreateJoint(d)",
            "joint definition of type 7 made as another kind" },
        { "local d = b2RevoluteJointDef(); d:Initialize(ground, box, V(0, 0)); d.type = 99; world:CreateJoint(d)",
            "joint definition of type 99 made as another kind" },
        { "Revolute(); box:GetJointList().joint = nil", "Box2D's edge lists cannot be changed by scripts" },
    });
    // As with bodies, a type write is stored as given, and a type set back to the right kind is
    // accepted.
    ExpectValues({
        { "(function() local d = b2WeldJointDef(); d.type = -5; return d.type end)()", "-5" },
        { "(function() local d = b2RevoluteJointDef(); d:Initialize(ground, box, V(0, 0)); d.type = 99; "
          "d.type = e_revoluteJoint; return tolua.type(world:CreateJoint(d)) end)()",
            "b2RevoluteJoint" },
    });

    // A lower angle above the upper one and a negative mouse force are refused.
    ExpectErrors({
        { "local d = b2RevoluteJointDef(); d:Initialize(ground, box, V(0, 3)); d.lowerAngle = 1; d.upperAngle = -1; "
          "world:CreateJoint(d)",
            "joint definition with limits the wrong way round or a negative force" },
        { "local d = b2MouseJointDef(); d.bodyA = ground; d.bodyB = box; d.maxForce = -1; world:CreateJoint(d)",
            "joint definition with limits the wrong way round or a negative force" },
    });

    // Limits the wrong way round are left as they were; so is a gear ratio
    // that is not a number.
    Check("j = Revolute(); j:SetLimits(-1, 1); j:SetLimits(2, -2)");
    // SetLimits(2, -2) is ignored, so the limits stay at -1 and 1.
    EXPECT_EQ(Eval("j:GetLowerLimit() .. ' ' .. j:GetUpperLimit()"), "-1 1");
    // The gear couples j with a new prismatic joint, and a NaN ratio written to it is dropped.
    Check(R"(
        local p = b2PrismaticJointDef()
        p:Initialize(ground, other, V(3, 3), V(1, 0))
        local g = b2GearJointDef()
        g.bodyA, g.bodyB, g.joint1, g.joint2, g.ratio = box, other, j, world:CreateJoint(p), 2
        gear = world:CreateJoint(g)
        gear.ratio = 0 / 0
        StepFor(2)
    )");
    // The ratio still reads 2 after two steps.
    EXPECT_EQ(Eval("gear.ratio"), "2");
}

TEST_F(Box2DJointTest, JointsGoWithTheirBodyAndSayGoodbye)
{
    // Destroying the box takes its fixture and the revolute joint to the ground, and both say
    // goodbye. said is sorted so the order of goodbyes does not matter.
    Check(R"(
        ListenForGoodbyes()
        joint = Revolute()
        edgeJoint = tolua.type(box:GetJointList().joint)
        world:DestroyBody(box)
        table.sort(said)
    )");
    ExpectValues({ { "edgeJoint", "b2RevoluteJoint" }, { "table.concat(said, ' ')", "b2Fixture b2RevoluteJoint" },
        { "world:GetJointCount()", "0" } });
    // The stale joint keeps its revolute class in the message.
    EXPECT_EQ(ErrorOf("joint:GetJointAngle()"), "Attempt to access destroyed b2RevoluteJoint");

    // A joint destroyed directly also goes stale, and its message names the plain b2Joint class.
    Check("local d = b2WeldJointDef(); d:Initialize(ground, other, V(3, 3)); "
          "j = world:CreateJoint(d); world:DestroyJoint(j)");
    EXPECT_EQ(ErrorOf("j:GetBodyA()"), "Attempt to access destroyed b2Joint");
}

TEST_F(Box2DJointTest, AGearGoesBeforeABodyItCouples)
{
    // The gear's own bodies are box and other; ground is only the revolute
    // joint's, which Box2D would leave the gear pointing at.
    Check(R"(
        ListenForGoodbyes()
        local prismatic = b2PrismaticJointDef(); prismatic:Initialize(ground, other, V(3, 3), V(1, 0))
        local gear = b2GearJointDef()
        gear.bodyA = box; gear.bodyB = other
        gear.joint1 = Revolute(); gear.joint2 = world:CreateJoint(prismatic); gear.ratio = 1
        g = world:CreateJoint(gear)
        world:DestroyBody(ground)
        table.sort(said)
        StepFor(10)
    )");
    // Destroying the ground takes its fixture, the revolute and prismatic joints, and the gear
    // that couples them. All four say goodbye and no joints remain.
    ExpectValues({ { "table.concat(said, ' ')", "b2Fixture b2GearJoint b2PrismaticJoint b2RevoluteJoint" },
        { "world:GetJointCount()", "0" } });
    EXPECT_EQ(ErrorOf("g:GetType()"), "Attempt to access destroyed b2Joint");
}

TEST_F(Box2DJointTest, AGearGoesBeforeAJointItCouples)
{
    // Box2D would leave the gear holding the destroyed revolute joint.
    Check(R"(
        ListenForGoodbyes()
        local prismatic = b2PrismaticJointDef(); prismatic:Initialize(ground, other, V(3, 3), V(1, 0))
        local gear = b2GearJointDef()
        gear.bodyA = box; gear.bodyB = other
        revolute = Revolute()
        gear.joint1 = revolute; gear.joint2 = world:CreateJoint(prismatic); gear.ratio = 1
        g = world:CreateJoint(gear)
        world:DestroyJoint(revolute)
        StepFor(10)
    )");
    // Only the gear says goodbye, because the script itself destroyed the revolute joint. The
    // prismatic joint remains, so the count is 1.
    ExpectValues({ { "table.concat(said, ' ')", "b2GearJoint" }, { "world:GetJointCount()", "1" } });
    EXPECT_EQ(ErrorOf("g:GetType()"), "Attempt to access destroyed b2Joint");
}

// The gear's goodbye runs while the world cannot change, and its error is
// the error of the DestroyJoint that caused it.
TEST_F(Box2DJointTest, AGearsGoodbyeCannotChangeTheWorld)
{
    // The goodbye tries to delete the whole world from inside DestroyJoint.
    Check(R"(
        local goodbye = Lua__b2DestructionListener()
        goodbye:tolua__set_instance({ SayGoodbye = function() world:delete() end })
        world:SetDestructionListener(goodbye)
        local prismatic = b2PrismaticJointDef(); prismatic:Initialize(ground, other, V(3, 3), V(1, 0))
        local gear = b2GearJointDef()
        gear.bodyA = box; gear.bodyB = other
        revolute = Revolute()
        gear.joint1 = revolute; gear.joint2 = world:CreateJoint(prismatic); gear.ratio = 1
        world:CreateJoint(gear)
    )");
    // The error is DestroyJoint's own, and the deletion of the world is refused.
    EXPECT_EQ(ErrorOf("world:DestroyJoint(revolute)"), "b2World deleted while it is stepping or being queried");
    // The revolute joint and the gear still went, leaving the prismatic joint, and all three
    // bodies stay.
    ExpectValues({ { "world:GetJointCount()", "1" }, { "world:GetBodyCount()", "3" } });
}

// Five joint kinds of one size: each new joint takes the memory of the one
// destroyed just before it.
TEST_F(Box2DJointTest, AJointInReusedMemoryHasItsOwnClassAndTheOldReferenceIsStale)
{
    // kinds pairs each class name with a maker, and types maps each class to its Box2D type
    // number.
    Check(R"(
        local function Make(def) return world:CreateJoint(def) end
        kinds = {
            { 'b2RevoluteJoint', Revolute },
            { 'b2PrismaticJoint', function()
                local d = b2PrismaticJointDef(); d:Initialize(ground, other, V(3, 3), V(1, 0)); return Make(d)
            end },
            { 'b2LineJoint', function()
                local d = b2LineJointDef(); d:Initialize(ground, other, V(3, 3), V(1, 0)); return Make(d)
            end },
            { 'b2WeldJoint', function()
                local d = b2WeldJointDef(); d:Initialize(box, other, V(1, 3)); return Make(d)
            end },
            { 'b2DistanceJoint', function()
                local d = b2DistanceJointDef(); d:Initialize(box, other, V(0, 3), V(3, 3)); return Make(d)
            end },
        }
        types = { b2RevoluteJoint = 1, b2PrismaticJoint = 2, b2LineJoint = 7, b2WeldJoint = 8,
            b2DistanceJoint = 3 }
        joint = Revolute()
    )");
    // reused counts the rounds in which the new joint landed at the destroyed joint's address.
    int reused = 0;
    for (int round = 0; round < 20; ++round) {
        // With kind = round % 5 + 1, the rounds cycle through Lua's 1-based entries 1..5: round 0
        // makes a revolute joint, round 1 a prismatic joint, and so on.
        const int kind = round % 5 + 1;
        Check("old = joint; world:DestroyJoint(old); joint = kinds[" + std::to_string(kind) + "][2]()");
        reused += AddressOf("old") == AddressOf("joint");
        const std::string name = Eval("kinds[" + std::to_string(kind) + "][1]");
        EXPECT_EQ(Eval("tolua.type(joint)"), name) << round;
        EXPECT_EQ(Eval("joint:GetType()"), Eval("types." + name)) << round;
        // The new joint heads the world's list and is the same script value as joint.
        EXPECT_EQ(Eval("tolua.type(world:GetJointList()) .. tostring(rawequal(world:GetJointList(), joint))"),
            name + "true")
            << round;
        // old stays stale whatever class now fills its memory.
        EXPECT_EQ(ErrorOf("old:GetType()"), "Attempt to access destroyed b2Joint") << round;
        EXPECT_EQ(ErrorOf("world:DestroyJoint(old)"), "Attempt to access destroyed b2Joint") << round;
    }
    // At least 15 of the 20 rounds must reuse memory, so the stale checks run against reused
    // memory.
    EXPECT_GE(reused, 15);
    // Only the last joint remains. A gear definition's pointer to a destroyed joint then reads
    // nil.
    ExpectValues({
        { "world:GetJointCount()", "1" },
        // A definition's pointer to a destroyed joint has no kind left to read.
        { "(function() local g = b2GearJointDef(); g.joint1 = joint; world:DestroyJoint(joint); "
          "return g.joint1 end)()",
            "nil" },
    });
    Check("StepFor(5)");
}

TEST_F(Box2DJointTest, LineMotorReachesItsSpeed)
{
    // Gravity is off, so only the motor drives other along x, while the line joint holds y still.
    Check(R"(
        world.gravity = V(0, 0)
        local def = b2LineJointDef()
        def:Initialize(ground, other, V(3, 3), V(1, 0))
        def.enableMotor = true
        def.motorSpeed = 2
        def.maxMotorForce = 1000
        line = world:CreateJoint(def)
        StepFor(60)
    )");
    // After one second the joint speed is within 0.01 of the motor speed of 2.
    ExpectValues({
        { "math.abs(line:GetJointSpeed() - 2) < 0.01", "true" },
        { "math.abs(other.linearVelocity.y) < 0.01", "true" },
        { "line:IsMotorEnabled() and line.motorSpeed", "2" },
    });
    // With the motor off, the velocity zeroed and a new speed of -5 set, the joint stays still.
    Check("line:EnableMotor(false); other.linearVelocity = V(0, 0); line.motorSpeed = -5; StepFor(30)");
    EXPECT_EQ(Eval("math.abs(line:GetJointSpeed()) < 0.01"), "true");
}

TEST_F(Box2DJointTest, DistanceJointOfFrequencyZeroKeepsItsLength)
{
    // Anchors at (3, 5) on the ground and (3, 3) on other make the length 2, and the default
    // frequency of 0 makes the joint rigid.
    Check(R"(
        local def = b2DistanceJointDef()
        def:Initialize(ground, other, V(3, 5), V(3, 3))
        rigid = world:CreateJoint(def)
        other:ApplyLinearImpulse(V(0, 50), other:GetWorldCenter())
        StepFor(120)
    )");
    // After an upward impulse of 50 and two seconds, other's centre stays within 0.02 of distance
    // 2 from (3, 5).
    ExpectValues({
        { "rigid.frequency .. ' ' .. rigid.length", "0 2" },
        { "(function() local p = other:GetPosition(); return math.abs(math.sqrt((p.x - 3)^2 + (p.y - 5)^2) - 2) < 0.02 end)()",
            "true" },
    });
}

} // namespace
} // namespace BindingsTest
