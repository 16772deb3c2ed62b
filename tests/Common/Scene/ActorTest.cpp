/*
 * Tests the Actor tree: parent links and live counts, the guards on ActorCollection against
 * misuse, loops and trees that are too deep, deferred deletion through busy holds and the kill
 * list, and children that leave during a walk. Further tests cover path completion and base-path
 * inheritance, breadth-first and slash-path lookup, ignored slots and empty slots, attributes,
 * cloning, assigning and adopting children. The trees are built with the MakeCompound, MakeActor
 * and MakeGraphic fixtures, and death tests check fatal messages in child processes.
 * Actor::GetLiveActorCount is used throughout to show which actors have been freed.
 */
#include "tests/Common/Objects/FatalText.h"
#include "tests/Common/Scene/SceneFixtures.h"

#include "Common/Objects/BusyHold.h"
#include "Common/Objects/OTextArchive.h"
#include "Common/Objects/ObjectCollection.h"
#include "Common/Storage/MemoryStream.h"
#include "Common/Scene/Marker.h"
#include "Common/Scene/Scene.h"
#include "Common/Scene/SceneServices.h"

#include <functional>
#include <memory>

using namespace Zobrel;
using namespace SceneTest;
using ObjectsTest::Literally;
using testing::ExitedWithCode;

namespace {

// Counts the base-path notifications that reach it.
class PathWatcher : public RTTIClass<PathWatcher, Actor> {
public:
    // Forwards to Actor after counting so the base behaviour, including passing the change down to
    // children, still happens.
    void OnBasePathChanged() override
    {
        ++notifications;
        Actor::OnBasePathChanged();
    }
    int notifications = 0;
};

// A class unrelated to Graphic.
class Note : public RTTIClass<Note, Actor> {
};

using ActorTest = SceneTestBase;
using ActorDeathTest = SceneTestBase;

// Lists the names of an actor's slots in order, with "(empty)" for a slot holding null.
std::vector<std::string> ChildNames(const Actor& actor)
{
    std::vector<std::string> names;
    for (int i = 0; i < actor.GetActors().GetCount(); ++i) {
        const Actor* child = actor.GetActors().Get(i);
        names.push_back(child ? child->GetName() : "(empty)");
    }
    return names;
}

TEST_F(ActorTest, ChildrenKnowTheirParentAndLeaveItWhenDeleted)
{
    std::unique_ptr<Actor> root(MakeCompound("root", { MakeActor("a"), MakeActor("b") }));
    Actor* a = root->GetActors().Get(0);
    EXPECT_EQ(a->GetParent(), root.get());
    EXPECT_EQ(a->GetRootActor(), root.get());
    // Three live actors: the root and its two children.
    EXPECT_EQ(Actor::GetLiveActorCount(), 3);

    // Deleting a child takes it out of its parent's collection as well, leaving only "b".
    delete a;
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string> { "b" }));
    // Extract takes the actor out without deleting it and clears its parent link; the caller then
    // owns it.
    Actor* b = root->GetActors().Extract(0);
    EXPECT_EQ(b->GetParent(), nullptr);
    delete b;
    EXPECT_EQ(Actor::GetLiveActorCount(), 1);
}

// Scripts write the parent link without moving the actor between collections.
TEST_F(ActorTest, ActorWhoseParentLinkAloneWasSetIsDeletedCleanly)
{
    std::unique_ptr<Actor> root(MakeCompound("root", { MakeActor("child") }));
    Actor* stray = MakeActor("stray");
    // Only the parent link is set; the actor is not in root's collection, and deleting it must
    // leave the collection as it was.
    stray->SetParent(root.get());
    delete stray;
    EXPECT_EQ(root->GetActors().GetCount(), 1);
}

TEST_F(ActorDeathTest, CollectionGuardsTheTree)
{
    // A plain Actor is not compound, so adding a child to its collection is fatal.
    EXPECT_EXIT(
        {
            Actor owner;
            owner.GetActors().Add(new Actor());
        },
        ExitedWithCode(1), "Owner actor isn't a container");
    // Even an empty slot needs a container; growing the count does not.
    EXPECT_EXIT(
        {
            Actor owner;
            owner.GetActors().SetCount(2);
            owner.GetActors().Put(1, nullptr);
        },
        ExitedWithCode(1), "Owner actor isn't a container");
    // An actor that another collection already holds cannot be added again.
    EXPECT_EXIT(
        {
            std::unique_ptr<Actor> first(MakeCompound("first", { MakeActor("child") }));
            std::unique_ptr<Actor> second(MakeCompound("second"));
            second->GetActors().Add(first->GetActors().Get(0));
        },
        ExitedWithCode(1), "Actor already in collection");
    // The Safe lookups end the process when the name is missing; the plain forms return null
    // instead.
    EXPECT_EXIT(MakeCompound("root")->GetActors().FindByNameSafe("ghost"), ExitedWithCode(1),
        Literally("Object not found: ghost"));
    EXPECT_EXIT(MakeCompound("root")->FindChildSafe("a/b"), ExitedWithCode(1), Literally("Object not found: a/b"));
}

// Every way into a collection refuses to make an actor its own ancestor,
// before anything changes: the walks up and down a loop never end.
TEST_F(ActorDeathTest, NoActorBecomesItsOwnAncestor)
{
    struct Loop {
        const char* what;
        std::function<void(Actor& a, Actor& b, Actor& c)> make;
        const char* message;
    };
    const Loop loops[] = {
        { "Add itself", [](Actor& a, Actor&, Actor&) { a.GetActors().Add(&a); }, "Actor 'a' can't be its own child" },
        { "Add the root below", [](Actor& a, Actor&, Actor& c) { c.GetActors().Add(&a); },
            "Actor 'a' can't be a child of 'c', which it contains" },
        { "Insert a free ancestor", [](Actor& a, Actor& b, Actor& c) { a.GetActors().Extract(&b); c.GetActors().Insert(0, &b); },
            "Actor 'b' can't be a child of 'c', which it contains" },
        { "Put the root", [](Actor& a, Actor& b, Actor&) { b.GetActors().Put(0, &a); },
            "Actor 'a' can't be a child of 'b', which it contains" },
        { "adopt from an ancestor", [](Actor& a, Actor&, Actor& c) { c.AdoptChildren(&a); },
            "Actor 'c' can't adopt the children of 'a', which contains it" },
        { "adopt from a descendant", [](Actor& a, Actor&, Actor& c) { a.AdoptChildren(&c); },
            "Actor 'a' can't adopt the children of 'c', which it contains" },
        // Put deletes the item it replaces before the new one is stored.
        { "Put over an ancestor", [](Actor& a, Actor&, Actor& c) { a.GetActors().Put(0, c.GetActors().Get(0)); },
            "Actor already in collection" },
    };
    // Each case builds the chain a > b > c > d inside the child process, so every loop attempt
    // starts from a fresh tree.
    for (const Loop& loop : loops) {
        EXPECT_EXIT(
            {
                Actor* a = MakeCompound("a", { MakeCompound("b", { MakeCompound("c", { MakeActor("d") }) }) });
                Actor* b = a->GetActors().Get(0);
                loop.make(*a, *b, *b->GetActors().Get(0));
            },
            ExitedWithCode(1), Literally(loop.message))
            << loop.what;
    }
}

// Removing "a" cannot free the busy actor, which is held twice. It leaves the tree, loses its
// parent and is marked deleted, while "a" and "b" are freed at once. It is freed only when the
// outer hold ends, taking the live count from 2 (root and busy) to 1.
TEST_F(ActorTest, ABusyActorLeavesTheTreeAtOnceAndIsFreedWhenItsLastHoldEnds)
{
    std::unique_ptr<Actor> root(MakeCompound("root", { MakeCompound("a", { MakeActor("busy") }), MakeActor("b") }));
    Actor* a = root->GetActors().Get(0);
    Actor* busy = a->GetActors().Get(0);
    {
        const BusyHold outer(busy);
        {
            const BusyHold inner(busy);
            root->GetActors().Remove(a); // idle, but for its busy child
            root->GetActors().Remove(0); // idle: at once
            EXPECT_EQ(Actor::GetLiveActorCount(), 2);
            EXPECT_TRUE(root->GetActors().IsEmpty());
            EXPECT_EQ(busy->GetParent(), nullptr);
            EXPECT_TRUE(busy->GetBusyMark().IsDeleted());
        }
        EXPECT_EQ(Actor::GetLiveActorCount(), 2);
    }
    EXPECT_EQ(Actor::GetLiveActorCount(), 1);
}

// A child that takes itself, or all its parent's children, out while its
// parent's walk is on it.
class Leaver : public RTTIClass<Leaver, Actor> {
public:
    explicit Leaver(bool takesAll = false)
        : takesAll(takesAll)
    {
    }
    // Both walks let the child act on its parent's collection while the parent is walking over it.
    void LoadResources() override { Leave(); }
    void Update(int) override { Leave(); }

private:
    void Leave()
    {
        // Assumes the Leaver has a parent; in this file it is always created inside root.
        ActorCollection& siblings = GetParent()->GetActors();
        if (takesAll)
            siblings.Clear();
        else
            siblings.Remove(this);
    }
    bool takesAll;
};

TEST_F(ActorTest, AChildLeavingDuringAWalkEndsItsTurnCleanly)
{
    // The LoadResources walk over three children leaves two, so only one of the two Leavers is
    // removed during it.
    std::unique_ptr<Actor> root(MakeCompound("root", { MakeActor("first"), new Leaver(), new Leaver() }));
    root->LoadResources();
    EXPECT_EQ(root->GetActors().GetCount(), 2);
    // The clearing Leaver empties the collection during Update, removing the remaining Leaver and
    // itself, and the walk must still end; only root remains live.
    root->GetActors().Add(new Leaver(true));
    root->Update(10);
    EXPECT_TRUE(root->GetActors().IsEmpty());
    EXPECT_EQ(Actor::GetLiveActorCount(), 1);
}

TEST_F(ActorTest, KillListDefersDeletionToTheEndOfTheFrame)
{
    std::unique_ptr<Actor> root(MakeCompound("root", { MakeCompound("a", { MakeActor("a1") }), MakeActor("b") }));
    Actor* a = root->GetActors().Get(0);
    Actor* b = root->GetActors().Get(1);
    // Killing twice and killing a child of a killed actor must not queue anything twice or cause a
    // double deletion.
    a->Kill();
    a->Kill();
    a->GetActors().Get(0)->Kill(); // a child of a killed actor
    EXPECT_FALSE(a->IsAlive());
    EXPECT_TRUE(b->IsAlive());
    b->Kill();
    // Deleting b before DeleteKilledActors takes it off the kill list, so the list does not touch
    // freed memory.
    delete b; // deleted before the end of the frame: it leaves the list
    // Root, a and a1 remain until DeleteKilledActors frees a, which takes a1 with it.
    EXPECT_EQ(Actor::GetLiveActorCount(), 3);
    Actor::DeleteKilledActors();
    EXPECT_EQ(Actor::GetLiveActorCount(), 1);
    EXPECT_TRUE(root->GetActors().IsEmpty());
}

// The kill list deletes what its parent or nobody holds; an actor that
// another owner keeps (the skin scene's slot, an owning object collection)
// stays with that owner, alive, as it does when a script deletes it.
TEST_F(ActorTest, AKilledActorThatAnotherOwnerKeepsStaysWithIt)
{
    ObjectCollection collection;
    Actor* item = MakeActor("item");
    collection.Add(item);
    auto* skin = new Scene();
    SceneServices::SetSkinScene(skin);
    // item is owned by the collection and skin by SceneServices, so after DeleteKilledActors both
    // stay alive and remain with their owners.
    item->Kill();
    skin->Kill();
    Actor::DeleteKilledActors();
    EXPECT_EQ(Actor::GetLiveActorCount(), 2);
    EXPECT_TRUE(item->IsAlive());
    EXPECT_EQ(collection.Get(0), item);
    EXPECT_TRUE(skin->IsAlive());
    EXPECT_EQ(SceneServices::GetSkinScene(), skin);
    // The skin scene is cleared before the scene is deleted so SceneServices does not keep a
    // pointer to a freed scene.
    SceneServices::SetSkinScene(nullptr);
    delete skin;
}

TEST_F(ActorTest, CompletePaths)
{
    std::unique_ptr<Actor> root(MakeCompound("root", { MakeActor("child") }));
    root->SetBasePath("Levels/One");
    const Actor* child = root->GetActors().Get(0);
    struct Case {
        const char* path;
        const char* complete;
    };
    // A leading "#" is kept as is, and a leading slash or backslash makes the path absolute:
    // backslashes become slashes and "." is dropped. Other paths join the base path that the child
    // inherits from root, and ".." steps back one folder.
    for (const Case& c : std::initializer_list<Case> {
             { "", "" },
             { "#a", "#a" },
             { "/Images/./x.png", "Images/x.png" },
             { "\\Images\\x.png", "Images/x.png" },
             { "x.png", "Levels/One/x.png" },
             { "../Two/x.png", "Levels/Two/x.png" },
         })
        EXPECT_EQ(child->GetCompletePath(c.path), c.complete) << c.path;
    // An actor with no base path returns a relative path unchanged.
    EXPECT_EQ(Actor().GetCompletePath("x.png"), "x.png");
}

TEST_F(ActorTest, BasePathFollowsTheParentUnlessOwned)
{
    std::unique_ptr<Actor> first(MakeCompound("first"));
    std::unique_ptr<Actor> second(MakeCompound("second"));
    first->SetBasePath("First");
    second->SetBasePath("Second");
    // The follower has no base path of its own, so it and its grandchild take their parent's base
    // path and follow it when moved.
    auto* follower = new PathWatcher();
    follower->SetCompound(true);
    auto* grandchild = new PathWatcher();
    follower->GetActors().Add(grandchild);
    first->GetActors().Add(follower);
    EXPECT_EQ(grandchild->GetBasePath(), "First");
    const int before = grandchild->notifications;
    second->GetActors().Add(first->GetActors().Extract(0));
    EXPECT_EQ(grandchild->GetBasePath(), "Second");
    // Moving the subtree must notify the grandchild, not only change the value it reports.
    EXPECT_GT(grandchild->notifications, before);

    Actor* owner = MakeActor("owner");
    owner->SetBasePath("Own");
    first->GetActors().Add(owner);
    second->GetActors().Add(first->GetActors().Extract(0));
    // An actor with its own base path keeps it after moving to a parent with a different one.
    EXPECT_EQ(owner->GetBasePath(), "Own");
}

TEST_F(ActorTest, FindChildIsBreadthFirstAndSlashPathsGoOneLevelAPiece)
{
    // root: a (x: deep), x, b (a: deep2)
    std::unique_ptr<Actor> root(MakeCompound("root",
        { MakeCompound("a", { MakeCompound("x", { MakeActor("deep") }) }), MakeActor("x"),
            MakeCompound("b", { MakeActor("a") }) }));
    // Ignoring the shallow "x" does not hide it from FindChild.
    root->GetActors().SetIgnored(1, true);
    EXPECT_EQ(root->FindChild("x"), root->GetActors().Get(1)); // shallower and ignored still wins
    EXPECT_EQ(root->FindChild("deep")->GetName(), "deep");
    // The false argument limits the search to direct children, where "deep" is not.
    EXPECT_EQ(root->FindChild("deep", false), nullptr);
    EXPECT_EQ(root->FindChild("root"), nullptr);
    EXPECT_EQ(root->FindChild("b/a"), root->GetActors().Get(2)->GetActors().Get(0));
    // Each slash segment matches one level only: "deep" is a grandchild of "a", not a child.
    EXPECT_EQ(root->FindChild("a/deep"), nullptr);
    EXPECT_EQ(root->FindChild("a/x/deep")->GetName(), "deep");
    // An empty segment at the start or end of a path matches nothing.
    EXPECT_EQ(root->FindChild("/a"), nullptr); // the empty name first
    EXPECT_EQ(root->FindChild("a/"), nullptr);
}

TEST_F(ActorTest, IgnoredChildrenStayInTheTreeButOutOfTheWalks)
{
    std::unique_ptr<Actor> root(MakeCompound("root", { MakeActor("a"), MakeActor("b"), MakeActor("a") }));
    // Marks every child with that name, here slots 0 and 2.
    root->GetActors().SetIgnoredByName("a", true);
    EXPECT_TRUE(root->GetActors().IsIgnored(0));
    EXPECT_FALSE(root->GetActors().IsIgnored(1));
    EXPECT_TRUE(root->GetActors().IsIgnored(2));
    EXPECT_EQ(root->GetActors().FindByName("a"), root->GetActors().Get(0));
    // Ignored children are not counted: root and "b" make 2.
    EXPECT_EQ(root->GetTotalActors(), 2);
}

TEST_F(ActorTest, AttributesSetAndClearedRecursively)
{
    std::unique_ptr<Actor> root(MakeCompound("root", { MakeCompound("a", { MakeActor("b") }) }));
    // SetAttribute returns the bits of the given mask as they stand afterwards: 0x21 after setting
    // them, then 0 after clearing 0x01, while 0x20 stays set.
    EXPECT_EQ(root->SetAttribute(0x21, true), 0x21u);
    EXPECT_EQ(root->SetAttribute(0x01, false), 0u);
    EXPECT_TRUE(root->GetAttribute(0x20));
    EXPECT_FALSE(root->GetAttribute(0x01));
    root->SetAttributeRecursive(0x4, true);
    EXPECT_TRUE(root->FindChild("b")->GetAttribute(0x4));
    root->ClearAttributeRecursive(0x4);
    EXPECT_FALSE(root->FindChild("b")->GetAttribute(0x4));
}

TEST_F(ActorTest, CloneCopiesStateButNotChildrenAndCloneRecursiveCopiesChildren)
{
    std::unique_ptr<Graphic> source(MakeGraphic("source", true));
    source->SetPosition(Vector2(3, 4));
    source->SetTag("tag");
    source->SetBasePath("Base");
    source->GetAnimators().Create("Rotation");
    source->GetMarkers().Create("m", 4, MARKER_STOP);
    source->PlayAnimation(2);
    source->GetActors().Add(MakeGraphic("first"));
    source->GetActors().Add(MakeActor("second"));
    source->GetActors().SetIgnored(1, true);

    // Clone keeps the concrete class and copies the state, with markers owned by the copy's own
    // collection, but takes no children and no parent.
    std::unique_ptr<Actor> copy(source->Clone());
    ASSERT_EQ(copy->GetClassName(), "Zobrel::Graphic");
    const auto* graphic = static_cast<Graphic*>(copy.get());
    EXPECT_EQ(graphic->GetPosition(), Vector2(3, 4));
    EXPECT_EQ(copy->GetTag(), "tag");
    EXPECT_EQ(copy->GetBasePath(), "Base");
    EXPECT_TRUE(copy->IsCompound());
    EXPECT_NE(copy->GetAnimators().Find("Rotation"), nullptr);
    ASSERT_EQ(copy->GetMarkers().GetCount(), 1);
    EXPECT_EQ(copy->GetMarkers().Get(0)->GetOwner(), &copy->GetMarkers());
    EXPECT_TRUE(copy->IsPlaying());
    EXPECT_EQ(copy->GetCurrentTime(), 100);
    EXPECT_TRUE(copy->GetActors().IsEmpty());
    EXPECT_EQ(copy->GetParent(), nullptr);

    // CloneRecursive also copies the children, keeping each child's class and ignored flag, and
    // sets the copy as their parent.
    std::unique_ptr<Actor> deep(source->CloneRecursive());
    EXPECT_EQ(ChildNames(*deep), (std::vector<std::string> { "first", "second" }));
    EXPECT_EQ(deep->GetActors().Get(0)->GetClassName(), "Zobrel::Graphic");
    EXPECT_EQ(deep->GetActors().Get(1)->GetClassName(), "Zobrel::Actor");
    EXPECT_TRUE(deep->GetActors().IsIgnored(1));
    EXPECT_EQ(deep->GetActors().Get(0)->GetParent(), deep.get());
}

TEST_F(ActorTest, AssignFromAGraphicToAnActorCopiesTheActorPart)
{
    std::unique_ptr<Graphic> source(MakeGraphic("source"));
    source->SetSourcePath("Other.scene");
    Actor target;
    // Assign from a derived object copies the part that Actor defines, including name and source
    // path.
    target.Assign(source.get());
    EXPECT_EQ(target.GetName(), "source");
    EXPECT_EQ(target.GetSourcePath(), "Other.scene");
    EXPECT_FALSE(target.IsConsistent());
}

TEST_F(ActorDeathTest, AssignBetweenUnrelatedClassesIsFatal)
{
    // Unrelated classes are refused outright, while an Actor given to a Graphic gets past Actor's
    // part and is refused by Graphic's. A null source is fatal too; the regular expressions match
    // only the file in the failure message.
    EXPECT_EXIT(
        {
            Note note;
            Graphic graphic;
            graphic.Assign(&note);
        },
        ExitedWithCode(1), "Can't assign [A-Za-z:() ]*Note to Zobrel::Graphic");
    // An Actor is related to a Graphic: its part is copied, then Graphic's own
    // part refuses it.
    EXPECT_EXIT(
        {
            Actor actor;
            actor.SetName("copied");
            Graphic graphic;
            graphic.Assign(&actor);
        },
        ExitedWithCode(1), "Graphic\\.cpp\", line [0-9]+:");
    EXPECT_EXIT(Graphic().Assign(nullptr), ExitedWithCode(1), "Actor\\.cpp\", line [0-9]+:");
}

TEST_F(ActorTest, AdoptChildrenKeepsOrderAndWhereTheChildrenFindResources)
{
    std::unique_ptr<Actor> from(MakeCompound("from", { MakeActor("a"), MakeActor("b"), MakeActor("c") }));
    from->SetBasePath("Elsewhere");
    from->GetActors().SetIgnored(1, true);
    std::unique_ptr<Actor> to(MakeCompound("to", { MakeActor("old") }));
    // The adopted children replace "old" and keep their order, and the source is left empty.
    to->AdoptChildren(from.get());
    EXPECT_EQ(ChildNames(*to), (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_TRUE(from->GetActors().IsEmpty());
    // The ignored flag does not come along with the adopted children.
    EXPECT_FALSE(to->GetActors().IsIgnored(1));
    // Adopted children keep the base path they had, so they still find their resources.
    EXPECT_EQ(to->GetActors().Get(0)->GetBasePath(), "Elsewhere");
    EXPECT_EQ(to->GetActors().Get(0)->GetParent(), to.get());
}

// The source's children are copied before this actor's own are replaced.
TEST_F(ActorTest, AssignRecursiveFromADescendantCopiesItWhole)
{
    std::unique_ptr<Actor> root(MakeCompound("root", { MakeActor("x"), MakeCompound("s", { MakeActor("s1") }) }));
    // root becomes a copy of "s" with s1 as its child; x and the original s and s1 are freed, so
    // root and the copy of s1 are the two live actors.
    root->AssignRecursive(root->GetActors().Get(1));
    EXPECT_EQ(root->GetName(), "s");
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string> { "s1" }));
    EXPECT_EQ(Actor::GetLiveActorCount(), 2);
}

// Slots left empty by a grown count are passed by everywhere.
TEST_F(ActorTest, EmptySlotsArePassedByEverywhere)
{
    std::unique_ptr<Actor> root(MakeCompound("root", { MakeGraphic("a") }));
    // Growing the count leaves slot 1 null; slot 2 is then filled by Put, and the markers get an
    // empty slot the same way.
    root->GetActors().SetCount(3);
    root->GetActors().Put(2, MakeGraphic("c"));
    root->GetMarkers().Create("m", 2);
    root->GetMarkers().SetCount(3);
    auto* late = new Marker();
    late->SetFrame(9);
    root->GetMarkers().Put(2, late);

    root->SafeUpdate(120);
    root->Render();
    root->LoadExternalAssets();
    root->SetAttributeRecursive(1, true);
    root->OnBasePathChanged();
    // Root, "a" and "c": the empty slot is not counted.
    EXPECT_EQ(root->GetTotalActors(), 3);
    EXPECT_EQ(root->FindChild("c")->GetName(), "c");
    EXPECT_EQ(root->FindChild("missing"), nullptr);
    EXPECT_EQ(root->GetMarkers().FindByName("missing"), nullptr);
    EXPECT_EQ(root->GetMarkers().FindInsertionPlace(root->GetMarkers().Get(0)), 2);
    EXPECT_EQ(root->GetMarkers().GenerateMarkerName(), "1");

    std::unique_ptr<Actor> copy(root->CloneRecursive());
    // The recursive clone keeps the empty actor slot but drops the empty marker slot, leaving 2
    // markers.
    EXPECT_EQ(ChildNames(*copy), (std::vector<std::string> { "a", "(empty)", "c" }));
    EXPECT_EQ(copy->GetMarkers().GetCount(), 2);
}

// Every walk of the deepest tree allowed stays within the stack, in the
// sanitized build too; a level more is refused where it would be made.
TEST_F(ActorTest, TheDeepestTreeAllowedGoesThroughEveryWalk)
{
    std::unique_ptr<Actor> root(MakeCompound("root"));
    Actor* deepest = root.get();
    // Root has depth 1, so each step adds one level until the chain is MAX_TREE_DEPTH deep.
    for (int depth = 2; depth <= Actor::MAX_TREE_DEPTH; ++depth)
        deepest = deepest->GetActors().Add(MakeCompound("level"));
    // The depth is counted from the root down and the height from the root to the deepest leaf;
    // both equal the limit here.
    EXPECT_EQ(deepest->GetDepth(), Actor::MAX_TREE_DEPTH);
    EXPECT_EQ(root->GetHeight(), Actor::MAX_TREE_DEPTH);
    root->Update(10);
    root->LoadResources();
    root->SetBasePath("Deep");
    EXPECT_EQ(root->FindChild("missing"), nullptr);
    const std::unique_ptr<Actor> copy(root->CloneRecursive());
    EXPECT_EQ(copy->GetTotalActors(), Actor::MAX_TREE_DEPTH);
    MemoryStream stream;
    {
        OTextArchive archive(stream, 0);
        root->Write(archive);
    }
    EXPECT_NE(stream.GetContentsAsString().find("\"Zobrel::Actor\""), std::string::npos);

    // Adding to the deepest actor, inserting a two-level subtree under its parent and adopting
    // that subtree's children under it would each be one level too deep.
    const char* const tooDeep = "the tree would be deeper than 500 actors";
    EXPECT_EXIT(deepest->GetActors().Add(MakeActor("x")), ExitedWithCode(1), tooDeep);
    Actor* pair = MakeCompound("pair", { MakeActor("x") });
    // Runs in a child process, so pair is still free here and can be handed to holder next.
    EXPECT_EXIT(deepest->GetParent()->GetActors().Insert(0, pair), ExitedWithCode(1), tooDeep);
    std::unique_ptr<Actor> holder(MakeCompound("holder", { pair }));
    EXPECT_EXIT(deepest->AdoptChildren(holder.get()), ExitedWithCode(1), tooDeep);
    // Two levels higher, pair's children fit within the limit, and DescribeRefusedAdoption returns
    // an empty string for an adoption it allows.
    EXPECT_EQ(deepest->GetParent()->GetParent()->DescribeRefusedAdoption(holder.get()), "");
}

} // namespace
