#pragma once

#include "Common/Scene/Control.h"
#include "Common/Scene/Graphic.h"
#include "Common/Scene/SceneServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace SceneTest {

// The tests' drawing graphic: its rectangle (0,0)-size in the context's
// colour, between the render context's push and pop, then its children.
class TestRectangle : public Zobrel::RTTIClass<TestRectangle, Zobrel::Graphic> {
public:
    void RenderInContext(const Zobrel::RenderContext& context) override;

    // Runs right after the rectangle was drawn, while its context is pushed;
    // it may throw, as a script's error does.
    std::function<void(const TestRectangle&)> afterDraw;
};

// Registers the classes archives and clones need.
void RegisterClassesForTests();

// A focus manager that keeps what the controls tell it.
class FakeFocus : public Zobrel::FocusService {
public:
    Zobrel::Control* GetFocus() const override { return focused; }
    void SetFocus(Zobrel::Control* control) override;
    Zobrel::Control* GetHovered(int player) const override { return hovered[player]; }
    void ForgetControl(Zobrel::Control* control) override;
    bool HandsInputTo(Zobrel::Control*) const override { return true; }

    Zobrel::Control* focused = nullptr;
    Zobrel::Control* hovered[4] = {};
    std::vector<std::string> events;
};

// A cursor manager that hands out keys from 1 and remembers which are
// registered.
class FakeCursors : public Zobrel::CursorService {
public:
    int RegisterCursor(Zobrel::Graphic* cursor) override;
    void UnregisterCursor(int key) override;

    std::set<int> registered;
    int nextKey = 1;
};

// A test with the classes registered and no actor left over.
class SceneTestBase : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The same with fake focus and cursor managers installed.
class ServicesTest : public SceneTestBase {
protected:
    void SetUp() override;
    void TearDown() override;

    FakeFocus focus;
    FakeCursors cursors;
};

// A compound actor named `name` with the given children appended.
Zobrel::Actor* MakeCompound(const std::string& name, std::initializer_list<Zobrel::Actor*> children = {});
Zobrel::Actor* MakeActor(const std::string& name);
Zobrel::Graphic* MakeGraphic(const std::string& name, bool compound = false);

} // namespace SceneTest
