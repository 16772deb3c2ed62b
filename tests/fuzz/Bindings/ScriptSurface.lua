-- The program behind ScriptSurfaceFuzzer. The fuzz input is a string of
-- operation bytes. The callable surface is listed from the bound tables
-- themselves: every module function, every class's constructors, methods,
-- collection accessors and field readers and writers. An input calls them
-- with odd arguments, builds and breaks actor trees and physics worlds,
-- deletes objects and goes on using them, and runs further operations from
-- inside the engine's calls back into the script (updates, input, contacts,
-- destruction listeners, queries). Each call is protected: a script error is
-- an answer; the host ends the input at the engine's first fatal error.

local Z = Zobrel
local V = Z.Vector2

-- What ends or escapes the process, or writes outside the game's folder.
local deniedNames = {
    ShellExecute = true, SetupScreenSaver = true, SaveStringToFile = true, SaveApplicationData = true,
}
local deniedClasses = {
    Application = true, FileSystem = true, Lua__FileSystem = true, ProfileSystem = true, Lua__ProfileSystem = true,
}

---------------------------------------------------------------------------
-- The input and its reader.

local input, at, budget, depth = "", 0, 0, 0
local MaxOperations, MaxDepth = 600, 3

local function Byte()
    at = at + 1
    return input:byte(at) or 0
end

local function Word()
    return Byte() * 256 + Byte()
end

local function More()
    return at < #input and budget > 0 and not FatalRaised()
end

---------------------------------------------------------------------------
-- The values calls take: fixed odd values, and the kept ones (objects made
-- and returned so far, kept in a global table after their end).

local Handler
local Constants = {}
local ConstantCount = 0
local function Constant(value)
    ConstantCount = ConstantCount + 1
    Constants[ConstantCount] = value
end

Kept = {}
local KeptSize, nextKept = 96, 1

local function Keep(value)
    if value == nil then return end
    Kept[nextKept] = value
    nextKept = nextKept % KeptSize + 1
end

-- A byte picks a constant (below 48) or a kept value.
local function Pick(b, self)
    if b == 255 then return self end
    if b < 48 then return Constants[b % ConstantCount + 1] end
    return Kept[(b - 48) % KeptSize + 1]
end

-- The classes a value is an instance of: tolua keeps a class's table as the
-- metatable of its objects, chained to the base classes' tables.
local function IsA(value, class)
    if type(value) ~= "userdata" then return false end
    local meta = getmetatable(value)
    while meta do
        if meta == class then return true end
        meta = getmetatable(meta)
    end
    return false
end

-- A kept instance of the class (the b-th one, cycling), or nil.
local function KeptInstance(class, b)
    local found = {}
    for i = 1, KeptSize do
        local value = Kept[i]
        if IsA(value, class) then found[#found + 1] = value end
    end
    if #found == 0 then return nil end
    return found[b % #found + 1]
end

---------------------------------------------------------------------------
-- The surface, listed from the bound tables.

local Surface = {}
local Classes = {}

local function SortedKeys(t)
    local keys = {}
    for key in pairs(t) do if type(key) == "string" then keys[#keys + 1] = key end end
    table.sort(keys)
    return keys
end

local function AddEntry(kind, class, name, call)
    Surface[#Surface + 1] = { kind = kind, class = class, name = name, call = call }
end

local function IsClass(value)
    return type(value) == "table" and tolua.type(value) ~= "table"
end

local function ListModule(module)
    for _, name in ipairs(SortedKeys(module)) do
        local value = rawget(module, name)
        if type(value) == "function" and not deniedNames[name] then AddEntry("function", nil, name, value) end
    end
end

local function ListClass(className, class)
    Classes[#Classes + 1] = class
    for _, name in ipairs(SortedKeys(class)) do
        local value = rawget(class, name)
        -- The binding library's own events and collector are not the surface.
        local internal = name:sub(1, 2) == "__" or name == ".collector"
        if type(value) == "function" and not internal and not deniedNames[name] then
            AddEntry("method", class, className .. "." .. name, value)
        end
    end
    for _, accessors in ipairs({ ".get", ".set" }) do
        local fields = rawget(class, accessors)
        if type(fields) == "table" then
            for _, name in ipairs(SortedKeys(fields)) do
                AddEntry(accessors, class, className .. accessors .. name, fields[name])
            end
        end
    end
end

local function ListClasses(module)
    for _, name in ipairs(SortedKeys(module)) do
        local value = rawget(module, name)
        if IsClass(value) and not deniedClasses[name] then ListClass(name, value) end
    end
end

local function ListSurface()
    ListModule(Z)
    for _, name in ipairs({ "Android", "iPhone" }) do
        if type(Z[name]) == "table" then ListModule(Z[name]) end
    end
    ListClasses(Z)
    -- The physics classes live in the global table.
    ListClasses(_G)
end

---------------------------------------------------------------------------
-- Operations.

local Operations, OperationNames

local function RunOperations(count)
    for _ = 1, count do
        if not More() then return end
        budget = budget - 1
        local op = Operations[Byte() % #Operations + 1]
        local ok, result = pcall(op)
        if TRACE then Trace(depth, OperationNames[op], ok, tostring(result)) end
        if ok then Keep(result) end
    end
end

-- What the engine's calls into the script do: keep their arguments (which
-- may die once the call returns), run a few operations, and answer with a
-- picked value.
local function Callback(name, ...)
    for i = 1, select("#", ...) do Keep((select(i, ...))) end
    if depth < MaxDepth then
        depth = depth + 1
        pcall(RunOperations, Byte() % 4)
        depth = depth - 1
    end
    return Pick(Byte())
end

-- The instance of a script-implemented object: every method it is asked
-- for runs the callback.
Handler = setmetatable({}, {
    __index = function(_, name)
        return function(_, ...) return Callback(name, ...) end
    end,
})

local function Arguments(self)
    local count = Byte() % 5
    local arguments = {}
    for i = 1, count do arguments[i] = Pick(Byte(), self) end
    return arguments, count
end

local function Receiver(entry)
    local b = Byte()
    -- Mostly an object of the entry's class, sometimes any value at all.
    if entry.class and b >= 32 then
        local found = KeptInstance(entry.class, b)
        if found ~= nil then return found end
    end
    return Pick(Byte())
end

local function CallEntry()
    local entry = Surface[Word() % #Surface + 1]
    if TRACE then Trace(depth, entry.name) end
    if entry.kind == "function" then
        local arguments, count = Arguments(nil)
        return entry.call(unpack(arguments, 1, count))
    end
    local self = Receiver(entry)
    local arguments, count
    if entry.kind == ".set" then
        arguments, count = { Pick(Byte(), self) }, 1
    elseif entry.kind == "method" then
        arguments, count = Arguments(self)
    else
        arguments, count = {}, 0
    end
    return entry.call(self, unpack(arguments, 1, count))
end

local function Create()
    local class = Classes[Byte() % #Classes + 1]
    local arguments, count = Arguments(nil)
    local how = Byte() % 3
    local object
    if how == 0 then object = class:new(unpack(arguments, 1, count))
    elseif how == 1 then object = class:new_local(unpack(arguments, 1, count))
    else object = class(unpack(arguments, 1, count)) end
    if object ~= nil and type(object.tolua__set_instance) == "function" then object:tolua__set_instance(Handler) end
    return object
end

local function AnyActor(b) return KeptInstance(Z.Actor, b) end

-- Trees: children moved between parents, into their own subtrees, out and
-- back, killed and cleared.
-- The steps keep to the engine's rules (a free child, an index in range), so
-- that an input goes on past them; the bare calls test the rules.
local function Free(c) return c.parent == nil end
local TreeSteps = {
    function(p, c, n) if Free(c) then return p.actors:Add(c) end end,
    function(p, c, n) if Free(c) then return p.actors:Insert(n % (p.actors.count + 1), c) end end,
    function(p, c, n) c.parent = p end,
    function(p, c, n) c.parent = nil end,
    function(p, c, n) p:AdoptChildren(c) end,
    function(p, c, n) if p.actors.count > 0 then return p.actors:Extract(n % p.actors.count) end end,
    function(p, c, n) p.actors:Remove(c) end,
    function(p, c, n) c:Kill() end,
    function(p, c, n) p.actors:Clear() end,
    function(p, c, n) p.compound = n % 2 == 0 end,
    function(p, c, n) return p:CloneRecursive() end,
    function(p, c, n) c:AssignRecursive(p) end,
}

local function Tree()
    local step = TreeSteps[Byte() % #TreeSteps + 1]
    return step(AnyActor(Byte()), AnyActor(Byte()), Byte())
end

-- A frame: what the main loop does to a scene, a world and an input event.
local FrameSteps = {
    function(n) Stage:Update(n % 50) end,
    function(n) AnyActor(n):SafeUpdate(n % 50) end,
    function(n) AnyActor(n):Update(n % 50) end,
    function(n) AnyActor(n):Render() end,
    function(n) AnyActor(n):HitTest(V(n % 5, n % 3)) end,
    function(n) AnyActor(n):PlayAnimation(({ "start", "stop", "goto", "destroy", "" })[n % 5 + 1]) end,
    function(n) AnyActor(n):PlayAnimation(n % 30) end,
    function(n) KeptInstance(b2World, n):Step(n / 30, n % 8, n % 8) end,
    function(n) KeptInstance(b2World, n):QueryAABB(Query, Z.Aabb2(-n, -n, n, n)) end,
    function(n) KeptInstance(b2World, n):RayCast(Ray, V(-n, -n), V(n, n)) end,
    function(n) KeptInstance(Z.Control, n):DoFocusedInput(KeptInstance(Z.InputEvent, n)) end,
    function(n) KeptInstance(Z.Control, n):DoOtherInput(KeptInstance(Z.InputEvent, n)) end,
    function(n) KeptInstance(Z.Scene, n):DoModalInput(KeptInstance(Z.InputEvent, n)) end,
    function(n) KeptInstance(Z.ApplicationListener, n):OnUpdate(n) end,
}

local function Frame()
    return FrameSteps[Byte() % #FrameSteps + 1](Byte())
end

-- Physics made and unmade from the script side.
local PhysicsSteps = {
    function(w, n)
        local def = b2BodyDef(); def.type = n % 3; def.position = V(n % 7, n % 5)
        return w:CreateBody(def)
    end,
    function(w, n)
        local body, shape = KeptInstance(b2Body, n), KeptInstance(b2Shape, n)
        return body:CreateFixture(shape, n / 10)
    end,
    function(w, n) w:DestroyBody(KeptInstance(b2Body, n)) end,
    function(w, n) local f = KeptInstance(b2Fixture, n); f:GetBody():DestroyFixture(f) end,
    function(w, n)
        local def = b2RevoluteJointDef()
        def:Initialize(KeptInstance(b2Body, n), KeptInstance(b2Body, n + 1), V(0, 0))
        return w:CreateJoint(def)
    end,
    function(w, n) w:DestroyJoint(KeptInstance(b2Joint, n)) end,
    function(w, n) w:SetContactListener(KeptInstance(b2ContactListener, n)) end,
    function(w, n) w:SetDestructionListener(KeptInstance(b2DestructionListener, n)) end,
    function(w, n) w:SetContactFilter(KeptInstance(b2ContactFilter, n)) end,
    function(w, n) return b2World(V(0, -10), n % 2 == 0) end,
    function(w, n) w:delete() end,
}

local function Physics()
    local step = PhysicsSteps[Byte() % #PhysicsSteps + 1]
    local n = Byte()
    return step(KeptInstance(b2World, n), n)
end

local function Delete()
    Pick(Byte()):delete()
end

local function Collect()
    if Byte() % 2 == 0 then Kept[Byte() % KeptSize + 1] = nil end
    collectgarbage("collect")
end

local function SetInstance()
    local value = Pick(Byte())
    value:tolua__set_instance(Pick(Byte(), value))
end

-- The binding library's own functions: a value seen as another class (and
-- then used as one), or made Lua's to collect.
local function Library()
    local value = Pick(Byte())
    if TRACE then Trace(depth, "library of", tolua.type(value)) end
    if Byte() % 2 == 0 then return tolua.takeownership(value) end
    return tolua.cast(value, tolua.type(Classes[Byte() % #Classes + 1]))
end

Operations = { CallEntry, CallEntry, CallEntry, CallEntry, CallEntry, CallEntry, Create, Create, Tree, Tree,
    Frame, Frame, Physics, Delete, Collect, SetInstance, Library }
OperationNames = { [CallEntry] = "call", [Create] = "create", [Tree] = "tree", [Frame] = "frame", [Physics] = "physics",
    [Delete] = "delete", [Collect] = "collect", [SetInstance] = "instance", [Library] = "library" }

---------------------------------------------------------------------------
-- What every input starts from.

local function Scripted(class)
    local object = class:new()
    object:tolua__set_instance(Handler)
    return object
end

local function Prelude()
    for _, value in ipairs({ 0, 1, -1, 2, 0.5, 2^31, -2^31, 2^32, 2^53, 1e308, -1e308, 0 / 0, 1 / 0, -1 / 0,
            "", "a\0b", string.rep("x", 65536), "Angle", "Lit", "Label", "Test::Dial", "Zobrel::Actor",
            "Zobrel::Scene", "Zobrel::Object", "start", "stop", "destroy", "$Hello", "/", "..", "Keyboard",
            "Space", {}, { 1, 2, 3 }, true, false }) do
        Constant(value)
    end
    Constant(function() end)
    Constant(Handler)
    Constant(Callback)
    -- nil comes last, so that the list has no hole.
    ConstantCount = ConstantCount + 1

    local registry = Z.ClassRegistry:GetInstance()
    for _, value in ipairs({ V(1, 2), Z.Vector3(1, 2, 3), Z.IntVector2(3, 4), Z.Aabb2(0, 0, 1, 1), Z.Color(1, 2, 3),
            Z.Matrix32(1), Z.Matrix44(1), Z.RandomPair(1, 2), Z.StringVector(), registry,
            registry:CreateObject("Test::Dial"), registry:FindClass("Test::Dial"),
            Z.InputEvent(Z.INPUT_BUTTON_DOWN, "Keyboard", 0, "Space"), Scripted(Z.Lua__ApplicationListener) }) do
        Keep(value)
    end
    local dead = Z.Object:new(); dead:delete(); Keep(dead)

    -- A scene of script-implemented actors, with markers that stop, jump and
    -- destroy, and a control.
    Stage = Scripted(Z.Lua__Scene)
    Keep(Stage)
    local children = { Scripted(Z.Lua__Actor), Scripted(Z.Lua__Graphic), Scripted(Z.Lua__Control), Z.Actor:new(),
        Z.Scene:new() }
    for i, child in ipairs(children) do
        child.name = "child" .. i
        child.compound = true
        Stage.actors:Add(child)
        Keep(child)
        child.markers:Create("start", 0)
        child.markers:Create("destroy", 3 + i, Z.MARKER_DESTROY)
    end
    Stage.markers:Create("start", 0)
    Stage.markers:Create("stop", 10, Z.MARKER_STOP)
    Stage.markers:Create("goto", 20, Z.MARKER_GOTO)
    Stage.markers:Get(2).otherMarkerName = "start"
    Keep(Stage.actors); Keep(Stage.markers); Keep(Stage.markers:Get(0))
    children[1].actors:Add(Scripted(Z.Lua__Actor))
    Stage:PlayAnimation("start")

    -- A world with bodies, fixtures, a joint and every listener.
    World = b2World(V(0, -10), true)
    Keep(World)
    local polygon = b2PolygonShape(); polygon:SetAsBox(1, 1); Keep(polygon)
    local circle = b2CircleShape(); circle.m_radius = 0.5; Keep(circle)
    local bodies = {}
    for i = 1, 3 do
        local def = b2BodyDef(); def.type = i % 3; def.position = V(0, i * 0.9)
        bodies[i] = World:CreateBody(def)
        Keep(bodies[i])
        Keep(bodies[i]:CreateFixture(i % 2 == 0 and polygon or circle, 1))
    end
    local joint = b2RevoluteJointDef(); joint:Initialize(bodies[1], bodies[2], V(0, 1)); Keep(World:CreateJoint(joint))
    Keep(b2BodyDef()); Keep(b2FixtureDef()); Keep(b2DistanceJointDef())
    local listener = Scripted(Lua__b2ContactListener); World:SetContactListener(listener); Keep(listener)
    local goodbye = Scripted(Lua__b2DestructionListener); World:SetDestructionListener(goodbye); Keep(goodbye)
    local filter = Scripted(Lua__b2ContactFilter); World:SetContactFilter(filter); Keep(filter)
    Query = Scripted(Lua__b2QueryCallback)
    Ray = Scripted(Lua__b2ZobrelRayCastCallback)
end

-- Runs one input.
function Run(bytes)
    input, at, budget, depth = bytes, 0, 0, 0
    ListSurface()
    Prelude()
    budget = MaxOperations
    if TRACE then Trace("surface", #Surface, "classes", #Classes) end
    RunOperations(MaxOperations)
    if TRACE then Trace("end", at, #input, budget, FatalRaised()) end
end

-- Frees what the script made that the engine does not free by itself.
function Teardown()
    Kept = {}
    for _, name in ipairs({ "Stage", "World" }) do
        local value = rawget(_G, name)
        if value then pcall(value.delete, value) end
    end
    collectgarbage("collect")
end
