/*
 * Tests how the Lua__ wrapper classes route engine virtual calls to a script value bound to each
 * object, using the CallbackTest fixture's Bind, record/TakeCalls, ErrorOf, Check and Eval
 * helpers. The engine's own behaviour runs instead when the bound value has no method for the
 * call, or when the method it has is a native C function. The prefixed base calls (Actor__Update,
 * Graphic__GetDefaultSize and the like) run the engine's version without the script. Further cases
 * cover the type and lifetime of arguments passed to scripts, and which coroutine a callback runs
 * on. They also check objects deleted during a method look-up, scripted ClassInfo registration,
 * and unbinding when the state closes.
 */
#include "tests/Bindings/CallbackFixture.h"

#include "Bindings/Lua__Actor.h"
#include "Bindings/Lua__ClassInfo.h"
#include "Bindings/Lua__Control.h"
#include "Bindings/Lua__Graphic.h"
#include "Bindings/Lua__Object.h"
#include "Bindings/Lua__Scene.h"
#include "Bindings/Lua__Steam.h"
#include "Bindings/Lua__iPhoneGC.h"
#include "Bindings/ToluaBase.h"
#include "Common/Actors/Button.h"
#include "Common/App/ScriptObjects.h"
#include "Common/Input/InputEvent.h"
#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/ObjectClasses.h"

#include <lua.hpp>
#include <tolua++.h>

#include <csignal>
#include <memory>

using namespace Zobrel;

namespace BindingsTest {
namespace {

    // Only the graphic's own operations have base-call functions.
    template <class T>
    concept HasActorBaseCalls = requires(T object) { object.Actor__Update(0); };
    // The concept holds only for a type with a callable Actor__Update(int), so these asserts stop
    // the file compiling if a base call appears on, or disappears from, one of these wrappers.
    static_assert(HasActorBaseCalls<Lua__Actor>);
    static_assert(!HasActorBaseCalls<Lua__Graphic>);
    static_assert(!HasActorBaseCalls<Lua__Control>);
    static_assert(!HasActorBaseCalls<Lua__Scene>);

    // Calls the script method with a matrix that lives in this frame only.
    [[gnu::noinline]] void CallWithMatrix(const ToluaBase& holder, const char* method)
    {
        // noinline keeps this frame apart from the caller's, so the matrix is really gone once the
        // function returns; ReferenceResultsOfReferenceArgumentsExpireWithThem depends on that.
        const Matrix32 matrix;
        // The returned call object converts to false when the method cannot be pushed, and
        // ASSERT_TRUE then returns from this void function before anything is pushed.
        ScriptMethodCall call = holder.PushMethod(method);
        ASSERT_TRUE(call);
        // Pushed under the const type name, as the engine passes a const reference; Call(1) then
        // passes this single argument after the holder.
        call.PushConstReference(&matrix, "const Zobrel::Matrix32");
        call.Call(1);
    }

    // Every test gets a fresh Lua state from CallbackTest, where the record() calls gathered by
    // TakeCalls live.
    class CallbackClassesTest : public CallbackTest {
    protected:
        void SetUp() override
        {
            // The base SetUp must run first, because it provides the state L that the registration
            // below uses.
            CallbackTest::SetUp();
            // Stands for a bound method of the engine class: native, so never
            // taken for a script override.
            lua_register(L, "nativeUpdate", [](lua_State* state) {
                // If this function were ever called it would record 'native', so an empty record
                // in a case that uses it shows that the engine ran its own update and never called
                // it.
                luaL_dostring(state, "record('native')");
                return 0;
            });
        }

        // The time an update of 10 ms leaves on a playing actor: 10 when the
        // engine's update ran, 0 when it did not. (Playing makes a first
        // update of 0 ms, which is not the one counted.)
        template <class ActorClass>
        int EngineTimeAfterUpdate(ActorClass& actor)
        {
            actor.PlayAnimation(0);
            // L is null after CloseState, and an actor may still be updated then, so the play's
            // records are only cleared while a state exists.
            if (L)
                TakeCalls();
            actor.Update(10);
            // Example: an engine update after PlayAnimation(0) leaves 10, while a script Update
            // that replaces it leaves the time at the 0 that playing set.
            return actor.GetCurrentTime();
        }
    };

    TEST_F(CallbackClassesTest, AnUpdateRunsTheScriptMethodOnlyWhenItIsAScriptValue)
    {
        // bound is the chunk whose result gets bound, engineTime the expected time after the
        // update, calls the expected record, and error a text the caught error must contain.
        struct Case {
            const char* bound;
            int engineTime;
            const char* calls;
            const char* error;
        };
        // From top to bottom: a script function replaces the engine update; a nil Update falls
        // back to it; a C function found through __index counts as native, so the engine runs and
        // nativeUpdate is never called; a function from a metatable class runs; a callable table
        // runs; and a number is still called, which raises a Lua error.
        const Case cases[] = {
            { "return { Update = function(self, ms) record('script', ms, self.tag) end, tag = 'self' }", 0,
                "script 10 self", "" },
            { "return { Update = nil }", 10, "", "" },
            { "return setmetatable({}, { __index = { Update = nativeUpdate } })", 10, "", "" },
            { "return setmetatable({}, { __index = { Update = function(self, ms) record('class', ms) end } })", 0,
                "class 10", "" },
            { "return { Update = setmetatable({}, { __call = function(f, self, ms) record('callable', ms) end }) }",
                0, "callable 10", "" },
            { "return { Update = 3 }", 0, "", "attempt to call a number value" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.bound);
            // Each case takes a fresh actor, so no earlier binding or play time carries over.
            Lua__Actor actor;
            Bind(actor, c.bound);
            // ErrorOf catches the error, so the expected time is still checked when the script
            // call fails.
            const std::string error = ErrorOf([&] { EXPECT_EQ(EngineTimeAfterUpdate(actor), c.engineTime); });
            // An empty expected error is found at position 0 of any string, so it accepts both no
            // error and any error.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(TakeCalls(), c.calls);
        }
    }

    // Nothing tells the engine that a script changed a field, so each call
    // must find the method as it is then, by a normal index of the value.
    TEST_F(CallbackClassesTest, EveryUpdateFindsTheMethodTheValueHasThen)
    {
        Lua__Actor actor;
        // The own field shadows the metatable's Update, so the two Update lookups in the steps
        // below can be told apart in the record.
        Bind(actor,
            "bound = setmetatable({ Update = function(self, ms) record('own', ms) end },\n"
            "    { __index = { Update = function(self, ms) record('class', ms) end } })\n"
            "return bound");
        struct Step {
            const char* change;
            int engineTime;
            const char* calls;
        };
        // Each change is run before the update: replacing the field, clearing it (the class method
        // shows through), setting a native function (engine runs), setting false (called, so an
        // error with nothing recorded), and dropping the metatable with the field (engine runs).
        const Step steps[] = {
            { "", 0, "own 10" },
            { "bound.Update = function(self, ms) record('replaced', ms) end", 0, "replaced 10" },
            { "bound.Update = nil", 0, "class 10" },
            { "bound.Update = nativeUpdate", 10, "" },
            { "bound.Update = false", 0, "" },
            { "bound.Update = function(self, ms) record('again', ms) end", 0, "again 10" },
            { "setmetatable(bound, nil) bound.Update = nil", 10, "" },
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.change);
            // The first change is empty, so the first update sees the value exactly as bound.
            Check(step.change);
            const std::string error
                = ErrorOf([&] { EXPECT_EQ(EngineTimeAfterUpdate(actor), step.engineTime); });
            EXPECT_EQ(TakeCalls(), step.calls);
            // Only the step that stores false should fail, because a value that is neither nil nor
            // native is called as given.
            EXPECT_EQ(error.empty(), std::string(step.change) != "bound.Update = false") << error;
        }
    }

    TEST_F(CallbackClassesTest, AnUnboundObjectBehavesAsItsEngineClass)
    {
        Lua__Actor actor;
        // With no script bound, the actor's update runs the engine's and the graphic answers 100
        // by 100, the same values the base calls give in later tests.
        EXPECT_EQ(EngineTimeAfterUpdate(actor), 10);
        Lua__Graphic graphic;
        EXPECT_EQ(graphic.GetDefaultSize(), Vector2(100, 100));
    }

    TEST_F(CallbackClassesTest, TheBaseCallRunsTheEngineUpdateWithoutTheScript)
    {
        Lua__Actor actor;
        Bind(actor, "return { Update = function() record('script') end }");
        // Playing makes its own update, which could reach the script, so its record is cleared
        // before the base call.
        actor.PlayAnimation(0);
        TakeCalls();
        // The base call runs the engine's update even though a script Update is bound, so the time
        // moves by 10 and nothing is recorded.
        actor.Actor__Update(10);
        EXPECT_EQ(actor.GetCurrentTime(), 10);
        EXPECT_EQ(TakeCalls(), "");
    }

    TEST_F(CallbackClassesTest, AHitTestAnswersTheLuaTruthOfTheScriptResult)
    {
        // Only nil and false are false in Lua, so 0 and the empty string are hits; a chunk
        // returning nothing gives nil, so the empty case is a miss.
        const std::pair<const char*, bool> cases[] = { { "", false }, { "return nil", false },
            { "return false", false }, { "return 0", true }, { "return ''", true }, { "return true", true } };
        const RenderContext context;
        for (const auto& [result, hit] : cases) {
            SCOPED_TRACE(result);
            Lua__Actor actor;
            Bind(actor,
                std::string("return { HitTestInContext = function(self, c, p) record(tolua.type(c), tolua.type(p)) ")
                    + result + " end }");
            // Whatever the result, the script first records the tolua types of both arguments,
            // which must be the const reference types.
            EXPECT_EQ(actor.HitTestInContext(context, Vector2(1, 2)), hit);
            // Both references arrive under their const type names, so a script cannot take them
            // for writable values.
            EXPECT_EQ(TakeCalls(), "const Zobrel::RenderContext const Zobrel::Vector2");
        }
    }

    TEST_F(CallbackClassesTest, ArgumentsReachTheScriptAsTheEngineGivesThem)
    {
        struct Case {
            const char* method;
            // call builds and binds the object for a case, then makes the engine call; kinds is
            // the record that probe's method is expected to leave.
            std::function<void(CallbackClassesTest&, const char*)> call;
            const char* kinds;
        };
        // Despite its name, the helper makes a fresh Lua__Control each time, binds it to
        // probe(method), and then runs the action on it.
        const auto withActor = [](auto action) {
            return [action](CallbackClassesTest& test, const char* method) {
                Lua__Control control;
                test.Bind(control, std::string("return probe('") + method + "')");
                action(control);
            };
        };
        // The Graphic and the event are shared by reference across cases, so they must outlive the
        // whole case table.
        Graphic other;
        const InputEvent event;
        // Pointer arguments arrive under their plain type names, reference arguments under const
        // ones, strings and numbers as their values, and calls with no arguments record an empty
        // string.
        const Case cases[] = {
            { "Assign", withActor([&](Lua__Control& c) { c.Assign(&other); }), "Zobrel::Graphic" },
            { "AssignRecursive", withActor([&](Lua__Control& c) { c.AssignRecursive(&other); }), "Zobrel::Graphic" },
            { "RenderInContext", withActor([](Lua__Control& c) { c.RenderInContext(RenderContext()); }),
                "const Zobrel::RenderContext" },
            { "OnBasePathChanged", withActor([](Lua__Control& c) { c.OnBasePathChanged(); }), "" },
            { "ToLuaEnforceClassWrapper", withActor([](Lua__Control& c) { c.ToLuaEnforceClassWrapper(); }), "" },
            { "SetCursor", withActor([&](Lua__Control& c) { c.SetCursor(2, &other); }), "2 Zobrel::Graphic" },
            { "DoFocusedInput", withActor([&](Lua__Control& c) { c.DoFocusedInput(event); }),
                "const Zobrel::InputEvent" },
            { "DoModalInput", withActor([&](Lua__Control& c) { c.DoModalInput(event); }), "const Zobrel::InputEvent" },
            { "DoOtherInput", withActor([&](Lua__Control& c) { c.DoOtherInput(event); }), "const Zobrel::InputEvent" },
            { "AuthenticateResponder",
                [](CallbackClassesTest& test, const char* method) {
                    Lua__iPhoneGC gameCentre;
                    test.Bind(gameCentre, std::string("return probe('") + method + "')");
                    // The two strings reach the script as the values passed, which gives the
                    // record "player Name".
                    gameCentre.AuthenticateResponder("player", "Name");
                },
                "player Name" },
            { "OnGetGameKitAchievement",
                [](CallbackClassesTest& test, const char* method) {
                    Lua__iPhoneGC gameCentre;
                    test.Bind(gameCentre, std::string("return probe('") + method + "')");
                    gameCentre.OnGetGameKitAchievement("medal", 50);
                },
                "medal 50" },
            { "ToLuaEnforceClassWrapper",
                [](CallbackClassesTest& test, const char* method) {
                    Lua__Object object;
                    test.Bind(object, std::string("return probe('") + method + "')");
                    // Lua__Object gets its own case, so the hook is tested on a class outside the
                    // Control hierarchy as well.
                    object.ToLuaEnforceClassWrapper();
                },
                "" },
        };
        // SCOPED_TRACE names the method, because ToLuaEnforceClassWrapper occurs twice in the
        // list.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.method);
            c.call(*this, c.method);
            EXPECT_EQ(TakeCalls(), c.kinds);
        }
    }

    // The engine's values behind reference arguments end with the call: a
    // script that keeps one gets a script error when it uses it later, also
    // when the call ended in an error.
    TEST_F(CallbackClassesTest, ReferenceArgumentsKeptPastTheirCallAreScriptErrors)
    {
        // Each entry passes one or two temporaries built just for the call, so nothing outside the
        // call keeps them alive.
        const std::pair<const char*, std::function<void(Lua__Control&)>> calls[] = {
            { "HitTestInContext", [](Lua__Control& c) { c.HitTestInContext(RenderContext(), Vector2(1, 2)); } },
            { "RenderInContext", [](Lua__Control& c) { c.RenderInContext(RenderContext()); } },
            { "DoFocusedInput", [](Lua__Control& c) { c.DoFocusedInput(InputEvent(1, "Keyboard", 0, "Space")); } },
        };
        // The empty ending returns normally, while error('left') raises an error out of the
        // callback, and in both runs the kept values must end.
        for (const char* ending : { "", "error('left')" }) {
            for (const auto& [method, call] : calls) {
                SCOPED_TRACE(std::string(method) + " " + ending);
                Lua__Control control;
                Bind(control,
                    std::string("return { ") + method + " = function(self, a, b) kept = { a, b }; record(tolua.type(a)); "
                        + ending + " end }");
                // The error from the raising run is caught and ignored, because only the later
                // state of kept is checked.
                ErrorOf([&] { call(control); });
                // During the call the argument had its full typed name, so the record is never the
                // plain userdata that an expired value shows.
                EXPECT_NE(TakeCalls(), "userdata");
                // The second argument is nil for the one-argument methods, so kept[1] stands in
                // for it and the expected text is still two words.
                EXPECT_EQ(Eval("tolua.type(kept[1]) .. ' ' .. tolua.type(kept[2] or kept[1])"), "userdata userdata");
                // Reading a field of an expired value fails, instead of reading the finished C++
                // object.
                EXPECT_NE(ErrorOf("local x = kept[1].x"), "");
                // An expired value is refused as an argument to an engine method too.
                EXPECT_NE(ErrorOf("Z.Lua__Control():DoFocusedInput(kept[1])"), "");
            }
        }
    }

    // A cast of a reference argument refers to the same engine value, so it
    // ends with the argument: under the argument's own name or without its
    // "const", used later it is a script error, not a write into the
    // caller's finished frame.
    TEST_F(CallbackClassesTest, CastsOfReferenceArgumentsExpireWithThem)
    {
        struct Case {
            const char* method;
            std::function<void(Lua__Control&)> call;
            // The field is read during the call and then written after it, through the non-const
            // cast.
            const char* field; // one of the first argument's
            const char* seen; // that field and the second argument's y, through the casts
        };
        // Worked results: blendMode is 0 in a default RenderContext, y is 2 from Vector2(1, 2),
        // and type reads 1 from the event built with 1 as its first argument; a one-argument
        // method gives nil for the y part.
        const Case cases[] = {
            { "HitTestInContext", [](Lua__Control& c) { c.HitTestInContext(RenderContext(), Vector2(1, 2)); },
                "blendMode", "0 2" },
            { "RenderInContext", [](Lua__Control& c) { c.RenderInContext(RenderContext()); }, "blendMode",
                "0 nil" },
            { "DoFocusedInput", [](Lua__Control& c) { c.DoFocusedInput(InputEvent(1, "Keyboard", 0, "Space")); },
                "type", "1 nil" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.method);
            Lua__Control control;
            // kept[1] drops the leading const from the type, kept[2] keeps the argument's own
            // name, and kept[3] casts the second argument, if one was given, to a non-const
            // Vector2.
            Bind(control,
                std::string("return { ") + c.method + R"( = function(self, a, b)
                    local own = tolua.type(a)
                    kept = { tolua.cast(a, (own:gsub('^const ', ''))), tolua.cast(a, own) }
                    kept[3] = b and tolua.cast(b, 'Zobrel::Vector2')
                    record(kept[1].)" + c.field + ", kept[3] and kept[3].y) end }");
            // While the call runs, the casts are live and read the engine's values.
            c.call(control);
            EXPECT_EQ(TakeCalls(), c.seen);
            const std::string field = c.field;
            // Writing through the cast without const must fail once the call has ended, which is
            // what keeps the caller's finished frame unwritten.
            EXPECT_NE(ErrorOf("kept[1]." + field + " = 7"), "");
            EXPECT_NE(ErrorOf("local x = kept[2]." + field), "");
            // Only HitTestInContext passes a second argument, so kept[3] exists only in that case.
            if (std::string(c.method) == "HitTestInContext") {
                EXPECT_NE(ErrorOf("kept[3].y = 7"), "");
            }
        }
    }

    // A method returning its own object by reference (SetTransform) returns
    // the argument itself when called on one, which then ends as it does.
    TEST_F(CallbackClassesTest, ReferenceResultsOfReferenceArgumentsExpireWithThem)
    {
        // A bare ToluaBase is used, so the callback comes from PushMethod in CallWithMatrix
        // instead of from an engine class.
        ToluaBase holder;
        Push(R"(return { Take = function(self, m)
            local v = Z.Vector2(1, 2)
            kept = tolua.cast(m, 'Zobrel::Matrix32'):SetTransform(v, v, 0, v)
        end })");
        // SetInstance takes the table on the top of the stack, and the Pop that follows leaves the
        // stack as it was.
        holder.SetInstance(L, -1);
        Pop();
        // The matrix lives only in CallWithMatrix's frame, so once this returns the value that
        // SetTransform returned refers to nothing that still exists.
        CallWithMatrix(holder, "Take");
        // Calling a method through the kept result after the call must fail, as it would on the
        // argument itself.
        EXPECT_NE(ErrorOf("local v = Z.Vector2(3, 4); kept:SetTransform(v, v, 1, v)"), "");
    }

    TEST_F(CallbackClassesTest, WantFocusAndWantInputAnswerTheScriptOrTheControl)
    {
        Lua__Control control;
        control.SetFocusable(true);
        // The engine's answer is read before any binding exists, to compare against it afterwards.
        const bool engineWantsFocus = control.WantFocus();
        Bind(control, "return { WantInput = function() return 0 end }");
        // The script returns 0, which Lua counts as true, so WantInput is true.
        EXPECT_TRUE(control.WantInput());
        // With no WantFocus in the bound table, the wrapper and its base call both give the answer
        // recorded before binding.
        EXPECT_EQ(control.WantFocus(), engineWantsFocus);
        EXPECT_EQ(control.Control__WantFocus(), engineWantsFocus);
    }

    TEST_F(CallbackClassesTest, GetDefaultSizeTakesOnlyAVector2FromTheScript)
    {
        // Static, so the captureless lambda below can reach it; lua_register needs a plain
        // function pointer.
        static Vector2 scriptSize(3, 4);
        lua_register(L, "scriptSize", [](lua_State* state) {
            tolua_pushusertype(state, &scriptSize, "Zobrel::Vector2");
            return 1;
        });
        Lua__Graphic graphic;
        Bind(graphic, "return { GetDefaultSize = function() return scriptSize() end }");
        // The script's Vector2 is returned to the engine as its value.
        EXPECT_EQ(graphic.GetDefaultSize(), scriptSize);
        EXPECT_EQ(graphic.Graphic__GetDefaultSize(), Vector2(100, 100));
        // A number, nil, no result and a plain table are all refused with the same message.
        for (const char* wrong : { "return 7", "return nil", "", "return {}" }) {
            SCOPED_TRACE(wrong);
            Bind(graphic, std::string("return { GetDefaultSize = function() ") + wrong + " end }");
            // The stack height is recorded so that the error path can be shown to leave no values
            // behind.
            const int top = lua_gettop(L);
            EXPECT_NE(ErrorOf([&] { graphic.GetDefaultSize(); }).find("GetDefaultSize must return a Zobrel::Vector2"),
                std::string::npos);
            // Refusing the script's result still leaves the stack as it was before the call.
            EXPECT_EQ(lua_gettop(L), top);
        }
    }

    TEST_F(CallbackClassesTest, AScriptSceneTakesNotificationsOrPassesThemToItsParentScene)
    {
        auto* parent = new Lua__Scene();
        // The parent uses probe, so a notification that reaches it records the types of its
        // arguments.
        Bind(*parent, "return probe('OnButtonClick')");
        auto* child = new Lua__Scene();
        Bind(*child, "return {}");
        // The child is added to the parent's actors, which is how it finds the parent it passes
        // notifications to.
        parent->GetActors().Add(child);
        Button button;
        // The child's table has no OnButtonClick, so the click goes on to the parent's script,
        // which records the Button.
        child->OnButtonClick(&button);
        EXPECT_EQ(TakeCalls(), "Zobrel::Button");
        child->SetModal(true);
        // Once the child is modal, its base call records nothing, so the parent's script is not
        // reached.
        child->Scene__OnButtonClick(&button);
        EXPECT_EQ(TakeCalls(), "");
        Bind(*child, "return { OnButtonClick = function() record('child') end }");
        child->SetModal(false);
        // A child with its own OnButtonClick takes the click, and only 'child' is recorded.
        child->OnButtonClick(&button);
        EXPECT_EQ(TakeCalls(), "child");
        delete parent;
    }

    TEST_F(CallbackClassesTest, ClosingTheStateUnbindsEveryHolderFirst)
    {
        // The root scene outlives the state at shut-down.
        std::unique_ptr<Lua__Scene> root(new Lua__Scene());
        // The actor is added to the root, so it stays alive until the root goes, after the state
        // has closed.
        auto* actor = new Lua__Actor();
        root->GetActors().Add(actor);
        Bind(*root, "return probe('Update')");
        Bind(*actor, "return probe('Update')");
        ToluaBase holder;
        Push("return {}");
        holder.SetInstance(L, -1);
        // Closing the state must first unbind the scene, the actor and the bare holder, which are
        // all still alive.
        CloseState();
        EXPECT_FALSE(holder.IsBound());
        // After the close, the actor falls back to its engine update and L is null, so
        // EngineTimeAfterUpdate skips TakeCalls.
        EXPECT_EQ(EngineTimeAfterUpdate(*actor), 10);
        // The root is destroyed only after the state is closed, the order that shut-down follows.
        root.reset();
    }

    TEST_F(CallbackClassesTest, TheInstanceTableHoldsEachBoundValueUntilItIsReplacedOrItsObjectGoes)
    {
        const auto boundValues = [this] {
            // Numbers there are the free list of the references.
            return Eval("(function() local n = 0; for _, v in pairs(debug.getregistry().toluabase) do"
                        " if type(v) ~= 'number' then n = n + 1 end end; return n end)()");
        };
        {
            Lua__Actor actor;
            // The same table is bound twice in a row and then replaced, so a count other than 1
            // would show a reference that was leaked or released twice.
            Bind(actor, "kept = {}; return kept");
            Bind(actor, "return kept");
            Bind(actor, "return {}");
            EXPECT_EQ(boundValues(), "1");
        }
        // Destroying the actor releases its reference, so no bound value is left in the table.
        EXPECT_EQ(boundValues(), "0");
    }

    TEST_F(CallbackClassesTest, ABindingMadeInACoroutineCallsOnTheMainState)
    {
        Lua__Actor actor;
        // lua_newthread leaves the new thread on L's stack, and the chunk's result stays on the
        // thread's own stack, where the binding reads it at -1.
        lua_State* thread = lua_newthread(L);
        luaL_dostring(thread, "return { Update = function(self, ms) record('main', ms) end }");
        actor.tolua__set_instance(thread, -1);
        // Clearing L's stack drops the only reference to the thread, and the full collection that
        // follows can then free it.
        lua_settop(L, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        // The binding was made through the thread, but the call still runs and records on the main
        // state after the thread is gone.
        actor.Update(5);
        EXPECT_EQ(TakeCalls(), "main 5");
    }

    // A callback runs on the thread that called into the engine: its error
    // reaches that coroutine's resume, wrap or pcall, and the script goes on.
    TEST_F(CallbackClassesTest, ACallbackCalledFromACoroutineRunsOnThatCoroutine)
    {
        // failing raises in its Update, and counting records whether it ran inside a coroutine.
        // refusing is a scripted class whose CreateInstance returns held, an object already added
        // to owning, which the engine rejects.
        Check("failing = Z.Lua__Actor(); failing:tolua__set_instance({ Update = function() error('in update') end })"
              "; counting = Z.Lua__Actor(); counting:tolua__set_instance({ Update = function(self, ms)"
              " record(coroutine.running() and 'coroutine' or 'main', ms) end })"
              "; registry = Z.ClassRegistry:GetInstance(); owning = Z.ObjectCollection(); held = Z.Object:new(); owning:Add(held)"
              "; refusing = Z.Lua__ClassInfo:new('Test::Refusing', registry:FindClass('Zobrel::Object'))"
              "; refusing:tolua__set_instance({ CreateInstance = function() return held end })");
        // Each case is checked against the stringified results of its expression, so an error
        // shows up as a false result inside the coroutine's own resume, wrap or pcall, not as an
        // error of the outer chunk.
        for (const ScriptCase& c : {
                 ScriptCase { "coroutine.resume(coroutine.create(function() failing:Update(0) end))",
                     "false test:1: in update" },
                 ScriptCase { "pcall(coroutine.wrap(function() failing:Update(0) end))", "false test:1: in update" },
                 ScriptCase { "coroutine.resume(coroutine.create(function() return pcall(failing.Update, failing, 0) end))",
                     "true false test:1: in update" },
                 // Results after the callback are the coroutine's own.
                 ScriptCase { "coroutine.resume(coroutine.create(function() counting:Update(3); return 1, 2 end))",
                     "true 1 2" },
                 // The engine's own refusal of what a script gave it.
                 ScriptCase { "coroutine.resume(coroutine.create(function()"
                              " local ok, message = pcall(registry.CreateObject, registry, 'Test::Refusing')"
                              " return ok, string.match(message, '^[^;]*') end))",
                     "true false CreateInstance of 'Test::Refusing' must return a new object that nobody owns" },
             }) {
            // Results are turned to strings one by one, because table.concat refuses booleans and
            // nil.
            Check(std::string("local results = { ") + c.expression
                + " }; for i = 1, #results do results[i] = tostring(results[i]) end; joined = table.concat(results, ' ')");
            EXPECT_EQ(Eval("joined"), c.expected) << c.expression;
        }
        // Of the cases, only counting records, and it ran inside a coroutine with 3.
        EXPECT_EQ(TakeCalls(), "coroutine 3");
        // The engine's own call, from a callback that resumes a coroutine.
        Lua__Actor resuming;
        // The engine calls resuming on the main state, but counting and failing are then called
        // from inside the coroutine that its script resumes.
        Bind(resuming, "return { Update = function() ok, message = coroutine.resume(coroutine.create(function()"
                       " counting:Update(4); failing:Update(0) end)) end }");
        resuming.Update(5);
        EXPECT_EQ(TakeCalls(), "coroutine 4");
        // failing's error ends that coroutine's resume, with ok set to false, and the engine's
        // call to resuming returns normally.
        EXPECT_EQ(Eval("tostring(ok) .. ' ' .. message"), "false test:1: in update");
        // A direct engine call runs outside any coroutine, so counting records main.
        Global<Lua__Actor>("counting")->Update(6);
        EXPECT_EQ(TakeCalls(), "main 6");
        // refusing was made with new by the script, so it is deleted here, before the state goes
        // away.
        Check("refusing:delete()");
    }

    // Each call keeps the thread it runs on: a method look-up that calls the
    // same object back from a coroutine, which is gone by the time the
    // look-up returns, leaves the outer call on its own thread.
    TEST_F(CallbackClassesTest, ACallbackReenteredFromAnotherCoroutineKeepsEachCallOnItsThread)
    {
        // The first look-up sets inner, resumes a coroutine that calls Update(1) on the same
        // object (its nested look-up skips this branch), then collects so that the finished
        // coroutine can be freed before the outer look-up returns.
        Check("reentering = Z.Lua__Actor(); reentering:tolua__set_instance(setmetatable({}, { __index = function()"
              "   if not inner then"
              "     inner = true; coroutine.resume(coroutine.create(function() reentering:Update(1) end))"
              "     collectgarbage(); collectgarbage()"
              "   end"
              "   return function(self, ms) record(coroutine.running() and 'coroutine' or 'main', ms) end"
              " end }))");
        // The engine's call starts on the main state, so after the nested call ends the outer one
        // must still record main.
        Global<Lua__Actor>("reentering")->Update(2);
        // TakeCalls joins records with a bar: the inner coroutine's call comes first, then the
        // outer call on its own thread.
        EXPECT_EQ(TakeCalls(), "coroutine 1|main 2");
        // The same from a script's call in a coroutine of its own.
        Check("inner = false; coroutine.resume(coroutine.create(function() reentering:Update(3) end))");
        // Here the outer call itself runs in a coroutine, so both records name a coroutine.
        EXPECT_EQ(TakeCalls(), "coroutine 1|coroutine 3");
    }

    // Every callback holds its object from the look-up of the method on: an
    // `__index` that deletes the object leaves the callback a live one, and
    // the object goes when the callback returns.
    TEST_F(CallbackClassesTest, ACallbackObjectDeletedByItsMethodLookUpLivesUntilTheCallbackReturns)
    {
        struct Case {
            const char* made;
            const char* call;
            const char* calls;
        };
        const Case cases[] = {
            { "Z.Lua__iPhoneGC()", "target:AuthenticateResponder('player', 'Name')", "called player Name" },
            { "Z.Lua__iPhoneGC()", "target:OnGetGameKitAchievement('medal', 50)", "called medal 50" },
            { "Z.Lua__Object:new()", "EnforceClassWrapperOfTarget()", "called" },
        };
        // The hook is reached through a C function here, so that the script can make the engine
        // call it on target; anything that is not a Lua__Object is refused with a script error.
        lua_register(L, "EnforceClassWrapperOfTarget", [](lua_State* state) {
            lua_getglobal(state, "target");
            auto* object = dynamic_cast<Lua__Object*>(LuaToObject(state, -1, nullptr));
            if (!object)
                return luaL_error(state, "no object");
            object->ToLuaEnforceClassWrapper();
            return 0;
        });
        for (const Case& c : cases) {
            SCOPED_TRACE(c.call);
            // Each time, the look-up deletes target and collects garbage before it returns the
            // method, so only the object held by the callback itself is left.
            Check(std::string("target = ") + c.made
                + "; target:tolua__set_instance(setmetatable({}, { __index = function()"
                  " target:delete(); collectgarbage()"
                  " return function(self, ...) record('called', ...) end end }))");
            // The call in progress still finds a live object and records its arguments.
            Check(c.call);
            EXPECT_EQ(TakeCalls(), c.calls);
            // After that callback has returned the object is gone, so calling it again is an
            // error.
            EXPECT_NE(ErrorOf(c.call), "");
        }
    }

    TEST_F(CallbackClassesTest, AnAbstractOperationWithoutAScriptMethodIsAScriptErrorOnceBound)
    {
        ToluaBase holder;
        // With no state bound, an abstract call cannot become a script error, so the process exits
        // with code 1 and this message.
        EXPECT_EXIT(holder.AbstractCall("b2QueryCallback::ReportFixture"), testing::ExitedWithCode(1),
            "pure-virtual method b2QueryCallback::ReportFixture called with no lua_state");
        Push("return {}");
        // Once bound, the same call becomes a catchable error, since the bound empty table has no
        // method for it.
        holder.SetInstance(L, -1);
        Pop();
        EXPECT_NE(ErrorOf([&] { holder.AbstractCall("b2QueryCallback::ReportFixture"); })
                      .find("pure-virtual method b2QueryCallback::ReportFixture not implemented."),
            std::string::npos);
    }

    TEST_F(CallbackClassesTest, AnUnboundRecordUsedByAScriptIsAScriptError)
    {
        // Each record is built without a script instance, so calling one of its abstract
        // operations from a script must raise the stated error instead of ending the process.
        const ScriptCase calls[] = {
            { "Z.Lua__IntPropertyInfo('n', nil, 0):GetValue(Z.Object())",
                "pure-virtual method Zobrel::IntPropertyInfo::GetValue called with no lua_state" },
            { "Z.Lua__BoolPropertyInfo('n', nil, 0):SetValue(Z.Object(), true)",
                "pure-virtual method Zobrel::BoolPropertyInfo::SetValue called with no lua_state" },
            { "Z.Lua__FloatPropertyInfo('n', nil, 0):GetValue(Z.Object())",
                "pure-virtual method Zobrel::FloatPropertyInfo::GetValue called with no lua_state" },
            { "local p = Z.Lua__StringPropertyInfo('Label', nil, 0); p.SetValue(p, Z.Object(), 'x')",
                "pure-virtual method Zobrel::StringPropertyInfo::SetValue called with no lua_state" },
            { "Z.Lua__ObjectCollectionInfo('items'):GetCollection(Z.Object())",
                "pure-virtual method Zobrel::ObjectCollectionInfo::GetCollection called with no lua_state" },
        };
        // std::string picks the ErrorOf overload that runs a chunk instead of a C++ callable.
        for (const ScriptCase& call : calls)
            EXPECT_EQ(ErrorOf(std::string(call.expression)), call.expected) << call.expression;
        // A coroutine's call is the script's error as well.
        EXPECT_EQ(Eval("select(2, coroutine.resume(coroutine.create(function()"
                       " Z.Lua__IntPropertyInfo('n', nil, 0):GetValue(Z.Object()) end)))"),
            "test:1: pure-virtual method Zobrel::IntPropertyInfo::GetValue called with no lua_state");
        // Through coroutine.wrap the error rises out of the wrapper, and pcall catches it.
        EXPECT_EQ(Eval("select(2, pcall(coroutine.wrap(function()"
                       " Z.Lua__ObjectCollectionInfo('items'):GetCollection(Z.Object()) end)))"),
            "test:1: pure-virtual method Zobrel::ObjectCollectionInfo::GetCollection called with no lua_state");
    }

    TEST_F(CallbackClassesTest, AScriptClassCreatesWhatItsScriptReturnsAndOnlyObjects)
    {
        // Making the info registers it under its name, which the lookup below confirms.
        Lua__ClassInfo info("Test::Scripted", Object::GetClassInfo());
        EXPECT_EQ(ClassRegistry::GetInstance().FindClass("Test::Scripted"), &info);
        // Unbound, CreateInstance makes nothing.
        EXPECT_EQ(info.CreateInstance(), nullptr);
        // Static, so the captureless function can push it; it is a valid userdata that is not an
        // Object.
        static Vector2 notAnObject;
        Object made;
        // The pointer is kept as a global, because a function registered this way cannot capture
        // it.
        lua_pushlightuserdata(L, &made);
        lua_setglobal(L, "madePointer");
        lua_register(L, "made", [](lua_State* state) {
            lua_getglobal(state, "madePointer");
            LuaPushObject(state, static_cast<Object*>(lua_touserdata(state, -1)), "Zobrel::Object");
            return 1;
        });
        lua_register(L, "notAnObject", [](lua_State* state) {
            tolua_pushusertype(state, &notAnObject, "Zobrel::Vector2");
            return 1;
        });
        // Only a real Object comes back as made; a Vector2, a number and no result all give
        // nullptr.
        const std::pair<const char*, Object*> cases[] = { { "return made()", &made },
            { "return notAnObject()", nullptr }, { "return 5", nullptr }, { "", nullptr } };
        for (const auto& [result, expected] : cases) {
            SCOPED_TRACE(result);
            Bind(info, std::string("return { CreateInstance = function() ") + result + " end }");
            EXPECT_EQ(info.CreateInstance(), expected);
        }
        // The base call gives nullptr even while a script CreateInstance is bound.
        EXPECT_EQ(info.ClassInfo__CreateInstance(), nullptr);
    }

    TEST_F(CallbackClassesTest, AScriptClassMadeAgainTakesTheNameAndOutlivesTheFirst)
    {
        auto first = std::make_unique<Lua__ClassInfo>("Test::Again", nullptr);
        Lua__ClassInfo second("Test::Again", nullptr);
        // Destroying the first must not remove the entry that the second took over for the same
        // name.
        first.reset();
        EXPECT_EQ(ClassRegistry::GetInstance().FindClass("Test::Again"), &second);
    }

    TEST_F(CallbackClassesTest, AScriptClassMakesItsObjectsForTheRegistry)
    {
        // The classes are registered first, so FindClass('Zobrel::Object') in the script has a
        // parent class to find.
        RegisterObjectClasses();
        Check("local registry = Z.ClassRegistry:GetInstance()"
              "; first = Z.Lua__ClassInfo:new('Test::Scripted', registry:FindClass('Zobrel::Object'))"
              "; first:tolua__set_instance({ CreateInstance = function()"
              "    local o = Z.Object:new(); o:OverrideClassInfo(first); return o end })"
              "; made = registry:CreateObject('Test::Scripted')");
        EXPECT_EQ(Eval("made.className"), "Test::Scripted");
        // A second class of the name takes it over; the first one goes
        // without taking the second's entry with it.
        Check("made:delete(); second = Z.Lua__ClassInfo:new('Test::Scripted', nil); first:delete()");
        EXPECT_EQ(Eval("tolua.type(second)"), "Zobrel::Lua__ClassInfo");
        EXPECT_EQ(Eval("rawequal(Z.ClassRegistry:GetInstance():FindClass('Test::Scripted'), second)"), "true");
        // second has no script, and the base call still makes nothing.
        EXPECT_EQ(Eval("second:ClassInfo__CreateInstance()"), "nil");
        Check("second:delete()");
    }

    TEST_F(CallbackClassesTest, TheGameCentreAndStoreBaseCallsAnswerAsThePlatform)
    {
        Lua__iPhoneGC gameCentre;
        std::string id = "player";
        std::string name = "Name";
        // The base call gets the strings by reference, and here leaves both as given.
        gameCentre.iPhoneGC__AuthenticateResponder(id, name);
        EXPECT_EQ(id + name, "playerName");
        // The Steam base call reports that it is not initialized.
        EXPECT_FALSE(Lua__Steam().Steam__IsInitialized());
    }

} // namespace
} // namespace BindingsTest
