// The input is a program over a small physics world: each operation byte picks
// a script statement, the following bytes its numbers. Every statement runs
// under pcall, so script errors are expected; an abort, a sanitizer report or
// a fatal error (thrown by the fuzz support's fatal routine, never caught
// here) is a finding.
#include "Bindings/ScriptBindings.h"
#include "tests/fuzz/Support/FuzzFatal.h"

#include <lua.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// A world with a few bodies, callbacks that change the world from inside its
// step, query and ray cast, and a destruction listener.
const char* const Prelude = R"(
    V = Zobrel.Vector2
    world = b2World(V(0, -10), true)
    bodies, fixtures, joints, shapes, arrays, elements = {}, {}, {}, {}, {}, {}
    function Pick(list, n) if #list == 0 then return nil end return list[n % #list + 1] end
    function NewBody(kind, x, y)
        local def = b2BodyDef()
        def.type = kind % 3
        def.position = V(x, y)
        def.inertiaScale = (kind % 5) * 0.5
        local body = world:CreateBody(def)
        if body then bodies[#bodies + 1] = body end
        return body
    end
    for i = 1, 3 do NewBody(i, i, i) end
    local polygon = b2PolygonShape(); polygon:SetAsBox(1, 1); shapes[1] = polygon
    local circle = b2CircleShape(); circle.m_radius = 0.5; shapes[2] = circle
    mode = 0
    local function Meddle(n)
        if mode == 1 then NewBody(n, 0, 0)
        elseif mode == 2 then world:DestroyBody(Pick(bodies, n))
        elseif mode == 3 then local b = Pick(bodies, n); if b then b:CreateFixture(Pick(shapes, n), 1) end
        elseif mode == 4 then world:Step(1 / 60, 2, 2)
        elseif mode == 5 then error('from a callback')
        elseif mode == 6 then world:SetContactListener(nil)
        elseif mode == 7 then local b = Pick(bodies, n); if b then b.type = n % 3; b.active = n % 2 == 0 end
        elseif mode == 8 then world:delete()
        end
    end
    listener = Lua__b2ContactListener()
    listener:tolua__set_instance({ BeginContact = function(self, c) Meddle(1) end, EndContact = function() Meddle(2) end })
    world:SetContactListener(listener)
    filter = Lua__b2ContactFilter()
    filter:tolua__set_instance({ ShouldCollide = function(self, a, b) Meddle(3); return mode % 2 == 0 end })
    goodbye = Lua__b2DestructionListener()
    goodbye:tolua__set_instance({ SayGoodbye = function(self, what) Meddle(4); what:GetType() end })
    world:SetDestructionListener(goodbye)
    query = Lua__b2QueryCallback()
    query:tolua__set_instance({ ReportFixture = function(self, f) Meddle(5); f:GetBody():GetPosition(); return mode % 3 ~= 0 end })
    ray = Lua__b2ZobrelRayCastCallback()
    ray:tolua__set_instance({ ReportFixture = function(self, f, p, n, fraction) Meddle(6); return ({ -1, 0, fraction, 1 })[mode % 4 + 1] end })
    function NewJoint(kind, n, x, y)
        local a, b = Pick(bodies, n), Pick(bodies, n + kind + 1)
        local def
        if kind == 0 then def = b2RevoluteJointDef(); pcall(def.Initialize, def, a, b, V(x, y)); def.enableLimit = true; def.lowerAngle = x; def.upperAngle = y
        elseif kind == 1 then def = b2PrismaticJointDef(); pcall(def.Initialize, def, a, b, V(x, y), V(y, x))
        elseif kind == 2 then def = b2DistanceJointDef(); pcall(def.Initialize, def, a, b, V(x, y), V(y, x)); def.frequencyHz = x; def.dampingRatio = y
        elseif kind == 3 then def = b2PulleyJointDef(); pcall(def.Initialize, def, a, b, V(x, 9), V(y, 9), V(x, y), V(y, x), x)
        elseif kind == 4 then def = b2MouseJointDef(); def.bodyA = a; def.bodyB = b; def.target = V(x, y); def.maxForce = y; def.frequencyHz = x
        elseif kind == 5 then def = b2GearJointDef(); def.bodyA = a; def.bodyB = b; def.joint1 = Pick(joints, n); def.joint2 = Pick(joints, n + 1); def.ratio = x
        elseif kind == 6 then def = b2LineJointDef(); pcall(def.Initialize, def, a, b, V(x, y), V(1, 0)); def.enableMotor = true; def.motorSpeed = x; def.maxMotorForce = y
        elseif kind == 7 then def = b2WeldJointDef(); pcall(def.Initialize, def, a, b, V(x, y))
        else def = b2FrictionJointDef(); pcall(def.Initialize, def, a, b, V(x, y)); def.maxForce = x; def.maxTorque = y
        end
        if n % 7 == 0 then def.type = n % 10 end
        def.collideConnected = n % 2 == 0
        local joint = world:CreateJoint(def)
        if joint then joints[#joints + 1] = joint end
    end
)";

// Statements; %1 .. %4 are replaced by numbers from the input.
const char* const Statements[] = {
    "NewBody(%1, %2, %3)",
    "local b = Pick(bodies, %1); if b then fixtures[#fixtures + 1] = b:CreateFixture(Pick(shapes, %2), %3) end",
    "local s = b2PolygonShape(); local t = {} for i = 1, %1 % 11 do t[i] = V(%2 * i % 7, %3 * i * i % 5) end s:Set(t) shapes[#shapes + 1] = s",
    "local s = Pick(shapes, %1); if tolua.type(s) == 'b2PolygonShape' then s.m_vertexCount = %2 % 12 end",
    "local s = Pick(shapes, %1); if tolua.type(s) == 'b2PolygonShape' then s.m_vertices[%2 % 10] = V(%3, %4) end",
    "local s = b2PolygonShape(); s:SetAsEdge(V(%1, %2), V(%3, %4)); shapes[#shapes + 1] = s",
    "local s = b2PolygonShape(); s:SetAsBox(%1, %2, V(%3, 0), %4); shapes[#shapes + 1] = s",
    "NewJoint(%1 % 9, %2, %3, %4)",
    "world:DestroyBody(Pick(bodies, %1))",
    "world:DestroyJoint(Pick(joints, %1))",
    "local f = Pick(fixtures, %1); if f then f:GetBody():DestroyFixture(f) end",
    "world:Step(%1 / 30, %2 % 10, %3 % 10)",
    "world:QueryAABB(query, Zobrel.Aabb2(-%1, -%2, %3, %4))",
    "world:RayCast(ray, V(%1, %2), V(%3, %4))",
    "mode = %1 % 9",
    "world:SetContactFilter(%1 % 2 == 0 and filter or nil)",
    "local b = Pick(bodies, %1); if b then b:SetTransform(V(%2, %3), %4); b:ApplyLinearImpulse(V(%2, %4), V(0, 0)) end",
    "local b = Pick(bodies, %1); if b then b.type = %2 % 4; b.fixedRotation = %3 % 2 == 0; b.active = %4 % 2 == 0 end",
    "local f = Pick(fixtures, %1); if f then f.density = %2; f.filterData = b2FixtureDef().filter; f:GetShape() end",
    "local j = Pick(joints, %1); if j then j:GetAnchorA(); j:GetReactionForce(%2); if j.SetLimits then j:SetLimits(%3, %4) end end",
    "local j = Pick(joints, %1); if j and j.motorSpeed then j.motorSpeed = %2; j:EnableMotor(true) end",
    "local j = Pick(joints, %1); if j and j.frequency then j.frequency = %2; j.dampingRatio = %3 end",
    "local c = world:GetContactList(); if c then local m = b2WorldManifold(); c:GetWorldManifold(m); local p = m.points[%1 % 3] end",
    "local f = Pick(fixtures, %1); if f and f:GetType() == 1 then local s = f:GetShape(); s.m_vertexCount = %2 % 9; "
    "s.m_vertices[%3 % 8] = V(%4, %2) end",
    "collectgarbage()",
    "world = b2World(V(%1, %2), %3 % 2 == 0); bodies, fixtures, joints = {}, {}, {}; NewBody(%4, 0, 0)",
    "world:SetContactListener(listener); world:SetDestructionListener(goodbye)",
    "local l = Lua__b2ContactListener(); l:tolua__set_instance({ BeginContact = function() l:delete() end }); "
    "world:SetContactListener(l)",
    "local q = Lua__b2QueryCallback(); q:tolua__set_instance({ ReportFixture = function() q:delete() end }); "
    "world:QueryAABB(q, Zobrel.Aabb2(-%1, -%2, %3, %4))",
    // Values kept past their object's end, while Box2D puts new objects of
    // every kind in the freed memory: the kind-specific members of joints,
    // the shapes and vertex arrays of fixtures.
    "local j = Pick(joints, %1); if j then local t = tolua.type(j); j:GetType(); "
    "if j.GetJointAngle then j:GetJointAngle(); j:GetMotorTorque() end; "
    "if j.GetJointTranslation then j:GetJointTranslation(); j:GetMotorForce(); j.motorSpeed = %2 end; "
    "if j.GetLength1 then j:GetLength1() end; if j.frequency then j.length = %3 end; "
    "j:GetBodyB():GetPosition() end",
    "local f = Pick(fixtures, %1); if f then local s = f:GetShape(); shapes[#shapes + 1] = s; "
    "if s.m_vertices then arrays[#arrays + 1] = s.m_vertices end end",
    "local a = Pick(arrays, %1); if a then a[%2 % 9] = V(%3, %4); local v = a[%4 % 9] end",
    "local b = Pick(bodies, %1); if b then local e = b:GetJointList(); "
    "if e then joints[#joints + 1] = e.joint end; "
    "local f = b:GetFixtureList(); if f then fixtures[#fixtures + 1] = f end end",
    "local j = world:GetJointList(); if j then joints[#joints + 1] = j; "
    "bodies[#bodies + 1] = j:GetBodyA() end",
    "local c = world:GetContactList(); if c then fixtures[#fixtures + 1] = c:GetFixtureA(); "
    "bodies[#bodies + 1] = c:GetFixtureB():GetBody() end",
    "local d = b2FixtureDef(); d.shape = Pick(shapes, %1); d.density = %2; local b = Pick(bodies, %3); "
    "if b then fixtures[#fixtures + 1] = b:CreateFixture(d) end; local s = d.shape",
    // Array elements kept past their shape or manifold, used every way a
    // vector can be.
    "local f = Pick(fixtures, %1); if f and f:GetType() == 1 then "
    "elements[#elements + 1] = f:GetShape()[%2 % 2 == 0 and 'm_vertices' or 'm_normals'][%3 % 8] end",
    "local c = world:GetContactList(); if c then local m = b2WorldManifold:new_local(); c:GetWorldManifold(m); "
    "elements[#elements + 1] = m.points[%1 % 2] end",
    "local e = Pick(elements, %1); if e then e.x = %2; local y = e.y + (e + V(%3, %4)).x; local b = Pick(bodies, %3); "
    "if b then b:SetTransform(e, %4) end end",
    "local e = Pick(elements, %1); if e then tolua.takeownership(e); local c = tolua.cast(e, 'Zobrel::Vector2'); "
    "c.y = %2; e:Normalize(); local s = b2PolygonShape(); s:Set({ e, V(%3, %4), V(%4, %3) }) end",
    // Definitions and fields Box2D asserts on or would crash with.
    "local d = b2BodyDef(); d.type = %1; d.position = V(%2, %3); local b = world:CreateBody(d); "
    "if b then bodies[#bodies + 1] = b; fixtures[#fixtures + 1] = b:CreateFixture(Pick(shapes, %4), 1) end",
    "local s = Pick(shapes, %1); if s then s.m_radius = %2 end; local f = Pick(fixtures, %3); "
    "if f then f:GetShape().m_radius = %4; f:GetBody().bullet = true end",
    "local j = Pick(joints, %1); if j and j.ratio then j.ratio = %2 end",
    "local d = b2WeldJointDef(); d.type = %1 * 8; d.bodyA = Pick(bodies, %2); d.bodyB = Pick(bodies, %3); "
    "local t = d.type; world:CreateJoint(d)",
    "local b = Pick(bodies, %1); if b then local e = %2 % 2 == 0 and b:GetContactList() or b:GetJointList(); "
    "if e then e.next = e; e.other = nil end end",
    "local c = world:GetContactList(); if c then c:GetWorldManifold(nil) end; "
    "local l = %3 % 2 == 0 and filter or b2ContactFilter:new_local(); l:ShouldCollide(Pick(fixtures, %1), Pick(fixtures, %2))",
};

// Maps one input byte to a number for a statement. Bytes 0 to 248 give (byte - 100) / 8, a range
// from -12.5 to 18 in steps of 0.125, with 100 giving 0. Byte 249 gives not-a-number, and bytes
// 250 to 255 index the table of extreme and edge values below.
double NumberFrom(std::uint8_t byte)
{
    // Indexed by byte - 250, so byte 250 gives 0.0 and byte 252 gives 1e30. Its six entries match
    // the six bytes 250 to 255 exactly.
    static const double Odd[] = { 0.0, -1.0, 1e30, -1e30, 0.5, 1e-30 };
    if (byte >= 250)
        return Odd[byte - 250];
    if (byte == 249)
        return std::nan("");
    // Worked example: byte 0 gives -100 / 8 = -12.5, byte 104 gives 0.5, and byte 248 gives 148 /
    // 8 = 18.5.
    return (static_cast<int>(byte) - 100) / 8.0;
}

// Copies the statement text and replaces each placeholder %1 to %4 with the number from numbers[0]
// to numbers[3]. The caller must supply four readable bytes. A '%' not followed by a digit 1 to 4,
// such as Lua's modulo in "%1 % 11", is copied unchanged.
std::string Fill(const char* statement, const std::uint8_t* numbers)
{
    std::string text;
    for (const char* c = statement; *c; ++c) {
        // c[1] is only read after c[0] is '%', and at worst it is the terminating zero, so the
        // check never reads past the string.
        if (c[0] == '%' && c[1] >= '1' && c[1] <= '4') {
            char buffer[32];
            // The digit after '%' selects the byte: "%3" reads numbers[2].
            const double number = NumberFrom(numbers[c[1] - '1']);
            // A NaN would print as "nan", which Lua reads as an unset global name and so as nil.
            // Writing it as the expression 0/0 keeps it a real not-a-number value in the script.
            if (std::isnan(number))
                std::snprintf(buffer, sizeof buffer, "(0/0)");
            else
                std::snprintf(buffer, sizeof buffer, "(%.17g)", number);
            text += buffer;
            // Skips the placeholder digit, which has already been replaced.
            ++c;
        } else {
            text += *c;
        }
    }
    return text;
}

} // namespace

// Each input runs on a fresh state, so no world, body or listener carries over from one input to
// the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A plain state with the standard libraries. The Prelude and the statements use
    // collectgarbage, pcall and the tolua helpers from these libraries and from the bindings.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    Zobrel::OpenScriptBindings(L);
    // Every statement depends on the Prelude's globals (V, world, Pick, the lists and the
    // callbacks). If the Prelude fails, the whole harness is unusable, so the run aborts instead
    // of reporting each input as a finding.
    if (luaL_dostring(L, Prelude) != 0) {
        std::fprintf(stderr, "prelude: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    // One operation byte followed by four number bytes, which is as many numbers as the highest
    // placeholder, %4, needs.
    constexpr std::size_t StatementSize = 5;
    // Only whole five-byte groups run, and at most 400 of them. A 12-byte input runs the
    // statements at offsets 0 and 5; at offset 10 only two bytes remain, so the loop stops. The
    // limit of 400 statements bounds the time one input can take.
    for (std::size_t at = 0; at + StatementSize <= size && at < 400 * StatementSize; at += StatementSize) {
        // The operation byte is taken modulo the number of statements, so every byte value picks
        // some statement. The four bytes after it supply its numbers.
        const std::string code = Fill(Statements[data[at] % std::size(Statements)], data + at + 1);
        // A statement that fails to compile is skipped. The protected call turns script errors
        // into ordinary answers, and its status is ignored. A fatal error is not stopped here, so
        // it ends the input as a finding.
        if (luaL_loadstring(L, code.c_str()) == 0)
            lua_pcall(L, 0, 0, 0);
        // Clears the error message left by a failed load or call, so the stack does not grow over
        // the statements.
        lua_settop(L, 0);
    }
    // Closing the state collects the world and every object the script still references. This runs
    // the bindings' release code over the state the input left behind.
    lua_close(L);
    return 0;
}
