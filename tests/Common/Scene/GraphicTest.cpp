/*
 * Tests Graphic: its defaults and when it counts as presented, how pivot, rotation and scale place
 * local points, how render contexts combine with the parent's, anchor layout as the parent is
 * resized, bounding-rect and contents hit testing, and cursor slots. Cursor slots register keys
 * with the fixture's cursor service and unregister them when replaced or destroyed. Layout and
 * presentation depend on Update having run, so the tests update before checking either. Cursors
 * can also be taken from a named actor in the skin scene, and skinning weights place a child
 * through its parent's bones.
 */
#include "tests/Common/Scene/SceneFixtures.h"

#include "Common/Scene/Scene.h"

#include <cmath>
#include <memory>

using namespace Zobrel;
using namespace SceneTest;

namespace {

using GraphicTest = ServicesTest;

// Maps a local point into parent space through the graphic's transform matrix, starting from a
// default-constructed Matrix32.
Vector2 Place(Graphic& graphic, const Vector2& local)
{
    Matrix32 m;
    return graphic.CalcTransformMatrix(m).TransformVector(local);
}

// The tolerance absorbs the float error that rotation adds.
void ExpectNear(const Vector2& actual, const Vector2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST_F(GraphicTest, NewGraphicIsPresentedOnlyAfterItsFirstUpdate)
{
    Graphic graphic;
    EXPECT_EQ(graphic.GetSize(), Vector2(100, 100));
    EXPECT_EQ(graphic.GetScale(), Vector2(1, 1));
    EXPECT_EQ(graphic.GetPivot(), Vector2(0, 0));
    EXPECT_EQ(graphic.GetColor(), Color(0xFFFFFFFF));
    EXPECT_FALSE(graphic.IsPresented());
    graphic.Update(0);
    EXPECT_TRUE(graphic.IsPresented());
    // The top byte is alpha: alpha 0 makes the graphic not presented, and an alpha of 1 is already
    // enough to present it again.
    graphic.SetColor(0x00FFFFFF);
    EXPECT_FALSE(graphic.IsPresented());
    graphic.SetColor(0x01FFFFFF);
    EXPECT_TRUE(graphic.IsPresented());
    graphic.SetVisible(false);
    EXPECT_FALSE(graphic.IsPresented());

    // Reparenting hides it until its next update.
    std::unique_ptr<Graphic> parent(MakeGraphic("parent", true));
    Graphic* child = MakeGraphic("child");
    child->Update(0);
    // Adding a child to a parent clears its presented state until the parent's next update.
    parent->GetActors().Add(child);
    EXPECT_FALSE(child->IsPresented());
    parent->Update(0);
    EXPECT_TRUE(child->IsPresented());
}

TEST_F(GraphicTest, PivotLandsOnThePosition)
{
    Graphic graphic;
    graphic.SetPivot(Vector2(0.5f, 0.5f));
    graphic.SetSize(Vector2(100, 50));
    graphic.SetPosition(Vector2(200, 100));
    // The pivot (0.5, 0.5) of a 100 by 50 graphic is local (50, 25), and it lands on (200, 100),
    // so local (0, 0) maps to (150, 75).
    ExpectNear(Place(graphic, Vector2(0, 0)), Vector2(150, 75));
    ExpectNear(Place(graphic, Vector2(100, 50)), Vector2(250, 125));
    graphic.SetRotation(90);
    ExpectNear(Place(graphic, Vector2(50, 25)), Vector2(200, 100));
    // After a 90 degree turn, local (100, 25), which lies 50 right of the pivot, ends up 50 below
    // it at (200, 150).
    ExpectNear(Place(graphic, Vector2(100, 25)), Vector2(200, 150));
    graphic.SetScale(Vector2(2, 1));
    // Scale applies before rotation: the 50 becomes 100, then turns downward to give (200, 200).
    ExpectNear(Place(graphic, Vector2(100, 25)), Vector2(200, 200));
}

TEST_F(GraphicTest, ContextsTintAndInheritTheBlendMode)
{
    Graphic graphic;
    graphic.SetPosition(Vector2(10, 0));
    graphic.SetColor(0x80FF0000);
    RenderContext parent;
    parent.transform._31 = 5;
    parent.color = 0xFF00FF00;
    parent.blendMode = BLEND_ADD;
    RenderContext out;
    graphic.TransformRenderContext(out, parent);
    // The parent's translation 5 plus the position 10 gives 15. The colour is the parent colour
    // modulated by the own colour.
    EXPECT_EQ(out.transform._31, 15.0f);
    EXPECT_EQ(out.color, Color::Modulate(0xFF00FF00, 0x80FF0000));
    EXPECT_EQ(out.blendMode, BLEND_ADD);
    graphic.SetBlendMode(BLEND_MODULATE);
    graphic.TransformRenderContext(out, parent);
    // A graphic with the default blend mode inherits the parent's mode, while a mode of its own
    // overrides it.
    EXPECT_EQ(out.blendMode, BLEND_MODULATE);
}

// Expected child layout for one anchor combination once the parent has grown.
struct AnchorCase {
    unsigned anchors;
    Vector2 pivot;
    Vector2 position; // after the parent grew by (40, 20)
    Vector2 size;
};

TEST_F(GraphicTest, AnchorsFollowTheParentsGrowth)
{
    // The parent grows from 400 by 300 to 440 by 320. With Left and Right and pivot 0, the width
    // stretches 100 to 140. With pivot 0.5 the position also moves half the extra 40, to 30. Right
    // alone moves the child by 40, to 50. CenterH wins over Left and Right, moving by half the
    // growth without stretching. The vertical cases do the same with the growth of 20.
    const AnchorCase cases[] = {
        { ANCHOR_LEFT | ANCHOR_RIGHT, { 0, 0 }, { 10, 10 }, { 140, 100 } },
        { ANCHOR_LEFT | ANCHOR_RIGHT, { 0.5f, 0 }, { 30, 10 }, { 140, 100 } },
        { ANCHOR_RIGHT, { 0, 0 }, { 50, 10 }, { 100, 100 } },
        { ANCHOR_CENTER_H | ANCHOR_LEFT | ANCHOR_RIGHT, { 0, 0 }, { 30, 10 }, { 100, 100 } },
        { ANCHOR_LEFT, { 0, 0 }, { 10, 10 }, { 100, 100 } },
        { ANCHOR_TOP | ANCHOR_BOTTOM, { 0, 0 }, { 10, 10 }, { 100, 120 } },
        { ANCHOR_BOTTOM, { 0, 0 }, { 10, 30 }, { 100, 100 } },
        { ANCHOR_CENTER_V, { 0, 0 }, { 10, 20 }, { 100, 100 } },
    };
    for (const AnchorCase& c : cases) {
        std::unique_ptr<Graphic> parent(MakeGraphic("parent", true));
        parent->SetSize(Vector2(400, 300));
        Graphic* child = MakeGraphic("child");
        child->SetPosition(Vector2(10, 10));
        child->SetPivot(c.pivot);
        child->SetAnchors(c.anchors);
        parent->GetActors().Add(child);
        parent->Update(0); // the first layout only records the parent's size
        EXPECT_EQ(child->GetPosition(), Vector2(10, 10)) << c.anchors;
        parent->SetSize(Vector2(440, 320));
        parent->Update(0);
        ExpectNear(child->GetPosition(), c.position);
        ExpectNear(child->GetSize(), c.size);
    }
}

TEST_F(GraphicTest, ReparentingStartsTheLayoutAfresh)
{
    std::unique_ptr<Graphic> first(MakeGraphic("first", true));
    std::unique_ptr<Graphic> second(MakeGraphic("second", true));
    second->SetSize(Vector2(500, 500));
    Graphic* child = MakeGraphic("child");
    child->SetAnchors(ANCHOR_RIGHT);
    first->GetActors().Add(child);
    first->Update(0);
    // Moving the child to a new parent resets layout, so the update under second only records 500
    // instead of shifting the child by the size difference.
    second->GetActors().Add(first->GetActors().Extract(0));
    second->Update(0);
    EXPECT_EQ(child->GetPosition(), Vector2(0, 0));
    second->SetSize(Vector2(510, 500));
    second->Update(0);
    // Growth of 10 then moves the right-anchored child by 10.
    EXPECT_EQ(child->GetPosition(), Vector2(10, 0));
}

TEST_F(GraphicTest, BoundingRectHitTest)
{
    std::unique_ptr<Graphic> graphic(MakeGraphic("g"));
    graphic->SetPosition(Vector2(10, 20));
    graphic->SetSize(Vector2(30, 40));
    graphic->Update(0);
    // The rect covers x from 10 to 40 and y from 20 to 60. The left and top edges hit and the
    // right edge does not, as x = 40 shows.
    EXPECT_TRUE(graphic->HitTest(Vector2(10, 20)));
    EXPECT_TRUE(graphic->HitTest(Vector2(39.9f, 59.9f)));
    EXPECT_FALSE(graphic->HitTest(Vector2(40, 30)));
    EXPECT_FALSE(graphic->HitTest(Vector2(9.9f, 30)));
    // A negative width mirrors the rectangle to the left of the origin.
    graphic->SetSize(Vector2(-30, 40));
    // With width -30, x runs from -20 to 10, so the origin's own edge at 10 still hits and 10.1
    // misses.
    EXPECT_TRUE(graphic->HitTest(Vector2(10, 30)));
    EXPECT_TRUE(graphic->HitTest(Vector2(-19.9f, 30)));
    EXPECT_FALSE(graphic->HitTest(Vector2(10.1f, 30)));
    graphic->SetSize(Vector2(0.0005f, 40));
    // A width this close to zero gives no hit.
    EXPECT_FALSE(graphic->HitTest(Vector2(10, 30)));
    graphic->SetSize(Vector2(30, 40));
    graphic->SetHitTestMethod(HIT_TEST_SKIP);
    // The skip method and a fully transparent colour each make the graphic unhittable.
    EXPECT_FALSE(graphic->HitTest(Vector2(20, 30)));
    graphic->SetHitTestMethod(HIT_TEST_BOUNDING_RECT);
    graphic->SetColor(0x00FFFFFF);
    EXPECT_FALSE(graphic->HitTest(Vector2(20, 30)));
}

TEST_F(GraphicTest, ContentsHitTestAsksTheChildrenInOrder)
{
    std::unique_ptr<Graphic> group(MakeGraphic("group", true));
    group->SetHitTestMethod(HIT_TEST_CONTENTS);
    Graphic* inner = MakeGraphic("inner");
    inner->SetPosition(Vector2(50, 50));
    inner->SetSize(Vector2(10, 10));
    group->GetActors().Add(inner);
    group->Update(0);
    // Under the contents method, only the children's rects count: the group's own default rect
    // does not make (5, 5) a hit.
    EXPECT_TRUE(group->HitTest(Vector2(55, 55)));
    EXPECT_FALSE(group->HitTest(Vector2(5, 5)));
    group->GetActors().SetIgnored(0, true);
    EXPECT_FALSE(group->HitTest(Vector2(55, 55)));
}

TEST_F(GraphicTest, InnerCursorsWinAndKeysAreUnregistered)
{
    std::unique_ptr<Graphic> outer(MakeGraphic("outer", true));
    Graphic* inner = MakeGraphic("inner");
    inner->SetSize(Vector2(10, 10));
    outer->GetActors().Add(inner);
    Graphic cursorImage;
    outer->SetCursor(0, &cursorImage);
    inner->SetCursor(0, &cursorImage);
    outer->SetCursor(1, &cursorImage);
    outer->Update(0);
    const RenderContext context;
    // At a point inside inner, inner's own slot 0 wins over outer's slot 0. Slot 1 falls back to
    // outer, since inner set none there. Slot 2 is empty and slot 7 does not exist, so both give
    // 0. A point outside both rects also gives 0.
    EXPECT_EQ(outer->FindCursorAt(context, 0, Vector2(5, 5)), inner->GetCursorKey(0));
    EXPECT_EQ(outer->FindCursorAt(context, 0, Vector2(50, 50)), outer->GetCursorKey(0));
    EXPECT_EQ(outer->FindCursorAt(context, 1, Vector2(5, 5)), outer->GetCursorKey(1));
    EXPECT_EQ(outer->FindCursorAt(context, 2, Vector2(5, 5)), 0);
    EXPECT_EQ(outer->FindCursorAt(context, 7, Vector2(5, 5)), 0);
    EXPECT_EQ(outer->FindCursorAt(context, 0, Vector2(500, 5)), 0);
    outer->SetVisible(false);
    // A hidden graphic yields no cursor.
    EXPECT_EQ(outer->FindCursorAt(context, 0, Vector2(5, 5)), 0);

    const int replaced = outer->GetCursorKey(0);
    outer->SetCursor(0, nullptr);
    EXPECT_EQ(outer->GetCursorKey(0), 0);
    // Clearing a slot unregisters its key from the cursor service.
    EXPECT_EQ(cursors.registered.count(replaced), 0u);
    outer->SetCursor(9, &cursorImage); // no such slot: nothing happens
    // The two keys left are inner's slot 0 and outer's slot 1.
    EXPECT_EQ(cursors.registered.size(), 2u);
    outer.reset();
    // Destroying outer also destroys inner, and every remaining key is unregistered.
    EXPECT_TRUE(cursors.registered.empty());
}

TEST_F(GraphicTest, CursorFromTheSkinScene)
{
    Scene skin;
    skin.GetActors().Add(MakeGraphic("Arrow"));
    skin.GetActors().Add(MakeCompound("NotAGraphic"));
    SceneServices::SetSkinScene(&skin);
    Graphic graphic;
    // The skin lookup goes by actor name; a named actor that is not a Graphic leaves the key at 0.
    graphic.SetCursorFromSkin(0, "Arrow");
    EXPECT_NE(graphic.GetCursorKey(0), 0);
    graphic.SetCursorFromSkin(0, "NotAGraphic");
    EXPECT_EQ(graphic.GetCursorKey(0), 0);
    // The slot owns what it holds: it lets go before the scene goes.
    SceneServices::SetSkinScene(nullptr);
}

TEST_F(GraphicTest, WithoutCursorManagerKeysStayZero)
{
    SceneServices::SetCursorService(nullptr);
    Graphic cursorImage;
    Graphic graphic;
    graphic.SetCursor(0, &cursorImage);
    // With no cursor service, setting a cursor registers nothing and the key stays 0.
    EXPECT_EQ(graphic.GetCursorKey(0), 0);
}

TEST_F(GraphicTest, SkinnedPlacementFollowsTheParentsBones)
{
    std::unique_ptr<Graphic> parent(MakeGraphic("parent", true));
    parent->GetBones().GetBone(3).matrix._31 = 10;
    Graphic* child = MakeGraphic("child");
    child->SetPosition(Vector2(5, 5));
    SkinningWeights weights;
    weights.pairs[0] = { 3, 1.0f };
    child->SetSkinningWeights(weights);
    parent->GetActors().Add(child);
    // Bone 3 translates x by 10 with full weight, so local (0, 0) goes to position (5, 5) plus 10,
    // which is (15, 5).
    ExpectNear(Place(*child, Vector2(0, 0)), Vector2(15, 5));
    ExpectNear(Place(*child, Vector2(1, 0)), Vector2(16, 5));
    // The bone moves on: the skinned transform is never taken from the cache.
    parent->GetBones().GetBone(3).matrix._31 = 20;
    ExpectNear(Place(*child, Vector2(0, 0)), Vector2(25, 5));
}

} // namespace
