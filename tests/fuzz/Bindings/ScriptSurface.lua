-- The program behind ScriptSurfaceFuzzer. The fuzz input is a string of
-- operation bytes. The callable surface is listed from the bound tables
-- themselves: every module function, every class's constructors, methods,
-- collection accessors and field readers and writers. An input calls them
-- with odd arguments, builds and breaks actor trees and physics worlds,
-- deletes objects and goes on using them, and runs further operations from
-- inside the engine's calls back into the script (updates, input, contacts,
-- destruction listeners, queries, look-ups of a method, a script class's
-- CreateInstance). It moves every kind of object between every kind of
-- owner (collections, the application's root and skin slots, class records),
-- makes, registers, overrides and deletes script classes and properties,
-- clones, dumps, saves and reads objects of script classes, runs all of it
-- from coroutines too, builds deep trees and tries the binding library's
-- internal fields. Its script classes' methods (Assign, OnBasePathChanged,
-- property getters and setters, GetCollection, CreateInstance) store what
-- they are handed in collections that own it, drop and collect those
-- collections, move objects off their class and delete it, and call the
-- same object again from another coroutine; it builds cycles (an object in
-- its own collection), long chains of derived classes and deep nestings. Each call is protected: a script error is an answer; the
-- host ends the input at the engine's first fatal error. The Lua debug
-- library and newproxy are left out: scripts that use them are trusted.
--
-- Only an input whose first byte is AttackMark runs all of that. One whose
-- first byte is ExtendedMark runs it without what script classes do to the
-- engine, and any other input runs the program as it was before: no owner,
-- record, engine-walk, coroutine, slot, deep-tree or forgery operation, no
-- callback tricks, one shared instance table. The kept seeds were made for
-- those programs, and each takes the path it was kept for. An input whose
-- first byte is ProfileMark runs the AttackMark program and also starts,
-- stops and dumps the call profiler from whichever thread runs the
-- operation: the main one, a coroutine, an engine callback.
local ExtendedMark, AttackMark, ProfileMark = 0xA5, 0xA6, 0xA7
local Extended, Attacking = false, false

local Z = Zobrel
local V = Z.Vector2

-- What ends or escapes the process, or writes outside the game's folder.
-- The extended program saves to the host's profile in memory.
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

local Handler, Callback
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
local Collected, CollectedNames = {}, {}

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
    if rawget(class, ".collector") then
        Collected[#Collected + 1] = class
        CollectedNames[#Collected] = className
    end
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
-- may die once the call returns), play a trick on the object that runs,
-- run a few operations, and answer with a picked value (an error now and
-- then, of any value); a script class's CreateInstance answers with one of
-- the results below.
local CallbackTricks, AttackTricks, Instantiate, ReenterElsewhere, Collection, ScriptedOf
-- The name of the engine's call that runs, for the tricks.
local Calling
local function ClassicCallback(...)
    for i = 1, select("#", ...) do Keep((select(i, ...))) end
    if depth < MaxDepth then
        depth = depth + 1
        pcall(RunOperations, Byte() % 4)
        depth = depth - 1
    end
    return Pick(Byte())
end

function Callback(name, object, ...)
    if not Extended then return ClassicCallback(...) end
    -- The prelude's own calls are answered plainly.
    if budget == 0 then return nil end
    for i = 1, select("#", ...) do Keep((select(i, ...))) end
    local trick = Byte()
    local tricks = Attacking and AttackTricks or CallbackTricks
    if depth < MaxDepth then
        depth = depth + 1
        local previous = Calling
        Calling = name
        local ok, result = pcall(tricks[trick % #tricks + 1], object, ...)
        Calling = previous
        if TRACE then Trace(depth, "trick", trick % #tricks + 1, "in", name, ok, tostring(result)) end
        pcall(RunOperations, Byte() % 4)
        depth = depth - 1
    end
    if name == "CreateInstance" then return Instantiate(object) end
    if Attacking then
        -- Whatever the callback dropped is freed before the engine goes on.
        if Byte() % 4 == 1 then collectgarbage("collect") end
        -- A script class's collection is the one the script keeps for the
        -- object, made on first use and owning what it holds.
        if name == "GetCollection" and trick % 8 ~= 7 then return Collection((...)) end
    end
    if trick % 32 == 31 then error(Pick(Byte())) end
    return Pick(Byte())
end

-- The instance of a script-implemented object: every method it is asked
-- for runs the callback, told which object it runs for. Now and then the
-- look-up itself runs operations first, or calls the same object from
-- another coroutine, as an instance's __index function may.
local InstanceMeta = {}
InstanceMeta.__index = function(instance, name)
    local b = Extended and budget > 0 and Byte() or 2
    if b % 16 == 0 and depth < MaxDepth then
        depth = depth + 1
        pcall(RunOperations, Byte() % 3)
        depth = depth - 1
    elseif Attacking and b % 16 == 1 and depth < MaxDepth then
        -- The same object's callbacks, run from another coroutine while
        -- the engine looks this method up.
        depth = depth + 1
        pcall(ReenterElsewhere, rawget(instance, "object"))
        depth = depth - 1
    end
    return function(self, ...)
        return Callback(name, type(self) == "table" and rawget(self, "object") or nil, ...)
    end
end
Handler = setmetatable({}, InstanceMeta)

local function InstanceOf(object)
    return setmetatable({ object = object }, InstanceMeta)
end

local function InstanceFor(object)
    return Extended and InstanceOf(object) or Handler
end

local function Scripted(class, ...)
    local object = class:new(...)
    object:tolua__set_instance(InstanceFor(object))
    return object
end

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
    if object ~= nil and type(object.tolua__set_instance) == "function" then object:tolua__set_instance(InstanceFor(object)) end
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


-- The application's slots (App is nil when the host runs none).
local SlotSteps = {
    function(n) AppFrame() end,
    function(n) App:SetListener(KeptInstance(Z.ApplicationListener, n)) end,
    function(n) App:SetListener(nil) end,
    function(n) App:CleanupRootScene() end,
    function(n) WriteGameFile("skin.txt", Z.DumpObject(AnyActor(n))); App:LoadSkin("skin.txt") end,
    function(n) return App.rootScene end,
    function(n) return App.skin end,
}

local function Slots()
    return SlotSteps[Byte() % #SlotSteps + 1](Byte())
end

-- Owners: any object (an actor, a scene of the application, a marker, an
-- animator, any object) into or out of any collection, and records into
-- classes.
local CollectionClasses = { Z.ActorCollection, Z.ObjectCollection, Z.MarkerCollection, Z.AnimatorCollection }
local MovedKinds = { Z.Actor, Z.Scene, Z.Marker, Z.Animator, Z.Object, Z.ClassInfo, Z.PropertyInfo }

-- An actor's children are found through a container actor.
local function AnyCollection(b)
    local class = CollectionClasses[b % #CollectionClasses + 1]
    if class == Z.ActorCollection and b % 2 == 0 then
        local owner = KeptInstance(Z.Actor, Byte())
        owner.compound = true
        return owner.actors
    end
    return KeptInstance(class, b)
end

local function Moved(b)
    if b % 8 == 0 and App then return (b % 16 == 0) and App.rootScene or App.skin end
    if b % 8 == 1 then return Pick(Byte()) end
    return KeptInstance(MovedKinds[b % #MovedKinds + 1], Byte())
end

-- The steps keep to the collections' rules (an index in range, a member to
-- take out, markers in frame order) so that an input goes on past them.
local function IndexIn(c, x)
    for i = 0, c.count - 1 do
        if rawequal(c:Get(i), x) then return i end
    end
end

local function InsertionPlace(c, x, n)
    if IsA(c, Z.MarkerCollection) then return c:FindInsertionPlace(x) end
    return n % (c.count + 1)
end

-- An actor that has a parent leaves it first.
local function Detached(x)
    if IsA(x, Z.Actor) and x.parent then x.parent.actors:Extract(x) end
    return x
end

local OwnerSteps = {
    function(c, x, n) return c:Add(Detached(x)) end,
    function(c, x, n) return c:Insert(InsertionPlace(c, x, n), Detached(x)) end,
    function(c, x, n) if c.count > 0 then return c:Put(n % c.count, x) end end,
    function(c, x, n) c.count = c.count + n % 3 end,
    function(c, x, n) c.count = n % (c.count + 1) end,
    function(c, x, n) if IndexIn(c, x) then return c:Extract(x) end end,
    function(c, x, n) if c.count > 0 then return c:Extract(n % c.count) end end,
    function(c, x, n) if IndexIn(c, x) then return c:Remove(x) end end,
    function(c, x, n) c:Clear() end,
    function(c, x, n) c.ownsObjects = n % 2 == 0 end,
    function(c, x, n) if c.count > 0 then AnyCollection(n):Add(c:Get(n % c.count)) end end,
    function(c, x, n) x:delete() end,
}

local function Move()
    local c, x = AnyCollection(Byte()), Moved(Byte())
    local step = Byte() % #OwnerSteps + 1
    if TRACE then Trace(depth, "move", step, tolua.type(x), "with", tolua.type(c)) end
    return OwnerSteps[step](c, x, Byte())
end

-- Script class and property records: made over any base, registered,
-- given to objects, asked for objects, deleted.
local PropertyClasses = { "Lua__IntPropertyInfo", "Lua__BoolPropertyInfo", "Lua__FloatPropertyInfo",
    "Lua__StringPropertyInfo" }
local BaseNames = { "Zobrel::Object", "Zobrel::Actor", "Zobrel::Scene", "Zobrel::Text", "Zobrel::Marker",
    "Zobrel::Graphic", "Fuzz::Class0", "Fuzz::Class1", "Test::Dial" }

local function AnyClass(b)
    if b % 2 == 0 then return Z.ClassRegistry:GetInstance():FindClass(BaseNames[b % #BaseNames + 1]) end
    return KeptInstance(Z.ClassInfo, b)
end

local RecordSteps = {
    function(n) return Scripted(Z.Lua__ClassInfo, "Fuzz::Class" .. n % 3, AnyClass(Byte())) end,
    function(n) return Scripted(Z[PropertyClasses[n % 4 + 1]], ({ "Name", "p", "Trigger" })[n % 3 + 1],
        AnyClass(Byte()), n % 3) end,
    function(n) AnyClass(n):RegisterProperty(KeptInstance(Z.PropertyInfo, Byte())) end,
    function(n)
        local collection = Scripted(Z.Lua__ObjectCollectionInfo, "items" .. n % 2)
        AnyClass(n):RegisterCollection(collection)
        return collection
    end,
    function(n) KeptInstance(Z.Object, n):OverrideClassInfo(AnyClass(Byte())) end,
    function(n) AnyClass(n):delete() end,
    function(n) KeptInstance(Z.PropertyInfo, n):delete() end,
    function(n)
        local registry, name = Z.ClassRegistry:GetInstance(), BaseNames[n % #BaseNames + 1]
        if registry:FindClass(name) then return registry:CreateObject(name) end
    end,
    function(n) return AnyClass(n):CreateInstance() end,
    function(n) return KeptInstance(Z.PropertyInfo, n):SetValue(KeptInstance(Z.Object, Byte()), Pick(Byte())) end,
    function(n) return KeptInstance(Z.PropertyInfo, n):GetValue(KeptInstance(Z.Object, Byte())) end,
}

local function Records()
    local step = Byte() % #RecordSteps + 1
    if TRACE then Trace(depth, "record", step) end
    return RecordSteps[step](Byte())
end

-- What a script class's CreateInstance answers: anything at all, or an
-- object made for the class (the answer that lets the engine go on).
Source = nil
local InstanceResults = {
    function(class) return nil end,
    function(class) return App and App.rootScene end,
    function(class) return App and App.skin end,
    function(class) return Source end,
    function(class) return KeptInstance(Z.Object, Byte()) end,
    function(class) return Z.Actor:new_local() end,
    function(class) return Pick(Byte()) end,
    function(class) return class end,
}

function Instantiate(class)
    local b = Byte()
    if b < 128 or not IsA(class, Z.ClassInfo) then
        return InstanceResults[b % #InstanceResults + 1](class)
    end
    if Attacking and b % 2 == 0 then
        local scripted = ScriptedOf(class)
        if scripted then return scripted end
    end
    local base = class.baseClassInfo
    local object = base and Z.ClassRegistry:GetInstance():CreateObject(base.className) or Z.Object:new()
    if object then pcall(object.OverrideClassInfo, object, class) end
    return object
end

-- The engine's own walks over an object (the source the CreateInstance
-- results above may answer with): clones, assignments, dumps, saves, reads
-- and scenes loaded from files.
local EngineSteps = {
    function(x) return x:Clone() end,
    function(x) return x:CloneRecursive() end,
    function(x) return Z.DumpObject(x) end,
    function(x) return Z.SaveApplicationData(x) end,
    function(x) return Z.ReadApplicationData() end,
    function(x) Z.SaveApplicationData(x); return Z.ReadApplicationData() end,
    function(x) local target = AnyActor(Byte()); if x:IsKindOf(target.className) then target:Assign(x) end end,
    function(x) local target = AnyActor(Byte()); if x:IsKindOf(target.className) then target:AssignRecursive(x) end end,
    function(x) WriteGameFile("scene.txt", Z.DumpObject(x)); return Z.CreateSceneFromFile("scene.txt") end,
    function(x) WriteGameFile("skin.txt", Z.DumpObject(x)); App:LoadSkin("skin.txt") end,
    function(x) WriteGameFile("scene.txt", Z.DumpObject(x)); Z.LoadSceneFromFile(AnyActor(Byte()), "scene.txt") end,
}

local function Engine()
    local step = Byte() % #EngineSteps + 1
    local previous = Source
    Source = KeptInstance(Z.Object, Byte())
    if TRACE then Trace(depth, "engine", step, tolua.type(Source)) end
    local ok, result = pcall(EngineSteps[step], Source)
    Source = previous
    if not ok then error(result, 0) end
    return result
end

-- Coroutines: the surface and the engine's callbacks run from them, and
-- callbacks resume them.
local Coroutines = {}

local function Resume(co)
    if type(co) ~= "thread" or coroutine.status(co) ~= "suspended" or depth >= MaxDepth then return end
    depth = depth + 1
    local ok, result = coroutine.resume(co)
    depth = depth - 1
    if TRACE then Trace(depth, "resumed", ok, tostring(result)) end
    return result
end

local function Coroutine()
    if Byte() % 2 == 0 then return Resume(Coroutines[Byte() % 4 + 1]) end
    local co = coroutine.create(function()
        while More() do
            RunOperations(Byte() % 4 + 1)
            coroutine.yield(Pick(Byte()))
        end
    end)
    Coroutines[Byte() % 4 + 1] = co
    return Resume(co)
end

-- A deep tree, once an input: a chain of 10,000 to 60,000 actors, hung
-- under a scene and walked, or cloned, dumped or deleted. An add walks up
-- the new parent's ancestors and down the child's subtree, so the chain is
-- put together from free chains of a few hundred actors, each added at the
-- bottom: no add walks far.
local deepBuilt = false

local function Chain(count)
    local top = Z.Actor:new()
    top.compound = true
    local leaf = top
    for _ = 2, count do
        local child = Z.Actor:new()
        child.compound = true
        leaf.actors:Add(child)
        leaf = child
    end
    return top, leaf
end

local DeepSteps = {
    function(top) Stage.actors:Add(top); Stage:Update(1) end,
    function(top) Stage.actors:Add(top); Stage:Render() end,
    function(top) if App then App.rootScene.actors:Add(top); AppFrame() end end,
    function(top) return top:CloneRecursive() end,
    function(top) return Z.DumpObject(top) end,
    function(top) top:delete() end,
    function(top) Stage.actors:Add(top); Stage:HitTest(V(1, 1)) end,
    function(top) Z.Actor:new():AssignRecursive(top) end,
}

local function Deep()
    if deepBuilt then return end
    deepBuilt = true
    local count = (Byte() % 6 + 1) * 10000
    local piece = 250
    local top, leaf = Chain(piece)
    -- A tree the engine refuses to make deeper is walked as it stands.
    pcall(function()
        for _ = 2, count / piece do
            local pieceTop, pieceLeaf = Chain(piece)
            leaf.actors:Add(pieceTop)
            leaf = pieceLeaf
        end
    end)
    Keep(top); Keep(leaf)
    local step = Byte() % #DeepSteps + 1
    if TRACE then Trace(depth, "deep", count, step) end
    return DeepSteps[step](top)
end

-- The binding library's internal fields, as a script can reach them: a
-- class's collector given any value, and tables whose ".c_instance" field
-- holds another value, passed where objects go.
local function Forged()
    return { [".c_instance"] = Pick(Byte()) }
end

local ForgeSteps = {
    function()
        local which = Byte() % #Collected + 1
        local value = Pick(Byte())
        if TRACE then Trace(depth, "collector of", CollectedNames[which], "on", tolua.type(value)) end
        return Collected[which][".collector"](value)
    end,
    function()
        local world = KeptInstance(b2World, Byte())
        world:SetContactListener(Forged())
        world:Step(1 / 30, 4, 4)
    end,
    function() KeptInstance(b2World, Byte()):SetDestructionListener(Forged()) end,
    function() KeptInstance(b2World, Byte()):QueryAABB(Forged(), Z.Aabb2(-5, -5, 5, 5)) end,
    function() return AnyCollection(Byte()):Add(Forged()) end,
    function() AnyActor(Byte()):AdoptChildren(Forged()) end,
    function()
        local entry = Surface[Word() % #Surface + 1]
        if TRACE then Trace(depth, "forged to", entry.name) end
        local forged = Forged()
        return entry.call(forged, forged, forged)
    end,
}

local function Forge()
    return ForgeSteps[Byte() % #ForgeSteps + 1]()
end

---------------------------------------------------------------------------
-- Script classes against the engine that calls them: their methods store
-- what they are handed in collections that own it, drop those collections
-- and collect them, move objects off their class and delete the class, call
-- the same object again from another coroutine, and build cycles and long
-- chains.

-- Owning collections only the script holds: a few shared ones, and one for
-- each object (what a script class's GetCollection answers for it).
local Hoards, Collections = {}, {}

local function OwningCollection()
    return Z.ObjectCollection:new_local(true)
end

function Collection(owner)
    local collection = Collections[owner]
    if not collection then
        collection = OwningCollection()
        Collections[owner] = collection
    end
    return collection
end

local function Hoard(b)
    local slot = b % 4 + 1
    Hoards[slot] = Hoards[slot] or OwningCollection()
    return Hoards[slot]
end

-- Stores a value in a shared collection, in the collection of the object
-- the script runs for, or in its own (a cycle).
local function Store(object, value, b)
    if not IsA(value, Z.Object) then return end
    local into
    if b % 3 == 0 or object == nil then into = Hoard(Byte())
    elseif b % 3 == 1 then into = Collection(object)
    else into = Collection(value) end
    if b % 8 < 2 then Detached(value) end
    return into:Add(value)
end

-- Lets go of collections (a shared one, the one of an object, all of them)
-- and collects: what they own goes with them.
local function Drop(b, owner)
    local which = b % 4
    if which == 0 then Hoards[Byte() % 4 + 1] = nil
    elseif which == 1 and owner ~= nil then Collections[owner] = nil
    elseif which == 2 then
        for key in pairs(Collections) do Collections[key] = nil end
        for slot = 1, 4 do Hoards[slot] = nil end
        for i = 1, KeptSize do
            if IsA(Kept[i], Z.ObjectCollection) then Kept[i] = nil end
        end
    else
        local key = next(Collections)
        if key ~= nil then Collections[key] = nil end
    end
    collectgarbage("collect")
end

local function IsScriptClass(class)
    return class ~= nil and class.className:sub(1, 6) == "Fuzz::"
end

local function ClassOf(value)
    return Z.ClassRegistry:GetInstance():FindClass(value.className)
end

-- A kept object of a script class, or nil.
local function ScriptClassObject(b)
    local found = {}
    for i = 1, KeptSize do
        local value = Kept[i]
        if IsA(value, Z.Object) and value.className:sub(1, 6) == "Fuzz::" then found[#found + 1] = value end
    end
    if #found == 0 then return nil end
    return found[b % #found + 1]
end

-- Moves an object of a script class onto its engine base (or any class)
-- and deletes the class it had.
local function Uproot(value)
    if not IsA(value, Z.Object) then return end
    local class = ClassOf(value)
    if not IsScriptClass(class) then return end
    local base = class.baseClassInfo
    while IsScriptClass(base) do base = base.baseClassInfo end
    if Byte() % 4 == 0 then base = AnyClass(Byte()) end
    if TRACE then Trace(depth, "uproot", class.className, "to", base and base.className) end
    value:OverrideClassInfo(base)
    class:delete()
end

-- An object whose operations run the script, of a script class: the
-- scripted engine kind the class stands on.
local ScriptedKinds = { { "Zobrel::Scene", Z.Lua__Scene }, { "Zobrel::Control", Z.Lua__Control },
    { "Zobrel::Graphic", Z.Lua__Graphic }, { "Zobrel::Actor", Z.Lua__Actor }, { "Zobrel::Object", Z.Lua__Object } }

function ScriptedOf(class)
    local registry = Z.ClassRegistry:GetInstance()
    for _, kind in ipairs(ScriptedKinds) do
        if class:IsKindOf(registry:FindClass(kind[1])) then
            local object = Scripted(kind[2])
            object:OverrideClassInfo(class)
            return object
        end
    end
end

local function AnyScriptClass(b)
    if b % 2 == 0 then return Z.ClassRegistry:GetInstance():FindClass("Fuzz::Class" .. b % 3) end
    local class = KeptInstance(Z.ClassInfo, b)
    if IsScriptClass(class) then return class end
end

-- A call of the object that runs one of its script's methods.
local function Reenter(object)
    local n = Byte()
    if IsA(object, Z.Actor) then
        local calls = {
            function() object:Update(n % 50) end,
            function() object:Render() end,
            function() object:OnBasePathChanged() end,
            function() object:Assign(AnyActor(n)) end,
            function() object:AssignRecursive(AnyActor(n)) end,
            function() return object:GetDefaultSize() end,
        }
        return calls[Byte() % #calls + 1]()
    elseif IsA(object, Z.ClassInfo) then return object:CreateInstance()
    elseif IsA(object, Z.ObjectCollectionInfo) then return object:GetCollection(KeptInstance(Z.Object, n))
    elseif IsA(object, Z.PropertyInfo) then return object:GetValue(KeptInstance(Z.Object, n))
    elseif IsA(object, Z.ApplicationListener) then return object:OnUpdate(n)
    end
end

-- The thread that ran the call is gone when the caller goes on.
function ReenterElsewhere(object)
    local co = coroutine.create(Reenter)
    local ok, result = coroutine.resume(co, object)
    if TRACE then Trace(depth, "reentered", tolua.type(object), ok, tostring(result)) end
    co = nil
    collectgarbage("collect")
end

-- The engine's own behaviour, run from inside the script's replacement.
local BasePrefixes = { "Actor__", "Scene__", "Graphic__", "Control__", "ClassInfo__", "ObjectCollectionInfo__" }

local function CallBase(object, ...)
    if type(object) ~= "userdata" or Calling == nil then return end
    for _, prefix in ipairs(BasePrefixes) do
        local found, base = pcall(function() return object[prefix .. Calling] end)
        if found and type(base) == "function" then return base(object, ...) end
    end
end

-- A chain of derived script classes, once an input, from 15,000 to
-- 60,000 long, over the first script class: objects moved onto its end,
-- walked, and the chain deleted from either end.
local chainBuilt = false

local ChainSteps = {
    function(root, leaf) local x = Z.Actor:new(); x:OverrideClassInfo(leaf); return Z.DumpObject(x) end,
    function(root, leaf) local x = ScriptedOf(leaf); return AnyActor(Byte()):Assign(x) end,
    function(root, leaf) local x = ScriptedOf(leaf); Stage.actors:Add(x); return x:CloneRecursive() end,
    function(root, leaf) return leaf:CreateInstance() end,
    function(root, leaf) return leaf:FindProperty("p") end,
    function(root, leaf) return Z.ClassRegistry:GetInstance():CreateObject(leaf.className) end,
}

local function ClassChain()
    if chainBuilt then return end
    chainBuilt = true
    local root = Z.ClassRegistry:GetInstance():FindClass("Fuzz::Class0")
    if not root then return end
    local count = (Byte() % 4 + 1) * 15000
    local chain = { root }
    for i = 2, count do chain[i] = Z.Lua__ClassInfo:new("Fuzz::Chain" .. i, chain[i - 1]) end
    local step = Byte() % (#ChainSteps + 1) + 1
    if TRACE then Trace(depth, "chain", count, step) end
    if step > #ChainSteps then
        -- Deleted from the root, each class is held by the next; deleting
        -- the end lets go of them all.
        for i = 2, count do chain[i]:delete() end
        return
    end
    local ok, result = pcall(ChainSteps[step], root, chain[count])
    for i = count, 2, -1 do pcall(chain[i].delete, chain[i]) end
    if not ok then error(result, 0) end
    return result
end

-- A nesting of objects of the first script class, once an input, each in
-- the collection of the one above, 1,000 to 4,000 deep; and an object in
-- its own collection.
local nestBuilt = false

local function Nest()
    local class = Z.ClassRegistry:GetInstance():FindClass("Fuzz::Class0")
    if not class then return end
    if nestBuilt or Byte() % 2 == 0 then
        local x = ScriptClassObject(Byte()) or ScriptedOf(class)
        Collection(x):Add(Detached(x))
        return Walk(x)
    end
    nestBuilt = true
    local count = (Byte() % 4 + 1) * 1000
    local top = ScriptedOf(class)
    local above = top
    for _ = 2, count do
        local x = Z.Actor:new()
        x:OverrideClassInfo(class)
        Collection(above):Add(x)
        above = x
    end
    Keep(top)
    if TRACE then Trace(depth, "nest", count) end
    return Walk(top)
end

-- The scene an object dumps to, loaded where it becomes a source: an
-- actor's source path, a graphic's default size.
local SourceSteps = {
    function(x) WriteGameFile("scene.txt", Z.DumpObject(x)); AnyActor(Byte()).sourcePath = "scene.txt" end,
    function(x)
        WriteGameFile("scene.txt", Z.DumpObject(x))
        local graphic = KeptInstance(Z.Graphic, Byte())
        graphic.sourcePath = "scene.txt"
        return graphic:GetDefaultSize()
    end,
}

local function Walk(x)
    local step = Byte() % (#EngineSteps + #SourceSteps) + 1
    if TRACE then Trace(depth, "walk", step, tolua.type(x)) end
    if step > #EngineSteps then return SourceSteps[step - #EngineSteps](x) end
    return EngineSteps[step](x)
end

local AttackSteps = {
    function() return Store(KeptInstance(Z.Object, Byte()), Moved(Byte()), Byte()) end,
    function() Drop(Byte(), KeptInstance(Z.Object, Byte())) end,
    function() Uproot(ScriptClassObject(Byte())) end,
    function() return ScriptedOf(AnyScriptClass(Byte())) end,
    function() ReenterElsewhere(Pick(Byte())) end,
    function() return Walk(ScriptClassObject(Byte()) or KeptInstance(Z.Object, Byte())) end,
    ClassChain,
    Nest,
}

local function Attack()
    local step = Byte() % #AttackSteps + 1
    if TRACE then Trace(depth, "attack", step) end
    return AttackSteps[step]()
end

-- What a callback does to the object it runs for (and its arguments) before
-- its operations.
local function IsActor(value) return IsA(value, Z.Actor) end

CallbackTricks = {
    function(object) end,
    function(object) end,
    function(object) end,
    -- Casts of the arguments, kept past the call.
    function(object, ...)
        for i = 1, select("#", ...) do
            local value = select(i, ...)
            if type(value) == "userdata" then
                Keep(tolua.cast(value, tolua.type(value)))
                Keep(tolua.cast(value, tolua.type(Classes[Byte() % #Classes + 1])))
            end
        end
    end,
    -- The running actor moved to a new parent, and the old and new parents
    -- deleted.
    function(object)
        if not IsActor(object) then return end
        local old = object.parent
        local new = Byte() % 2 == 0 and Z.Actor:new() or AnyActor(Byte())
        new.compound = true
        if old then old.actors:Extract(object) end
        new.actors:Add(object)
        if old and Byte() % 4 ~= 0 then old:delete() end
        new:delete()
    end,
    -- The running actor's siblings and itself adopted away, then the parent
    -- deleted.
    function(object)
        if not IsActor(object) or not object.parent then return end
        local old = object.parent
        local new = Z.Actor:new()
        new.compound = true
        new:AdoptChildren(old)
        old:delete()
    end,
    function(object) object:delete() end,
    function(object) if IsActor(object) then object.parent:delete() end end,
    function(object) Resume(Coroutines[Byte() % 4 + 1]) end,
    function(object) coroutine.yield(object) end,
}

-- What a script class's callback does besides.
local ScriptClassTricks = {
    -- What the call is handed, stored where the script owns it.
    function(object, ...)
        for i = 1, select("#", ...) do pcall(Store, object, (select(i, ...)), Byte()) end
        if Byte() % 4 == 0 then return Store(object, object, Byte()) end
    end,
    function(object, ...) Drop(Byte(), (...)) end,
    -- The object the call runs for, or the one it is handed (a property's
    -- owner, a collection's owner), moved off its class, the class deleted.
    function(object, ...) Uproot(Byte() % 2 == 0 and object or (...)) end,
    function(object) ReenterElsewhere(object) end,
    function(object, ...) return CallBase(object, ...) end,
}
AttackTricks = {}
for _, tricks in ipairs({ CallbackTricks, ScriptClassTricks }) do
    for _, trick in ipairs(tricks) do AttackTricks[#AttackTricks + 1] = trick end
end

local ClassicOperations = { CallEntry, CallEntry, CallEntry, CallEntry, CallEntry, CallEntry, Create, Create,
    Tree, Tree, Frame, Frame, Physics, Delete, Collect, SetInstance, Library }
local ExtendedOperations = { CallEntry, CallEntry, CallEntry, CallEntry, CallEntry, CallEntry, Create, Create,
    Tree, Tree, Frame, Frame, Physics, Delete, Collect, SetInstance, Library, Move, Move, Records, Records, Engine,
    Engine, Coroutine, Slots, Deep, Forge }
local AttackOperations = { Attack, Attack, Attack }
for i = #ExtendedOperations, 1, -1 do table.insert(AttackOperations, 1, ExtendedOperations[i]) end

-- The profiler: a profile started on one thread may be stopped or dumped on
-- another, and coroutines made meanwhile inherit its hook.
local function Profile()
    local step = Byte() % 3
    if step == 0 then profiler.start() elseif step == 1 then profiler.stop() else profiler.dump() end
end
local ProfileOperations = { Profile, Profile }
for i = #AttackOperations, 1, -1 do table.insert(ProfileOperations, 1, AttackOperations[i]) end
OperationNames = { [CallEntry] = "call", [Create] = "create", [Tree] = "tree", [Frame] = "frame", [Physics] = "physics",
    [Delete] = "delete", [Collect] = "collect", [SetInstance] = "instance", [Library] = "library", [Move] = "move",
    [Records] = "records", [Engine] = "engine", [Coroutine] = "coroutine", [Slots] = "slots", [Deep] = "deep",
    [Forge] = "forge", [Attack] = "attack", [Profile] = "profile" }

---------------------------------------------------------------------------
-- What every input starts from.

local ExtendedPrelude, ApplicationPrelude, ExtendedRecords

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
    if Extended then ExtendedPrelude(children) end
end

-- What the extended program adds to every input's start.
function ExtendedPrelude(children)
    -- Owners of every kind: collections that own and that do not, animator
    -- lists, the application's scenes and its listener.
    Keep(Z.ObjectCollection:new(true)); Keep(Z.ObjectCollection:new(false))
    Keep(children[2].markers); Keep(children[2].markers:Get(0))
    Keep(children[3].animators); Keep(children[3].animators:Create("Trigger"))
    Keep(Stage.animators)
    App = Z.Application:GetInstance()
    -- After an input that ended in a fatal error, a slot may be empty or
    -- hold what that input deleted.
    if App then pcall(ApplicationPrelude) end
    ExtendedRecords()
end

function ApplicationPrelude()
    local root, skin = App.rootScene, App.skin
    local actor = Scripted(Z.Lua__Actor)
    if root then root.actors:Add(actor); Keep(root); Keep(root.actors) end
    if skin then Keep(skin); Keep(skin.actors) end
    Keep(actor)
    local listener = Scripted(Z.Lua__ApplicationListener)
    App:SetListener(listener)
    Keep(listener)
end

-- A script class over the actor, with a property and a collection, and an
-- object of it.
function ExtendedRecords()
    local registry = Z.ClassRegistry:GetInstance()
    local class = Scripted(Z.Lua__ClassInfo, "Fuzz::Class0", registry:FindClass("Zobrel::Actor"))
    local property = Scripted(Z.Lua__IntPropertyInfo, "p", class, 0)
    class:RegisterProperty(property)
    local collection = Scripted(Z.Lua__ObjectCollectionInfo, "items")
    class:RegisterCollection(collection)
    Keep(class); Keep(property); Keep(collection)
    -- Every name a record step makes is taken over here, so that no class
    -- of an earlier input answers to it.
    Keep(Scripted(Z.Lua__ClassInfo, "Fuzz::Class1", class))
    Keep(Scripted(Z.Lua__ClassInfo, "Fuzz::Class2", nil))
    Keep(registry:FindClass("Zobrel::Text"))
    local made = Z.Actor:new()
    -- A script class an earlier input made and never deleted may answer for
    -- "Zobrel::Actor", and then Class0 is no class of the actor's.
    pcall(made.OverrideClassInfo, made, class)
    Stage.actors:Add(made)
    Keep(made)
    -- An object of the class whose operations run the script as well.
    if Attacking then
        local ok, scripted = pcall(ScriptedOf, class)
        if ok and scripted then Stage.actors:Add(scripted); Keep(scripted) end
    end
    Keep({ [".c_instance"] = V(1, 2) })
end

-- Runs one input.
function Run(bytes)
    input, at, budget, depth = bytes, 0, 0, 0
    local profiling = input:byte(1) == ProfileMark
    Attacking = profiling or input:byte(1) == AttackMark
    Extended = Attacking or input:byte(1) == ExtendedMark
    if Extended then at = 1 end
    deniedNames.SaveApplicationData = not Extended
    Operations = profiling and ProfileOperations or Attacking and AttackOperations or Extended and ExtendedOperations
        or ClassicOperations
    ListSurface()
    Prelude()
    budget = MaxOperations
    if TRACE then Trace("surface", #Surface, "classes", #Classes) end
    RunOperations(MaxOperations)
    if TRACE then Trace("end", at, #input, budget, FatalRaised()) end
end

-- Frees what the script made that the engine does not free by itself.
function Teardown()
    if Extended and App then pcall(AppFrame) end
    if Attacking then pcall(Drop, 2) end
    -- A profile still running ends with its input.
    pcall(profiler.dump)
    Kept = {}
    for _, name in ipairs({ "Stage", "World" }) do
        local value = rawget(_G, name)
        if value then pcall(value.delete, value) end
    end
    collectgarbage("collect")
end
