/*
 * Checks what happens to a node that a pending command still names when a listing no longer
 * contains it. Each test builds the same small tree, holds a CItemGuard on some node, changes the
 * map that stands for the disk and lists the folder again. The node then leaves the tree, but
 * waits in the manager's parked list until the guard is gone and a later listing arrives.
 * CTestData::live counts the data objects, so it shows when a node is really released.
 */
#include "ModelFixture.h"

#include "Explorer/Model/ItemGuard.h"

#include <QCoreApplication>

#include <thread>

using Lines = std::vector<std::wstring>;

namespace {

// root / a / x / deep, and root / b.
class ModelParking : public ModelTest {
protected:
    // Expanding a and then x leaves five live data objects: root, a, b, x and deep. The counts in
    // the tests below start from that five.
    ModelParking()
    {
        fs->disk[L"root"] = {{L"a", 1}, {L"b", 0}};
        fs->disk[L"root/a"] = {{L"x", 1}};
        fs->disk[L"root/a/x"] = {{L"deep", 0}};
        ListRoot();
        Child(Root(), L"a")->Expand();
        Child(Child(Root(), L"a"), L"x")->Expand();
        ClearRecords();
    }

    // Looks the node up by name on each call, so it fails the test once a has left the tree. Tests
    // that go on using such a node keep its pointer beforehand.
    CFSTreeItem* A() { return Child(Root(), L"a"); }
    CFSTreeItem* X() { return Child(A(), L"x"); }
    /// Any listing of the manager gives parked nodes their chance to go.
    void MergeAgain() { Root()->RefreshItem(); }
};

} // namespace

TEST_F(ModelParking, ANodeNamedByACommandIsParkedUntilTheCommandIsGone)
{
    CFSTreeItem* b = Child(Root(), L"b");
    auto guard = std::make_unique<CItemGuard>(b);
    EXPECT_EQ(b->GetPendingCount(), 1);

    fs->disk[L"root"] = {{L"a", 1}};
    Root()->RefreshItem();
    EXPECT_EQ(ChildNames(Root()), Lines{L"a"});
    EXPECT_EQ(manager->GetParkedNodes(), std::vector<CFSTreeItem*>{b});
    // Parked means out of the tree: handles to the node already give null, while its path can
    // still be read through its parent.
    EXPECT_EQ(b->GetHandle().Get(), nullptr);
    EXPECT_EQ(b->GetFullPath(), L"root/b");

    MergeAgain();
    EXPECT_EQ(manager->GetParkedNodes().size(), 1u);
    const int withB = CTestData::live;

    // Dropping the guard frees nothing by itself. The count stays at 5 until the next listing and
    // only then falls to 4.
    guard.reset();
    EXPECT_EQ(CTestData::live, withB);
    MergeAgain();
    EXPECT_TRUE(manager->GetParkedNodes().empty());
    EXPECT_EQ(CTestData::live, withB - 1);
}

TEST_F(ModelParking, ACommandBelowANodeParksTheWholeSubtree)
{
    auto* deep = static_cast<CFSTreeItem*>(X()->GetChildren()[0]);
    CItemGuard guard(deep);
    CFSTreeItem* a = A();
    // The guard counts on deep alone, so a has no pending command of its own. The subtree check is
    // what makes a park as a whole, with x and deep still below it.
    EXPECT_EQ(a->GetPendingCount(), 0);
    EXPECT_TRUE(a->IsPendingInSubtree());

    fs->disk[L"root"] = {{L"b", 0}};
    Root()->RefreshItem();
    EXPECT_EQ(manager->GetParkedNodes(), std::vector<CFSTreeItem*>{a});
    EXPECT_EQ(deep->GetHandle().Get(), nullptr);
    EXPECT_EQ(deep->GetFullPath(), L"root/a/x/deep");
    EXPECT_EQ(CTestData::live, 5);
}

TEST_F(ModelParking, TheFolderOfAParkedNodeStaysReadableWhenItLeavesTooAndGoesAfterIt)
{
    auto guard = std::make_unique<CItemGuard>(static_cast<CFSTreeItem*>(X()->GetChildren()[0]));
    CFSTreeItem* deep = guard->Get();
    fs->disk[L"root/a/x"] = {};
    X()->RefreshItem();
    EXPECT_EQ(manager->GetParkedNodes(), std::vector<CFSTreeItem*>{deep});

    // Nothing pending is left below a, so it goes at once; the parked node still reaches its ancestors.
    fs->disk[L"root"] = {{L"b", 0}};
    Root()->RefreshItem();
    EXPECT_EQ(ChildNames(Root()), Lines{L"b"});
    EXPECT_EQ(deep->GetFullPath(), L"root/a/x/deep");
    EXPECT_EQ(deep->GetParentNode()->GetName(), L"x");
    // These are root, b, deep and the ancestors x and a, which deep keeps alive without their
    // being parked. Once deep goes they follow it, which leaves 2.
    EXPECT_EQ(CTestData::live, 5);

    guard.reset();
    MergeAgain();
    EXPECT_TRUE(manager->GetParkedNodes().empty());
    EXPECT_EQ(CTestData::live, 2);
}

TEST_F(ModelParking, AGuardKeepsAReleasedNodeReadableAndCountsOnlyWhileItLives)
{
    CFSTreeItem* b = Child(Root(), L"b");
    CItemGuard first(b);
    CItemGuard second(b->GetData());
    EXPECT_EQ(b->GetPendingCount(), 2);
    // Moving hands the count over instead of adding one, so it stays at 2; assigning an empty
    // guard to second then gives one back.
    CItemGuard moved(std::move(first));
    EXPECT_EQ(b->GetPendingCount(), 2);
    second = CItemGuard();
    EXPECT_EQ(b->GetPendingCount(), 1);
    EXPECT_EQ(CItemGuard(static_cast<CFSTreeItem*>(nullptr)).Get(), nullptr);
    // This data object belongs to no node, so a guard made from it stays empty, like one made from
    // null.
    CTestData stray(L"s", 0);
    EXPECT_EQ(CItemGuard(&stray).Get(), nullptr);

    // A deleted connection goes at once, guards or not; what a guard holds stays readable until it lets go.
    Root()->GetChildren().pop_back();
    b->Release();
    EXPECT_EQ(b->GetName(), L"b");
    EXPECT_EQ(b->GetParentNode(), Root());
}

TEST_F(ModelParking, AWorkerThatDropsTheLastGuardLeavesTheNodeToTheGuiThread)
{
    CFSTreeItem* b = Child(Root(), L"b");
    auto guard = std::make_unique<CItemGuard>(b);
    // Released while guarded, as a deleted connection root is: the worker's guard holds the last reference.
    Root()->GetChildren().pop_back();
    b->Release();
    const int before = CTestData::live;

    // The count is read after the join but before events are served, so it must be unchanged. The
    // object goes only when this thread runs its queue.
    std::thread worker([&guard] { guard.reset(); });
    worker.join();
    EXPECT_EQ(CTestData::live, before);
    EXPECT_TRUE(ProcessEventsUntil([&] { return CTestData::live == before - 1; }));
    EXPECT_EQ(CTestData::lastDestroyedIn, std::this_thread::get_id());
}

TEST_F(ModelParking, AListingForAParkedFolderAddsNothing)
{
    CItemGuard guard(X());
    CFSTreeItem* x = X();
    // Only the listing of x is queued. The flag goes back at once, so that the listing of a is
    // answered immediately and parks x before its own answer arrives.
    fs->deferred = true;
    x->RefreshItem();
    fs->deferred = false;
    fs->disk[L"root/a"] = {};
    A()->RefreshItem();
    ASSERT_EQ(manager->GetParkedNodes(), std::vector<CFSTreeItem*>{x});
    const int before = CTestData::live;

    ClearRecords();
    fs->disk[L"root/a/x"] = {{L"deep", 0}, {L"late", 0}};
    fs->Deliver();
    EXPECT_EQ(Events(), (Lines{L"enable 0", L"enable 1"}));
    // The late answer names deep and late, yet x keeps its single child and the fresh data objects
    // are released again.
    EXPECT_EQ(x->GetChildren().size(), 1u);
    EXPECT_EQ(CTestData::live, before);
}

TEST_F(ModelParking, AParkedFolderWhoseCommandEndedBeforeItsListingArrivedIsNotRead)
{
    CFSTreeItem* x = X();
    auto guard = std::make_unique<CItemGuard>(x);
    fs->deferred = true;
    x->RefreshItem();
    fs->deferred = false;
    fs->disk[L"root/a"] = {};
    A()->RefreshItem();
    ASSERT_EQ(manager->GetParkedNodes(), std::vector<CFSTreeItem*>{x});

    // With the guard gone, x is parked with nothing holding it. The arriving listing lets x and
    // deep go instead of filling x, which leaves root, a and b.
    guard.reset();
    fs->disk[L"root/a/x"] = {{L"late", 0}};
    fs->Deliver();
    EXPECT_TRUE(manager->GetParkedNodes().empty());
    EXPECT_EQ(CTestData::live, 3);
}

TEST_F(ModelParking, ReleasingTheManagerReleasesParkedNodes)
{
    {
        // The guard ends with this block, but no listing follows, so b is still parked when the
        // fixture is torn down.
        CItemGuard guard(Child(Root(), L"b"));
        fs->disk[L"root"] = {{L"a", 1}};
        Root()->RefreshItem();
    }
    EXPECT_EQ(manager->GetParkedNodes().size(), 1u);
    // The fixture releases root and manager and finds no data object left.
}
