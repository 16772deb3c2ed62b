// The text archive reader over a class a script defines: every property
// read, comparison and collection operation runs a script method. The
// script values come back as whatever the script keeps (numbers, texts,
// tables), so odd archive values reach the conversions of every property
// kind. A script error ends the input; anything else is a finding.
#include "Bindings/ScriptBindings.h"
#include "Common/App/LuaState.h"
#include "Common/App/ScriptObjects.h"
#include "Common/Objects/ITextArchive.h"
#include "Common/Objects/OTextArchive.h"
#include "Common/Storage/MemoryStream.h"
#include "tests/Bindings/BindingTestClasses.h"
#include "tests/fuzz/Support/FuzzFatal.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Zobrel;

namespace {

// One class, "Fuzz::Scripted", with a property of each kind (one read-only,
// one obsolete) and a collection; values live in each object's peer table.
// The collections do not own their items, so the harness deletes every
// object exactly once: the script class's from `made`, the others from the
// collections.
constexpr const char* Setup = R"lua(
local Z = Zobrel
made = {}
local registry = Z.ClassRegistry:GetInstance()
-- Lua-owned: collected with the state, after the objects.
cls = Z.Lua__ClassInfo('Fuzz::Scripted', registry:FindClass('Zobrel::Object'))
cls:tolua__set_instance({ CreateInstance = function()
    local o = Z.Object:new(); o:OverrideClassInfo(cls)
    o.values = {}; o.items = Z.ObjectCollection(false)
    made[#made + 1] = o
    return o
end })
local function field(name)
    return { GetValue = function(self, o) return o.values[name] end,
             SetValue = function(self, o, v) o.values[name] = v end }
end
for _, p in ipairs({ { 'Int', 'count', 0 }, { 'Bool', 'visible', 0 }, { 'Float', 'speed', 0 },
        { 'String', 'title', 0 }, { 'Int', 'serial', Z.PROPERTY_READONLY }, { 'String', 'old', Z.PROPERTY_OBSOLETE } }) do
    local record = Z['Lua__' .. p[1] .. 'PropertyInfo']:new(p[2], cls, p[3])
    record:tolua__set_instance(field(p[2]))
    cls:RegisterProperty(record)
end
local items = Z.Lua__ObjectCollectionInfo:new('items')
items:tolua__set_instance({ GetCollection = function(self, o) return o.items end })
cls:RegisterCollection(items)
)lua";

struct Input {
    const std::uint8_t* data;
    size_t size;
};

// Under the state's protected call, so that script errors are answers.
int ReadAndWrite(lua_State* L)
{
    const auto* input = static_cast<const Input*>(lua_touserdata(L, 1));
    MemoryStream stream(input->data, static_cast<int>(input->size), 0);
    ITextArchive archive(stream, "fuzz input");
    Object* object = ReadObjectFromArchive(archive);
    // The script keeps it (and deletes it with the others).
    LuaPushObject(L, object, "Zobrel::Object");
    lua_getglobal(L, "made");
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
    MemoryStream text;
    OTextArchive out(text, 0);
    object->Write(out);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = (BindingsTest::RegisterDialClasses(), true); // the object model's classes
    (void)registered;
    lua_State* L = CreateLuaState(false);
    OpenScriptBindings(L);
    if (luaL_dostring(L, Setup) != 0) {
        std::fprintf(stderr, "fuzz setup failed: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    Input input { data, size };
    lua_pushcfunction(L, ReadAndWrite);
    lua_pushlightuserdata(L, &input);
    lua_pcall(L, 1, 0, 0);
    // Objects first, then the class (its records release their scripts).
    luaL_dostring(L, R"lua(
        for _, o in ipairs(made) do
            for i = o.items.count - 1, 0, -1 do
                local item = o.items:Get(i)
                if item and item.className ~= 'Fuzz::Scripted' then item:delete() end
            end
        end
        for _, o in ipairs(made) do o:delete() end
        made = nil
    )lua");
    lua_close(L);
    return 0;
}
