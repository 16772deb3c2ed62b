/*
 * Checks that script-bound property and collection records forward GetValue, SetValue and
 * GetCollection to the Lua table given by tolua__set_instance, convert script results to the
 * property's type, and let a class defined in Lua round-trip through a text archive. The fixture
 * adds to CallbackTest: Global fetches an Object from a Lua global, WriteText writes that object
 * to archive text, and ReadText reads the text back into the global `copy`. Tests that run
 * ScriptedClass first get `cls`, `registry`, `made` and `calls`, and TearDown deletes what they
 * hold.
 */
#include "tests/Bindings/CallbackFixture.h"

#include "tests/Bindings/BindingTestClasses.h"

#include "Bindings/Lua__PropertyInfo.h"
#include "Common/App/ScriptObjects.h"
#include "Common/Objects/ITextArchive.h"
#include "Common/Objects/OTextArchive.h"
#include "Common/Storage/MemoryStream.h"

#include <csignal>
#include <memory>

namespace BindingsTest {
namespace {

using namespace Zobrel;

// A script class "Test::Scripted" whose objects keep their values in their
// own peer tables: four properties, a read-only and an obsolete one, and a
// collection. `made` keeps every object's script value (and so its peer).
const char* const ScriptedClass = R"(
    made = {}
    registry = Z.ClassRegistry:GetInstance()
    cls = Z.Lua__ClassInfo:new('Test::Scripted', registry:FindClass('Zobrel::Object'))
    cls:tolua__set_instance({ CreateInstance = function()
        local o = Z.Object:new(); o:OverrideClassInfo(cls)
        o.values = { count = 0, visible = true, speed = 0, title = '', serial = 0, old = 0 }
        o.items = Z.ObjectCollection()
        made[#made + 1] = o
        return o
    end })
    calls = {}
    local function field(name)
        return { GetValue = function(self, o) return o.values[name] end,
                 SetValue = function(self, o, v) calls[#calls + 1] = name; o.values[name] = v end }
    end
    local function property(class, name, flags)
        local p = class:new(name, cls, flags); p:tolua__set_instance(field(name)); cls:RegisterProperty(p)
    end
    property(Z.Lua__IntPropertyInfo, 'count', 0)
    property(Z.Lua__BoolPropertyInfo, 'visible', 0)
    property(Z.Lua__FloatPropertyInfo, 'speed', 0)
    property(Z.Lua__StringPropertyInfo, 'title', 0)
    property(Z.Lua__IntPropertyInfo, 'serial', Z.PROPERTY_READONLY)
    property(Z.Lua__IntPropertyInfo, 'old', Z.PROPERTY_OBSOLETE)
    items = Z.Lua__ObjectCollectionInfo:new('items')
    items:tolua__set_instance({ GetCollection = function(self, o) return o.items end })
    cls:RegisterCollection(items)
)";

class ScriptPropertiesTest : public CallbackTest {
protected:
    void SetUp() override
    {
        CallbackTest::SetUp();
        RegisterDialClasses();
    }
    // The cleanup runs in every test: `made or {}` and `if cls` turn it into a no-op when
    // ScriptedClass never ran, and pcall keeps one failed delete from stopping the rest.
    void TearDown() override
    {
        // An object whose read failed was deleted by the reader already.
        Run("for _, o in ipairs(made or {}) do pcall(o.delete, o) end; made = nil; if cls then cls:delete() end");
        CallbackTest::TearDown();
    }

    // Pushes the global, converts it with LuaToObject and pops it, so the stack is as it was;
    // WriteText uses the result directly, so the named global must hold an object.
    Object* Global(const char* name)
    {
        lua_getglobal(L, name);
        Object* object = LuaToObject(L, -1, nullptr);
        lua_pop(L, 1);
        return object;
    }

    // Serializes the object through an OTextArchive into a memory stream and returns the stream's
    // contents; the tests search this text for class and field names or edit it before reading it
    // back.
    std::string WriteText(const char* global)
    {
        MemoryStream stream;
        OTextArchive archive(stream, 0);
        Global(global)->Write(archive);
        return stream.GetContentsAsString();
    }

    // Reads an object and makes it the global "copy".
    void ReadText(const std::string& text)
    {
        // The stream is built over the string's bytes, with the size narrowed to int.
        MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
        ITextArchive archive(stream, "test");
        Object* copy = ReadObjectFromArchive(archive);
        LuaPushObject(L, copy, "Zobrel::Object");
        lua_setglobal(L, "copy");
        // Keeping the copy in `made` has TearDown delete it along with the other objects.
        Check("made[#made + 1] = copy");
    }
};

TEST_F(ScriptPropertiesTest, ScriptResultsAreReadAsTheirPropertyType)
{
    const struct {
        const char* record;
        const char* result;
        const char* expected;
    } cases[] = {
        { "Int", "2.9", "2" },
        { "Int", "-2.9", "-2" },
        { "Int", "'7'", "7" },
        { "Int", "nil", "0" },
        { "Int", "'seven'", "0" },
        { "String", "12", "12" },
        { "String", "{}", "" },
        { "String", "'a\\0b'", "a" },
        { "Bool", "0", "true" },
        { "Bool", "nil", "false" },
        { "Float", "0.1", "0.10000000149012" },
    };
    Check("o = Z.Object()");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " " + c.result);
        // Each pass replaces the global p, so every case gets a fresh record with a nil class and
        // no flags.
        Check(std::string("p = Z.Lua__") + c.record + "PropertyInfo('p', nil, 0)"
              "; p:tolua__set_instance({ GetValue = function(self, object) return " + c.result + " end })");
        EXPECT_EQ(Eval("p:GetValue(o)"), c.expected);
    }
}

// One setter table is bound to all four records; each entry shows the object arrives as the same
// value as `o` (rawequal is true) and the value after conversion, so -3.7 reaches the Int setter
// as -3 and 0 reaches the Bool setter as true.
TEST_F(ScriptPropertiesTest, SetValueHandsTheScriptTheObjectAndTheValue)
{
    Check("o = Z.Object(); got = {}"
          "; local setter = { SetValue = function(self, object, value) got[#got + 1] = tostring(rawequal(object, o)) .. ' ' .. tostring(value) end }"
          "; for _, kind in ipairs({ 'Int', 'Bool', 'Float', 'String' }) do"
          "    local p = Z['Lua__' .. kind .. 'PropertyInfo'](kind, nil, 0); p:tolua__set_instance(setter); records = records or {}; records[kind] = p end"
          "; records.Int:SetValue(o, -3.7); records.Bool:SetValue(o, 0); records.Float:SetValue(o, 0.5); records.String:SetValue(o, 'x')");
    EXPECT_EQ(Eval("table.concat(got, ',')"), "true -3,true true,true 0.5,true x");
}

TEST_F(ScriptPropertiesTest, TheConstructorsPushBackTheNameAndOnlyCallMakesItLuaOwned)
{
    // Hands what "new" made to Lua and gives back the name pushed back.
    Check("function Owned(record, name) tolua.takeownership(record); return name end");
    // Owned gets both results of `new`, so its returning the name shows that `new` pushes the name
    // after the record; takeownership gives the record to Lua's collector. The call forms are
    // checked only for the type of their first result.
    ExpectValues({
        { "Owned(Z.Lua__IntPropertyInfo:new('n', nil, 3))", "n" },
        { "Owned(Z.Lua__ObjectCollectionInfo:new('c'))", "c" },
        { "tolua.type(Z.Lua__StringPropertyInfo('s', nil, 0))", "Zobrel::Lua__StringPropertyInfo" },
        { "tolua.type(Z.Lua__ObjectCollectionInfo('c'))", "Zobrel::Lua__ObjectCollectionInfo" },
    });
}

TEST_F(ScriptPropertiesTest, AScriptClassMakesTheArchiveRoundTrip)
{
    Check(ScriptedClass);
    // The two plain objects added to the collection come back as elements of the copy's
    // collection.
    Check("o = registry:CreateObject('Test::Scripted')"
          "; o.values = { count = 42, visible = false, speed = 1.5, title = 'hello', serial = 9, old = 8 }"
          "; o.items:Add(Z.Object:new()); o.items:Add(Z.Object:new())");
    const std::string text = WriteText("o");
    SCOPED_TRACE(text);
    EXPECT_NE(text.find("Test::Scripted"), std::string::npos);
    // Read-only and obsolete properties are never written.
    EXPECT_EQ(text.find("serial"), std::string::npos);
    EXPECT_EQ(text.find("old"), std::string::npos);

    ReadText(text);
    // The read builds the copy through CreateInstance and then sets the written fields, so serial
    // keeps CreateInstance's 0.
    ExpectValues({
        { "copy.className", "Test::Scripted" },
        { "rawequal(copy, o)", "false" },
        { "copy.values.count", "42" },
        { "copy.values.visible", "false" },
        { "copy.values.speed", "1.5" },
        { "copy.values.title", "hello" },
        { "copy.values.serial", "0" },
        { "copy.items.count", "2" },
        { "copy.items:Get(0).className", "Zobrel::Object" },
    });

    // A default instance's values are not written at all.
    Check("plain = registry:CreateObject('Test::Scripted')");
    // Besides the default values, the empty collection is also left out of the text.
    const std::string plain = WriteText("plain");
    EXPECT_EQ(plain.find("count"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("items"), std::string::npos) << plain;
}

TEST_F(ScriptPropertiesTest, ReadOnlyAndObsoleteFieldsInAnArchiveStillReachTheScript)
{
    Check(ScriptedClass);
    Check("o = registry:CreateObject('Test::Scripted'); o.values.count = 5");
    std::string text = WriteText("o");
    // The first "count" in the text is taken to be the line that writes that field.
    const size_t count = text.find("count");
    ASSERT_NE(count, std::string::npos) << text;
    // Two more fields, written the way the count is.
    const size_t lineStart = text.rfind('\n', count) + 1;
    const size_t lineEnd = text.find('\n', count) + 1;
    std::string line = text.substr(lineStart, lineEnd - lineStart);
    std::string serial = line, old = line;
    // Only the five letters of the name change, so the new lines keep the count's value, 5, and
    // its format.
    serial.replace(serial.find("count"), 5, "serial");
    old.replace(old.find("count"), 5, "old");
    // Inserted right after the count line, the archive lists count, serial and old in that order.
    text.insert(lineEnd, serial + old);
    ReadText(text);
    // Both fields get 5 even though one is read-only and one obsolete, so the read calls their
    // SetValue.
    ExpectValues({ { "copy.values.serial", "5" }, { "copy.values.old", "5" } });
    // `calls` collects setter names in call order, so the substring shows the three setters ran in
    // the archive's order.
    EXPECT_NE(Eval("table.concat(calls, ',')").find("count,serial,old"), std::string::npos);
}

TEST_F(ScriptPropertiesTest, MissingScriptMethodsAreScriptErrors)
{
    Check("o = Z.Object(); p = Z.Lua__IntPropertyInfo('n', nil, 0); p:tolua__set_instance({})"
          "; s = Z.Lua__StringPropertyInfo('n', nil, 0); s:tolua__set_instance({})");
    EXPECT_EQ(ErrorOf("p:SetValue(o, 1)"), "pure-virtual method Zobrel::IntPropertyInfo::SetValue not implemented.");
    EXPECT_EQ(ErrorOf("s:GetValue(o)"), "pure-virtual method Zobrel::StringPropertyInfo::GetValue not implemented.");

    // A read of the archive reaches the missing method too.
    Check(ScriptedClass);
    Check("o = registry:CreateObject('Test::Scripted'); o.values.count = 1"
          "; cls:FindProperty('count'):tolua__set_instance({ GetValue = function(self, o) return o.values.count end })");
    const std::string text = WriteText("o");
    // ErrorOf takes a callable here, capturing the error raised while ReadText runs; find allows
    // text around the message.
    EXPECT_NE(ErrorOf([&] { ReadText(text); }).find("pure-virtual method Zobrel::IntPropertyInfo::SetValue not implemented."),
        std::string::npos);
}

// Writing the object reaches GetCollection, so each binding is tested by a write: a table without
// the method, one returning nil, and one returning a value that is not a collection.
TEST_F(ScriptPropertiesTest, ACollectionNeedsTheScriptToGiveIt)
{
    Check(ScriptedClass);
    Check("o = registry:CreateObject('Test::Scripted')");
    const struct {
        const char* binding;
        const char* error;
    } cases[] = {
        { "{}", "pure-virtual method Zobrel::ObjectCollectionInfo::GetCollection not implemented." },
        { "{ GetCollection = function() return nil end }", "Zobrel::ObjectCollectionInfo::GetCollection of 'items' gave no collection" },
        { "{ GetCollection = function() return Z.Vector2() end }", "Zobrel::ObjectCollectionInfo::GetCollection of 'items' gave no collection" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binding);
        Check(std::string("items:tolua__set_instance(") + c.binding + ")");
        EXPECT_NE(ErrorOf([&] { WriteText("o"); }).find(c.error), std::string::npos);
    }
    // The base call on a script-made info fails as well, since that info has no collection of its
    // own.
    EXPECT_EQ(ErrorOf("items:ObjectCollectionInfo__GetCollection(o)"),
        "Zobrel::ObjectCollectionInfo::GetCollection: 'items' has no collection of its own");
}

TEST_F(ScriptPropertiesTest, ARegisteredRecordBelongsToItsClassEvenWhenMadeLuaOwned)
{
    // The bound value goes with its record: while the class keeps the
    // record, the value stays referenced (a collected record would have let
    // it go).
    Check("registry = Z.ClassRegistry:GetInstance(); cls = Z.Lua__ClassInfo:new('Test::Owned', nil)"
          "; local binding = { GetValue = function() return 11 end }"
          "; watch = setmetatable({ binding }, { __mode = 'v' })"
          "; local p = Z.Lua__IntPropertyInfo('n', nil, 0); p:tolua__set_instance(binding); cls:RegisterProperty(p)"
          "; local c = Z.Lua__ObjectCollectionInfo('c'); cls:RegisterCollection(c)");
    // Collecting twice lets objects whose finalizers ran in the first cycle be freed in the
    // second.
    CollectGarbage();
    CollectGarbage();
    // FindProperty gives the record as a base PropertyInfo, so it is cast before calling GetValue.
    ExpectValues({ { "watch[1] ~= nil", "true" }, { "tolua.cast(cls:FindProperty('n'), 'Zobrel::IntPropertyInfo'):GetValue(Z.Object())", "11" } });
    // Deleting the class releases its records and, with them, the bound table, which the weak
    // `watch` table then loses.
    Check("cls:delete(); cls = nil");
    CollectGarbage();
    EXPECT_EQ(Eval("watch[1]"), "nil");
    // tolua's argument check rejects nil before RegisterProperty runs.
    EXPECT_EQ(ErrorOf("Z.Lua__ClassInfo('Test::Nil', nil):RegisterProperty(nil)"),
        "bad argument #2 to 'RegisterProperty' (Zobrel::PropertyInfo expected, got nil)");
}

TEST_F(ScriptPropertiesTest, AnUnboundRecordEndsTheProcess)
{
    // A record built in C++ has no script instance bound to it, and with no Lua state both calls
    // end the process with exit code 1; EXPECT_EXIT runs each call in a child process and matches
    // the message.
    Lua__FloatPropertyInfo record("n", nullptr, 0);
    Object object;
    EXPECT_EXIT(record.GetValue(&object), testing::ExitedWithCode(1),
        "pure-virtual method Zobrel::FloatPropertyInfo::GetValue called with no lua_state");
    EXPECT_EXIT(record.SetValue(&object, 1), testing::ExitedWithCode(1),
        "pure-virtual method Zobrel::FloatPropertyInfo::SetValue called with no lua_state");
}

} // namespace
} // namespace BindingsTest
