#pragma once

#include "tests/Bindings/BindingFixture.h"

#include <functional>
#include <string>

namespace BindingsTest {

// The script package's state with helpers for callback scripts:
//   record(...)   appends its arguments, as one text, to the global `calls`;
//   probe(name)   a table whose method `name` records the kinds of its
//                 arguments (userdata by type name, the rest as text).
class CallbackTest : public BindingTest {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    using BindingTest::ErrorOf;

    // Runs the chunk and leaves its one result on the stack.
    void Push(const std::string& chunk);
    void Pop();
    // What `record` was given, joined by "|", then forgotten.
    std::string TakeCalls();
    // The message of the script error `action` raises, empty when none.
    std::string ErrorOf(const std::function<void()>& action);
    void CloseState();

    // Binds the value the chunk returns to `object`.
    template <class Bindable>
    void Bind(Bindable& object, const std::string& chunk)
    {
        Push(chunk);
        object.tolua__set_instance(L, -1);
        Pop();
    }
};

} // namespace BindingsTest
