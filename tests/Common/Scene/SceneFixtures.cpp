/*
 * Implements the scene test helpers: the drawing rectangle, class registration, fake focus and
 * cursor services, the base fixtures and the actor factories. ServicesTest installs its fake focus
 * and cursor managers into `SceneServices` after registering classes, and removes them, along with
 * any skin scene, before the base TearDown counts leftover actors. The factories return actors the
 * caller owns until they are added to a parent.
 */
#include "tests/Common/Scene/SceneFixtures.h"

#include "Common/Animation/AnimationClasses.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Render/RenderContextPush.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Scene/SceneClasses.h"

namespace SceneTest {

using namespace Zobrel;

void TestRectangle::RenderInContext(const RenderContext& context)
{
    {
        // The inner block scopes the pushed context to the rectangle and `afterDraw`; it is popped
        // before the base class renders the children, and also when `afterDraw` throws, because
        // the destructor runs during unwinding.
        const RenderContextPush pushed(context);
        RenderSystem::GetInstance()->DrawAabb2d(Vector2(0, 0), GetSize(), context.color, true);
        if (afterDraw)
            afterDraw(*this);
    }
    Graphic::RenderInContext(context);
}

void RegisterClassesForTests()
{
    RegisterObjectClasses();
    RegisterAnimationClasses();
    RegisterSceneClasses();
}

void FakeFocus::SetFocus(Control* control)
{
    // A control that does not want focus is refused without touching the current focus; null
    // always clears the focus.
    if (control && !control->WantFocus())
        return;
    if (focused)
        focused->OnFocusLost();
    // The old control hears of the loss before the event is logged, and the new one hears of the
    // gain only after `focused` points at it.
    events.push_back(control ? "focus " + control->GetName() : "focus none");
    focused = control;
    if (focused)
        focused->OnFocusGained();
}

void FakeFocus::ForgetControl(Control* control)
{
    // Clears the focused control and every hovered slot that point at this control, so the fake
    // never hands out a control that has gone away.
    if (focused == control)
        focused = nullptr;
    for (Control*& entry : hovered) {
        if (entry == control)
            entry = nullptr;
    }
}

int FakeCursors::RegisterCursor(Graphic* cursor)
{
    // Null registers nothing and gets key 0; other cursors get 1, 2, 3 and so on, and each key
    // stays in `registered` until it is unregistered.
    if (!cursor)
        return 0;
    registered.insert(nextKey);
    return nextKey++;
}

void FakeCursors::UnregisterCursor(int key) { registered.erase(key); }

void SceneTestBase::SetUp() { RegisterClassesForTests(); }

void SceneTestBase::TearDown()
{
    Actor::DeleteKilledActors();
    EXPECT_EQ(Actor::GetLiveActorCount(), 0) << "a test leaks actors";
}

void ServicesTest::SetUp()
{
    SceneTestBase::SetUp();
    SceneServices::SetFocusService(&focus);
    SceneServices::SetCursorService(&cursors);
}

void ServicesTest::TearDown()
{
    // The fake services are members of this fixture and are destroyed with it, so the global
    // pointers are cleared before later tests could reach them.
    SceneServices::SetFocusService(nullptr);
    SceneServices::SetCursorService(nullptr);
    SceneServices::SetSkinScene(nullptr);
    SceneTestBase::TearDown();
}

Actor* MakeActor(const std::string& name)
{
    Actor* actor = new Actor();
    actor->SetName(name);
    return actor;
}

Actor* MakeCompound(const std::string& name, std::initializer_list<Actor*> children)
{
    Actor* actor = MakeActor(name);
    // The actor is marked compound before children are added; children are appended in the order
    // given.
    actor->SetCompound(true);
    for (Actor* child : children)
        actor->GetActors().Add(child);
    return actor;
}

Graphic* MakeGraphic(const std::string& name, bool compound)
{
    Graphic* graphic = new Graphic();
    graphic->SetName(name);
    graphic->SetCompound(compound);
    return graphic;
}

} // namespace SceneTest
