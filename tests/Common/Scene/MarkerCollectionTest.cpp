/*
 * Tests the marker collection an Actor owns: markers must stay in ascending frame order, insertion
 * sets the owner, extraction clears it, generated names, and copying and cloning. Breaking the
 * order, or a failed lookup by name, ends the process with exit code 1 and a message, so those
 * cases run as death tests checked by EXPECT_EXIT.
 */
#include "tests/Common/Scene/SceneFixtures.h"

#include "Common/Scene/Marker.h"

#include <memory>

using namespace Zobrel;
using namespace SceneTest;
using testing::ExitedWithCode;

namespace {

using MarkerCollectionTest = SceneTestBase;
using MarkerCollectionDeathTest = SceneTestBase;

// Builds an unowned marker at the given frame; inserting it hands it to the collection.
Marker* MarkerAt(int frame)
{
    auto* marker = new Marker();
    marker->SetFrame(frame);
    return marker;
}

TEST_F(MarkerCollectionTest, MarkersStayInFrameOrder)
{
    Actor actor;
    MarkerCollection& markers = actor.GetMarkers();
    markers.Create("a", 10);
    markers.Create("b", 20, MARKER_STOP);
    markers.Create("c", 30);
    EXPECT_EQ(markers.Get(1)->GetCommand(), MARKER_STOP);
    EXPECT_EQ(markers.Get(1)->GetOwner(), &markers);
    Marker* middle = MarkerAt(25);
    // A marker at frame 25 goes between the markers at 20 and 30, at index 2.
    markers.Insert(markers.FindInsertionPlace(middle), middle);
    EXPECT_EQ(markers.Get(2), middle);
    EXPECT_EQ(markers.FindForFrame(25), middle);
    // Only an exact frame matches.
    EXPECT_EQ(markers.FindForFrame(26), nullptr);
    Marker* out = markers.Extract(middle);
    EXPECT_EQ(out->GetOwner(), nullptr);
    delete out;
}

TEST_F(MarkerCollectionDeathTest, OutOfOrderMarkersAreFatal)
{
    // Adding a marker at a frame equal to the last one, 30, is fatal, and so is adding one at an
    // earlier frame, 25.
    for (int frame : { 30, 25 }) {
        EXPECT_EXIT(
            {
                Actor actor;
                for (int existing : { 10, 20, 30 })
                    actor.GetMarkers().Create("", existing);
                actor.GetMarkers().Create("late", frame);
            },
            ExitedWithCode(1), "Markers must be inserted in frame order")
            << frame;
    }
    // The safe lookup exits instead of returning null when no marker has the name.
    EXPECT_EXIT(Actor().GetMarkers().FindByNameSafe("none"), ExitedWithCode(1), "Object not found: none");
}

TEST_F(MarkerCollectionTest, GeneratedNamesTakeTheFirstFreeNumber)
{
    Actor actor;
    MarkerCollection& markers = actor.GetMarkers();
    // Names are the smallest free positive number: "1" when the collection is empty, then "2"
    // while only "1" and "3" are taken, then "4" once "1", "2" and "3" are all present.
    EXPECT_EQ(markers.GenerateMarkerName(), "1");
    markers.Create("1", 0);
    markers.Create("3", 1);
    EXPECT_EQ(markers.GenerateMarkerName(), "2");
    markers.Create("2", 2);
    markers.Create("01", 3);
    EXPECT_EQ(markers.GenerateMarkerName(), "4");
}

TEST_F(MarkerCollectionTest, CopiesAreOwnedByTheNewCollection)
{
    Actor source;
    Marker* original = source.GetMarkers().Create("go", 7, MARKER_GOTO);
    original->SetOtherMarkerName("start");
    original->SetEaseInterpolation(true);
    original->SetEaseParameters(EaseParameters { 0.1f, 0.2f, 0.3f });
    Actor target;
    target.GetMarkers().Create("old", 1);
    // CopyFrom replaces what was there: "old" is gone and the count is 1. Each copy is a new
    // marker owned by the target and carries every field.
    target.GetMarkers().CopyFrom(source.GetMarkers());
    ASSERT_EQ(target.GetMarkers().GetCount(), 1);
    const Marker* copy = target.GetMarkers().Get(0);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->GetOwner(), &target.GetMarkers());
    EXPECT_EQ(copy->GetName(), "go");
    EXPECT_EQ(copy->GetFrame(), 7);
    EXPECT_EQ(copy->GetCommand(), MARKER_GOTO);
    EXPECT_EQ(copy->GetOtherMarkerName(), "start");
    EXPECT_TRUE(copy->GetEaseInterpolation());
    EXPECT_EQ(copy->GetEaseParameters(), (EaseParameters { 0.1f, 0.2f, 0.3f }));
    std::unique_ptr<Marker> clone(copy->Clone());
    // A clone starts without an owner.
    EXPECT_EQ(clone->GetOwner(), nullptr);
    EXPECT_EQ(clone->GetName(), "go");
}

// The order check compares with the nearest markers, past empty slots.
TEST_F(MarkerCollectionDeathTest, OrderIsCheckedAcrossEmptySlots)
{
    Actor actor;
    MarkerCollection& markers = actor.GetMarkers();
    markers.Create("a", 10);
    // SetCount(3) leaves slots 1 and 2 empty. Putting 15 in slot 1 is checked against 10 and 20 on
    // either side.
    markers.SetCount(3);
    markers.Put(2, MarkerAt(20));
    markers.Put(1, MarkerAt(15));
    EXPECT_EQ(markers.Get(1)->GetOwner(), &markers);
    // After slot 1 is emptied, 5 is compared with 10 in slot 0, so the put is fatal.
    EXPECT_EXIT(
        {
            markers.Put(1, nullptr);
            markers.Put(1, MarkerAt(5));
        },
        ExitedWithCode(1), "Markers must be inserted in frame order");
}

} // namespace
