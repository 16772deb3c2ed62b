-- Loaded by tolua++ (-L) before it reads a package. Stock tolua++ generates
-- what a plain C++ binding needs; the engine's scripts rely on a few rules
-- of their own, which these hooks put into every generated wrapper:
--
-- * engine objects cross as script references that carry the object's id
--   (LuaPushObject / LuaToObject), so a destroyed object is caught on use;
-- * value-typed fields read as Lua-owned copies: stock code pushes a
--   reference into the owner, so `local p = g.position; p.x = 10` would
--   move the graphic;
-- * integer and unsigned parameters go through one conversion: the stock
--   `(unsigned int)` cast of a negative double is undefined behaviour;
-- * a script-value parameter (lua_Object) the script leaves out is nil, not
--   the stock index 0, which names the slot above the arguments;
-- * an engine object that is self of a method or field is held busy until
--   the wrapper returns (ScriptCallHold), as the engine's walks hold theirs;
-- * a missing or wrong-class self, value or object argument is a script
--   error naming the member, not a null or mistyped pointer handed to the
--   engine; an object parameter the engine copes without is declared
--   "tolua_nil T* name" (a field: "tolua_property__accessor tolua_nil T*
--   name;"), and Box2D's block keeps nil for all of its own; a table
--   standing for a value (".c_instance") is checked as that value;
-- * `delete` and the collectors leave alone an object that is no longer
--   alive under the id the script holds (destroyed by its parent, the kill
--   list or an earlier `delete`), and `delete` gives up Lua's ownership
--   first, so the collector never destroys it a second time; a collector
--   a script calls by hand frees only what Lua owns as its class;
-- * the type registrations are made once for the whole package
--   (RegisterBoundTypes), never by the block openers.
--
-- Fields whose setter runs an engine operation are declared in packages as
--   tolua_property__accessor T name;  -- self->GetName() / self->SetName(v)
--   tolua_property__setter T name;    -- reads self->name / self->SetName(v)
--   tolua_property__outside T name;   -- GetName(self) / SetName(self, v),
--                                     -- functions of the binding's own
--   tolua_property__refusing T name;  -- GetName(self) / SetName(L, self, v),
--                                     -- a setter that may raise a script error
--
-- Objects are made by ScriptConstruction<T>::New (Bindings/ToluaHelpers.h),
-- where a class whose script constructors differ from its C++ ones says how.

-- Engine objects: classes with Object among their script bases. A block
-- sees only its own classes, so the bases that other blocks declare are
-- named here.
local engineObjectBases = {
    ["Zobrel::Object"] = true, ["Zobrel::AnimableObject"] = true, ["Zobrel::Actor"] = true,
    ["Zobrel::Graphic"] = true, ["Zobrel::Control"] = true, ["Zobrel::SkinnedControl"] = true,
    ["Zobrel::Scene"] = true, ["Zobrel::PointObject"] = true, ["Zobrel::Image"] = true,
}

local function IsEngineObjectClass(t)
    t = string.gsub(t, "^const%s+", "")
    while t and t ~= "" do
        if engineObjectBases[t] then
            return true
        end
        local class = _global_classes[t]
        if not class then
            return false
        end
        t = class.btype
    end
    return false
end

-- Animators are engine objects without a script base: plain values to
-- scripts, but their references carry the id all the same.
_push_functions["Zobrel::Animator"] = "LuaPushObject"
_to_functions["Zobrel::Animator"] = "LuaToObject"
-- Values living inside an engine object (Bindings/MemberValues.h).
for _, memberValue in ipairs({ "Zobrel::AnimatorCollection", "Zobrel::ActorCollection", "Zobrel::MarkerCollection" }) do
    _push_functions[memberValue] = "LuaPushMemberValue"
    _to_functions[memberValue] = "LuaToMemberValue"
end
-- A model view's nodes, which the view frees while it lives on.
_push_functions["Zobrel::PODNode"] = "Zobrel::LuaPushModelNode"
_to_functions["Zobrel::PODNode"] = "LuaToMemberValue"

-- Box2D shapes and joints go out under their concrete class; they, bodies
-- and fixtures with the generation that tells them from the objects Box2D
-- puts in their memory after them.
for _, name in ipairs({ "b2Joint", "b2Shape", "b2Body", "b2Fixture" }) do
    _push_functions[name] = "Zobrel::PushScriptBox2D"
end

-- Box2D's worlds, bodies, fixtures, joints, shapes, contacts and edges,
-- checked on every use: a script may hold them past their end
-- (Bindings/Box2D/Box2DSurface.h).
local function IsLiveCheckedBox2DClass(name)
    return name == "b2World" or name == "b2Body" or name == "b2Fixture" or name == "b2Contact"
        or name == "b2ContactEdge" or name == "b2JointEdge" or (string.find(name, "^b2%w*Joint$") ~= nil)
        or (string.find(name, "^b2%w*Shape$") ~= nil)
end

function get_push_function(t)
    local plain = string.gsub(t, "^const%s+", "")
    return _push_functions[plain] or (IsEngineObjectClass(plain) and "LuaPushObject") or "tolua_pushusertype"
end

function get_to_function(t)
    local plain = string.gsub(t, "^const%s+", "")
    return _to_functions[plain] or (IsEngineObjectClass(plain) and "LuaToObject") or "tolua_tousertype"
end

local FieldRead = "\1field"
local OutsideMark = "OutsideField__"
local RefusingMark = "RefusingField__"

local function Capitalised(name)
    return string.upper(string.sub(name, 1, 1)) .. string.sub(name, 2)
end

function get_property_methods_hook(kind, name)
    if kind == "accessor" then
        return "Get" .. Capitalised(name), "Set" .. Capitalised(name)
    elseif kind == "setter" then
        return FieldRead, "Set" .. Capitalised(name)
    elseif kind == "outside" then
        return OutsideMark .. "Get" .. Capitalised(name), OutsideMark .. "Set" .. Capitalised(name)
    elseif kind == "refusing" then
        return OutsideMark .. "Get" .. Capitalised(name), RefusingMark .. "Set" .. Capitalised(name)
    end
end

local stockGetValue = classVariable.getvalue
function classVariable:getvalue(class, static, prop_get)
    if prop_get == FieldRead then
        prop_get = nil
    end
    return stockGetValue(self, class, static, prop_get)
end

local integerCasts = {
    ["int"] = true, ["unsigned int"] = true, ["unsigned"] = true, ["short"] = true,
    ["unsigned short"] = true, ["long"] = true, ["unsigned long"] = true, ["char"] = true,
    ["unsigned char"] = true, ["signed char"] = true, ["size_t"] = true,
    ["std::size_t"] = true, ["std::string::size_type"] = true,
}

-- Field setters spell the cast with a leading space, "(( unsigned int)".
local function IsIntegerCast(ctype)
    ctype = string.gsub(ctype, "^%s*const%s+", "")
    ctype = string.gsub(ctype, "^%s+", "")
    return integerCasts[ctype]
end

-- The registered name that accepts the type, its read-only twin and every
-- class derived from it.
local function TypeName(ctype)
    ctype = string.gsub(ctype, "^%s+", "")
    ctype = string.gsub(ctype, "%s+$", "")
    if string.find(ctype, "^const ") then
        return ctype
    end
    return "const " .. ctype
end

-- The member whose wrapper is being written, for the argument errors, and
-- the stack indices of its parameters declared "tolua_nil".
local currentMember = "?"
local nilArguments = {}

local function StartMember(name)
    currentMember = name
    nilArguments = {}
end

local stockFunctionCode = classFunction.supcode
-- (The generator's loader refuses "..." in a method here.)
function classFunction:supcode(a, b, c)
    StartMember(self.lname)
    return stockFunctionCode(self, a, b, c)
end
if rawget(classOperator, "supcode") == stockFunctionCode then
    classOperator.supcode = classFunction.supcode
end

local stockVariableCode = classVariable.supcode
function classVariable:supcode(a, b, c)
    StartMember(self.lname)
    nilArguments[2] = self.acceptsNil
    return stockVariableCode(self, a, b, c)
end

-- "tolua_nil T* name" reaches the parser as "T* name__nil".
local NilMark = "__nil"
local stockDeclarationMaker = _Declaration
function _Declaration(t)
    if t.name then
        local name, marks = string.gsub(t.name, NilMark, "", 1)
        if marks > 0 then
            t.name = name
            t.acceptsNil = true
        end
    end
    return stockDeclarationMaker(t)
end

local function AcceptsNil(index)
    return nilArguments[tonumber(index)] or flags.n == "Box2D"
end

-- A read helper of the wrappers: Name(tolua_S,[index,]"const T","member").
local function HelperCall(helper, index, ctype)
    local position = index and (index .. ",") or ""
    return "Zobrel::" .. helper .. "(tolua_S," .. position .. "\"" .. TypeName(ctype) .. "\",\"" .. currentMember .. "\")"
end

-- An object argument: nil only where the parameter is declared to take it.
local function ObjectRead(helper, requiredHelper)
    return function(ctype, index)
        return "((" .. ctype .. "*) " .. HelperCall(AcceptsNil(index) and helper or requiredHelper, index, ctype) .. ")"
    end
end

local inCollector = false
-- `delete` of nil (or of nothing) does nothing, as deleting a null pointer.
local inDelete = false
local inDeleteWrapper = false

-- Copies and the objects "new_local" makes for Lua: ToluaPushCopy and
-- ToluaPushOwned keep small values inside their own userdata and take Lua's
-- ownership themselves, so the stock registration that follows goes.
local copyPending = false
local inLocalConstructor = false
local inConstructor = false
local ownershipTaken = false

local function RewriteOwnedPushes(line)
    if string.find(line, "static int tolua_", 1, true) then
        inLocalConstructor = string.find(line, "_local%s*%(lua_State") ~= nil
        inConstructor = string.find(line, "_new%d+%s*%(lua_State") ~= nil
    end
    local count
    line, count = string.gsub(line, "void%* tolua_obj = Zobrel::ScriptConstruction<[%w_:]+>::New%(tolua_ret%);", "")
    if count > 0 then
        copyPending = true
    end
    if copyPending then
        line, count = string.gsub(line, "tolua_pushusertype%(tolua_S,tolua_obj,(\"[^\"]+\")%);",
            "Zobrel::ToluaPushCopy(tolua_S,tolua_ret,%1);")
        copyPending = count == 0
    elseif inLocalConstructor then
        line, count = string.gsub(line, "tolua_pushusertype%(tolua_S,%(void%*%)tolua_ret,(\"[^\"]+\")%);",
            "Zobrel::ToluaPushOwned(tolua_S,tolua_ret,%1);")
    elseif inConstructor then
        -- Not Lua's: noted, so that the script may destroy it as what it is.
        line = string.gsub(line, "tolua_pushusertype%(tolua_S,%(void%*%)tolua_ret,(\"[^\"]+\")%);",
            "Zobrel::ToluaPushMade(tolua_S,tolua_ret,%1);")
    end
    if count > 0 then
        ownershipTaken = true
    elseif ownershipTaken and string.find(line, "tolua_register_gc(tolua_S,lua_gettop(tolua_S));", 1, true) then
        ownershipTaken = false
        line = string.gsub(line, "tolua_register_gc%(tolua_S,lua_gettop%(tolua_S%)%);", "")
    elseif inLocalConstructor then
        -- An engine object Lua owns says so in its owner record.
        line = string.gsub(line, "tolua_register_gc%(tolua_S,lua_gettop%(tolua_S%)%);",
            "Zobrel::ToluaRegisterOwned(tolua_S,lua_gettop(tolua_S));")
    end
    -- A method returning its own object (SetTransform) returns that script
    -- value, also when it is a value userdata.
    line = string.gsub(line, "tolua_pushusertype%(tolua_S,%(void%*%)&tolua_ret,", "Zobrel::ToluaPushReference(tolua_S,(void*)&tolua_ret,")
    return line
end

-- Classes whose script values are only ever made by other blocks (returned
-- by value there) still need their collector: a package names them in a
-- line of their own, "tolua_collected Zobrel::RenderContext;".
local CollectedClasses = {}

-- More values living inside an engine object: "tolua_member_value T;".
-- Object parameters and fields that take nil: "tolua_nil T* name".
function preprocess_hook(package)
    package.code = string.gsub(package.code, "tolua_nil%s+([%w_: ]-%*%s*)([%w_]+)", "%1%2" .. NilMark)
    package.code = string.gsub(package.code, "tolua_collected%s+([%w_:]+)%s*;", function(name)
        CollectedClasses[name] = true
        return ""
    end)
    package.code = string.gsub(package.code, "tolua_member_value%s+([%w_:]+)%s*;", function(name)
        _push_functions[name] = "LuaPushMemberValue"
        _to_functions[name] = "LuaToMemberValue"
        return ""
    end)
end
local stockRequireCollection = classClass.requirecollection
function classClass:requirecollection(t)
    local required = stockRequireCollection(self, t)
    if CollectedClasses[self.type] then
        t[self.type] = "tolua_collect_" .. clean_template(self.type)
        required = true
    end
    return required
end

-- Classes of other blocks: a package declares them without members so that
-- the names it uses are the full ones ("Zobrel::Vector2") and engine objects
-- are known as such, and says they are registered elsewhere:
--     tolua_elsewhere class Vector2;
--     tolua_elsewhere class AnimableObject : public Object {};
-- This block then registers nothing of theirs (no class entry, no
-- collector).
local elsewhere = {}

local stockPreprocess = preprocess_hook
function preprocess_hook(package)
    package.code = string.gsub(package.code, "tolua_elsewhere%s+class%s+([%w_]+)", function(name)
        elsewhere[name] = true
        return "class " .. name
    end)
    stockPreprocess(package)
end

local function IsElsewhere(class)
    return elsewhere[class.original_name] and #class == 0
end

local stockRegister = classClass.register
function classClass:register(pre)
    if not IsElsewhere(self) then
        stockRegister(self, pre)
    end
end

local stockCollectionCheck = classClass.requirecollection
function classClass:requirecollection(t)
    if IsElsewhere(self) then
        return false
    end
    return stockCollectionCheck(self, t)
end

-- A class-type parameter passed by reference is used through its pointer,
-- so it must be there: mark it for the value check below.
local stockBuildDeclaration = classDeclaration.builddeclaration
function classDeclaration:builddeclaration(narg, cplusplus)
    local line = stockBuildDeclaration(self, narg, cplusplus)
    if self.ptr == "&" and not isbasic(self.type) then
        line = string.gsub(line, "%(%(([%w_: ]-)%*%)%s*tolua_tousertype%(tolua_S,(%d+),0%)%)", function(ctype, index)
            return "((" .. ctype .. "*) " .. HelperCall("ToluaToValue", index, ctype) .. ")"
        end)
    end
    if self.acceptsNil then
        nilArguments[narg] = true
    end
    return line
end

-- A block sees only its own classes: a class of another block named
-- without its namespace would be bound under a name nothing registers.
local function CheckTypeName(name)
    local plain = string.gsub(name, "^const%s+", "")
    if string.find(plain, "::", 1, true) or string.find(plain, "^b2") or string.find(plain, "^Lua__b2")
        or plain == "wchar_t" then
        return
    end
    -- tolua++ reports its own errors and still exits with success.
    io.stderr:write("tolua++ hooks: unqualified type name \"" .. name .. "\": write Zobrel::" .. plain .. "\n")
    if flags.o then
        os.remove(flags.o)
    end
    os.exit(1)
end

local function CheckTypeNames(line)
    for name in string.gmatch(line, "tolua_push%a*%(tolua_S,[^;]-,\"([^\"]+)\"%)") do
        CheckTypeName(name)
    end
    for name in string.gmatch(line, "tolua_is%a+%(tolua_S,%d+,\"([^\"]+)\"") do
        CheckTypeName(name)
    end
    for name in string.gmatch(line, "Zobrel::Tolua%a+%(tolua_S,[%d,]*\"([^\"]+)\"") do
        CheckTypeName(name)
    end
end

-- One wrapper line, rewritten to the engine's rules.
local function Rewrite(line)
    -- Integer conversions: "((int)  tolua_tonumber(" and the enumeration
    -- form "((Zobrel::Kind) (int)  tolua_tonumber(".
    line = string.gsub(line, "%(%(([%w_: ]-)%)%s*tolua_tonumber%(", function(ctype)
        if IsIntegerCast(ctype) then
            return "((" .. ctype .. ") Zobrel::ToluaToInteger("
        end
    end)
    line = string.gsub(line, "%(int%)%s*tolua_tonumber%(", "(int) Zobrel::ToluaToInteger(")
    -- A script-value parameter left out reads nil.
    line = string.gsub(line, "tolua_tovalue%(tolua_S,(%d+),0%)", "Zobrel::ToluaToScriptValue(tolua_S,%1)")

    -- Engine objects pushed and read through the reference helpers.
    line = string.gsub(line, "LuaPushObject%(tolua_S,%(void%s?%*%)", "LuaPushObject(tolua_S,(Zobrel::Object*)")
    line = string.gsub(line, "LuaPushMemberValue%(tolua_S,%(void%s?%*%)(.-),\"([^\"]+)\"%)", function(value, type)
        return "Zobrel::LuaPushMemberValue(tolua_S,(" .. type .. "*)" .. value .. ",\"" .. type .. "\")"
    end)
    if string.find(line, "static int tolua_collect_", 1, true) then
        inCollector = true
    end
    if string.find(line, "static int tolua_[%w_]+_delete00%(lua_State") then
        inDelete = true
    end
    -- A collector frees only what Lua owns as a value of its class.
    if inCollector then
        line = string.gsub(line, "%(([%w_: ]-)%*%)%s*tolua_tousertype%(tolua_S,1,0%)", function(ctype)
            return "(" .. ctype .. "*) Zobrel::ToluaToCollected(tolua_S,\"" .. TypeName(ctype) .. "\")"
        end)
    end
    if string.find(line, "self = ", 1, true) and not inCollector then
        for reader, helper in pairs({ LuaToObject = "ToluaToSelfObject", LuaToMemberValue = "ToluaToSelfMember",
                                        tolua_tousertype = "ToluaToSelf" }) do
            line = string.gsub(line, "%(([%w_: ]-)%*%)%s*" .. reader .. "%(tolua_S,1,0%)", function(ctype)
                return "(" .. ctype .. "*) " .. HelperCall(helper, nil, ctype)
            end)
        end
        if not inDeleteWrapper and string.find(line, "Zobrel::ToluaToSelfObject(", 1, true) then
            line = line .. " Zobrel::ScriptCallHold selfHold(self);"
        end
    end
    -- Values (dereferenced): present and of the value's family.
    line = string.gsub(line, "%*%(%(([%w_: ]-)%*%)%s*tolua_tousertype%(tolua_S,(%d+),0%)%)", function(ctype, index)
        return "*((" .. ctype .. "*) " .. HelperCall("ToluaToValue", index, ctype) .. ")"
    end)
    -- Other objects: of the declared class, and present unless declared
    -- to take nil.
    line = string.gsub(line, "%(%(([%w_: ]-)%*%)%s*LuaToObject%(tolua_S,(%d+),0%)%)",
        ObjectRead("ToluaToObject", "ToluaToRequiredObject"))
    line = string.gsub(line, "%(%(([%w_: ]-)%*%)%s*LuaToMemberValue%(tolua_S,(%d+),0%)%)",
        ObjectRead("ToluaToMember", "ToluaToRequiredMember"))
    line = string.gsub(line, "%(%(([%w_: ]-)%*%)%s*tolua_tousertype%(tolua_S,(%d+),0%)%)",
        ObjectRead("ToluaToPointer", "ToluaToRequiredPointer"))

    -- A value-typed field read as a Lua-owned copy.
    line = string.gsub(line, "tolua_pushusertype%(tolua_S,%(void%*%)&(self%->[^,]+),(\"[^\"]+\")%);",
        "Zobrel::ToluaPushCopy(tolua_S,%1,%2);")
    line = string.gsub(line, "tolua_pushusertype%(tolua_S,%(void%*%)&([%w_:]+::[%w_]+),(\"[^\"]+\")%);",
        "Zobrel::ToluaPushCopy(tolua_S,%1,%2);")

    -- Class constants may be scoped enumerators (the movie and audio
    -- actions), which become numbers only when told.
    line = string.gsub(line, "tolua_constant%(tolua_S,(\"[^\"]+\"),(.-)%);", "tolua_constant(tolua_S,%1,(lua_Number)%2);")

    -- Outside accessors take self as their first argument; a setter whose
    -- refusal is a script error takes the state after it.
    line = string.gsub(line, "self%->" .. OutsideMark .. "(SetOwnsObjects)%(", "%1(self,tolua_S,")
    line = string.gsub(line, "self%->" .. OutsideMark .. "([%w_]+)%(%)", "%1(self)")
    line = string.gsub(line, "self%->" .. OutsideMark .. "([%w_]+)%(", "%1(self,")
    line = string.gsub(line, "self%->" .. RefusingMark .. "([%w_]+)%(", "%1(tolua_S,self,")

    -- Construction.
    line = string.gsub(line, "Mtolua_new%(%(([%w_:]+)%)%(", "Zobrel::ScriptConstruction<%1>::New(")
    line = string.gsub(line, "Zobrel::ScriptConstruction<([%w_:]+)>::New%((.-)%)%);", "Zobrel::ScriptConstruction<%1>::New(%2);")
    line = RewriteOwnedPushes(line)

    -- Destruction by `delete` and by the collectors.
    -- (Box2D's worlds and listeners have rules of their own, Bindings/Box2D.)
    if string.find(line, "static int tolua_", 1, true) then
        inDeleteWrapper = string.find(line, "static int tolua_[%w_]+_delete00%(lua_State") ~= nil
    end
    line = string.gsub(line, "Mtolua_delete%(self%);",
        inDeleteWrapper and "Zobrel::ToluaScriptDelete(tolua_S,self);" or "Zobrel::ToluaDelete(tolua_S,self);")
    if inCollector and string.find(line, "return 0;", 1, true) then
        inCollector = false
    end
    if inDelete and string.find(line, " self = ", 1, true) then
        line = " if (lua_isnoneornil(tolua_S,1)) return 0;\n" .. line
        inDelete = false
    end

    -- Types are registered once by the package, not per block.
    line = string.gsub(line, "tolua_open%(tolua_S%);", "")
    line = string.gsub(line, "tolua_reg_types%(tolua_S%);", "")
    line = string.gsub(line, "Zobrel::ToluaTo(%a+)%(tolua_S,([%d,]*)\"const (b2%w+)\",(\"[^\"]*\")%)", function(kind, index, name, member)
        if (kind == "Self" or kind == "Pointer") and IsLiveCheckedBox2DClass(name) then
            return "Zobrel::ToluaToLiveBox2D(tolua_S," .. (kind == "Self" and "1," or index) .. "\"const " .. name .. "\","
                .. member .. ")"
        end
    end)
    CheckTypeNames(line)
    return line
end

-- tolua++ writes a line in pieces over several calls; collect them the way
-- its own output joins them (a space between a piece ending in a name and
-- one starting with a name) and rewrite each whole line.
local pending = ""
local continuation = nil

function output(...)
    local count = select("#", ...)
    local pieces = { ... }
    for i = 1, count do
        local piece = pieces[i]
        if continuation and not string.find(continuation, '[%(,"]') and string.find(piece, "^[%a_~]") then
            pending = pending .. " "
        end
        pending = pending .. piece
        if piece ~= "" then
            continuation = string.sub(piece, -1, -1)
        end
    end
    if count > 0 and string.find(pieces[count], "[%/%)%;%{%}]$") then
        continuation = nil
        write(Rewrite(pending) .. "\n")
        pending = ""
    end
end

local stockPostOutput = post_output_hook
function post_output_hook(package)
    write(Rewrite(pending))
    pending = ""
    stockPostOutput(package)
end

-- Every block's wrappers see the helpers.
local stockPreamble = classPackage.preamble
function classPackage:preamble()
    output('#include "Bindings/ToluaHelpers.h"\n')
    stockPreamble(self)
end
