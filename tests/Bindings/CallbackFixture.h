#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

struct lua_State;

namespace BindingsTest {

// A script state with the binding library open and the engine's type names
// registered, and a few helpers for the scripts:
//   record(...)   appends its arguments, as one text, to the global `calls`;
//   probe(name)   a table whose method `name` records the kinds of its
//                 arguments (userdata by type name, the rest as text).
class CallbackTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Runs the chunk and leaves its one result on the stack.
    void Push(const std::string& chunk);
    // Runs the chunk; a script error fails the test.
    void Run(const std::string& chunk);
    // What `record` was given, joined by "|", then forgotten.
    std::string TakeCalls();
    // The message of the script error `action` raises, empty when none.
    std::string ErrorOf(const std::function<void()>& action);

    // Binds the value the chunk returns to `object`.
    template <class Bindable>
    void Bind(Bindable& object, const std::string& chunk)
    {
        Push(chunk);
        object.tolua__set_instance(L, -1);
        Pop();
    }

    void Pop();
    void CloseState();

    lua_State* L = nullptr;
};

} // namespace BindingsTest
