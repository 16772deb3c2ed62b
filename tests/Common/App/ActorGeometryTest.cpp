/*
 * Tests CalcActorActualExtent and CalcGraphicRelativeBasis on small graphic trees built under the
 * scene services fixture. Two empty graphic kinds are given library class names so the code under
 * test sees them as those kinds. Place adds a graphic with a given position and size to a parent,
 * and ExpectBox compares a box's corners within 0.001.
 */
#include "Common/App/ScriptUtilities.h"

#include "tests/Common/Scene/SceneFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace AppTest {

// Stand-ins for the actor library's kinds, known to the extent by name.
class FakeImage : public Zobrel::RTTIClass<FakeImage, Zobrel::Graphic> {};
class FakePoint : public Zobrel::RTTIClass<FakePoint, Zobrel::Graphic> {};

} // namespace AppTest

// These specializations supply the registered names that the extent code looks up for the fake
// kinds.
template <>
inline constexpr const char* Zobrel::RegisteredClassName<AppTest::FakeImage> = "Zobrel::Image";
template <>
inline constexpr const char* Zobrel::RegisteredClassName<AppTest::FakePoint> = "Zobrel::PointObject";

namespace AppTest {
namespace {

using namespace Zobrel;
using ActorGeometryTest = SceneTest::ServicesTest;

template <class G>
G* Place(Actor* parent, Vector2 position, Vector2 size)
{
    G* graphic = new G;
    graphic->SetPosition(position);
    graphic->SetSize(size);
    parent->GetActors().Add(graphic);
    return graphic;
}

void ExpectBox(const Aabb2& box, Vector2 min, Vector2 max)
{
    EXPECT_NEAR(box.mins.x, min.x, 1e-3f);
    EXPECT_NEAR(box.mins.y, min.y, 1e-3f);
    EXPECT_NEAR(box.maxs.x, max.x, 1e-3f);
    EXPECT_NEAR(box.maxs.y, max.y, 1e-3f);
}

TEST_F(ActorGeometryTest, ExtentCoversPresentedGraphicsInTheActorsOwnFrame)
{
    std::unique_ptr<Graphic> root(SceneTest::MakeGraphic("root", true));
    // The root sits at (1000, 1000), yet every expected box is in the root's own frame.
    root->SetPosition(Vector2(1000, 1000)); // the actor's own placement does not count
    Graphic* panel = SceneTest::MakeGraphic("panel", true);
    root->GetActors().Add(panel);
    panel->SetPosition(Vector2(-5, 0));
    panel->SetSize(Vector2(200, 10));
    Place<FakeImage>(panel, Vector2(50, 30), Vector2(10, 20)); // inside the panel: (45, 30)-(55, 50)
    Place<FakePoint>(root.get(), Vector2(300, 300), Vector2(0, 0));
    root->Update(0);

    // With false, the union covers the panel (-5, 0)-(195, 10), the image (45, 30)-(55, 50) and
    // the point at (300, 300), giving (-5, 0)-(300, 300).
    ExpectBox(CalcActorActualExtent(root.get(), false), Vector2(-5, 0), Vector2(300, 300));
    // With true only the image counts. Its box in the root's frame is the panel offset -5 plus 50,
    // giving 45, so it runs from (45, 30) to (55, 50).
    ExpectBox(CalcActorActualExtent(root.get(), true), Vector2(45, 30), Vector2(55, 50));

    // A hidden graphic does not count, but its children still do.
    panel->SetVisible(false);
    ExpectBox(CalcActorActualExtent(root.get(), true), Vector2(45, 30), Vector2(55, 50));
    static_cast<Graphic*>(panel->GetActors().Get(0))->SetVisible(false);
    // Once the image is hidden too, nothing counts and the box is empty.
    EXPECT_TRUE(CalcActorActualExtent(root.get(), true).IsEmpty());
}

TEST_F(ActorGeometryTest, RelativeBasisGivesPivotScaleAndAngle)
{
    std::unique_ptr<Graphic> root(SceneTest::MakeGraphic("root", true));
    root->SetPosition(Vector2(1000, 1000));
    Graphic* graphic = Place<Graphic>(root.get(), Vector2(50, 30), Vector2(10, 20));
    graphic->SetPivot(Vector2(0.5f, 0.5f));
    graphic->SetRotation(90);
    graphic->SetScale(Vector2(2, 3));

    Vector2 position;
    Vector2 scale;
    // The angle is returned, while position and scale come back through the out parameters. With
    // the parent as reference, the position is the graphic's own (50, 30).
    const float angle = CalcGraphicRelativeBasis(graphic, root.get(), position, scale);
    EXPECT_NEAR(angle, 90, 1e-3f);
    EXPECT_NEAR(position.x, 50, 1e-3f);
    EXPECT_NEAR(position.y, 30, 1e-3f);
    EXPECT_NEAR(scale.x, 2, 1e-4f);
    EXPECT_NEAR(scale.y, 3, 1e-4f);
}

} // namespace
} // namespace AppTest
