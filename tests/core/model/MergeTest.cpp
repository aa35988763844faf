/*
 * Checks how a fresh listing is merged into the children that a folder already has. The test
 * changes the entries on the pretended disk and refreshes the root; the file system builds new
 * data objects and the manager pairs them with existing nodes by name and kind. Paired nodes take
 * over the new values, unpaired nodes go and unpaired entries are added. The recorded events show
 * the order, and the count of live data objects shows that nothing leaks, even when a step throws.
 */
#include "ModelFixture.h"

#include "Explorer/Common/Exceptions.h"

using QB::Explorer::CAbstractData;
using Lines = std::vector<std::wstring>;

namespace {

class ModelMerge : public ModelTest {
protected:
    // Leaves four live data objects, the root and three entries, from which the counts in the
    // tests below start.
    ModelMerge()
    {
        fs->disk[L"root"] = {{L"a", 1}, {L"b", 0}, {L"c", 0}};
        ListRoot();
    }

    // Tells which entry of a listing a node received its values from, as the tests give the
    // entries different versions.
    int VersionOf(CFSTreeItem* node) { return static_cast<CTestData*>(node->GetData())->version; }
};

} // namespace

TEST_F(ModelMerge, FirstListingAddsEveryEntryInOrder)
{
    // The constructor has listed the root already, so a new tree is needed to see a first listing.
    Rebuild(new CTestFS);
    fs->disk[L"root"] = {{L"a", 1}, {L"b", 0}};
    Root()->Expand();
    EXPECT_EQ(Events(), (Lines{L"enable 0", L"add a,b", L"expand? root", L"enable 1"}));
    EXPECT_EQ(ChildNames(Root()), (Lines{L"a", L"b"}));
    EXPECT_EQ(Child(Root(), L"a")->GetParent(), Root());
    EXPECT_EQ(CTestData::live, 3);
}

// The children are only asked whether they expand. The three fresh objects are released after
// pairing, which brings the count back to four.
TEST_F(ModelMerge, UnchangedListingKeepsEveryNode)
{
    CFSTreeItem* a = Child(Root(), L"a");
    Root()->RefreshItem();
    EXPECT_EQ(Events(), (Lines{L"enable 0", L"expand? a", L"expand? b", L"expand? c", L"expand? root", L"enable 1"}));
    EXPECT_EQ(Child(Root(), L"a"), a);
    EXPECT_EQ(CTestData::live, 4);
}

// Existing children are visited in their own order a, b, c, so b goes between the others. New
// entries follow as one batch in listing order, which gives a, c, d, e and not the order of the
// listing.
TEST_F(ModelMerge, UpdatesRemovesAndAddsInTheOrderOfTheChildren)
{
    const CItemHandle b = Child(Root(), L"b")->GetHandle();
    CFSTreeItem* c = Child(Root(), L"c");
    fs->disk[L"root"] = {{L"d", 0}, {L"c", 0, 7}, {L"a", 1, 3}, {L"e", 1}};
    Root()->RefreshItem();

    EXPECT_EQ(Events(), (Lines{L"enable 0", L"expand? a", L"expand? b", L"remove b", L"expand? c", L"add d,e",
                               L"expand? root", L"enable 1"}));
    EXPECT_EQ(ChildNames(Root()), (Lines{L"a", L"c", L"d", L"e"}));
    EXPECT_EQ(Child(Root(), L"c"), c);
    EXPECT_EQ(VersionOf(c), 7);
    EXPECT_EQ(VersionOf(Child(Root(), L"a")), 3);
    EXPECT_EQ(b.Get(), nullptr);
    EXPECT_EQ(CTestData::live, 5);
}

// A file b and a folder b do not pair, so the old node goes and the new one lands at the end,
// behind c.
TEST_F(ModelMerge, AnEntryThatChangedKindIsANewNode)
{
    CFSTreeItem* oldB = Child(Root(), L"b");
    const CItemHandle handle = oldB->GetHandle();
    fs->disk[L"root"] = {{L"a", 1}, {L"b", 1}, {L"c", 0}};
    Root()->RefreshItem();
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(ChildNames(Root()), (Lines{L"a", L"c", L"b"}));
    EXPECT_EQ(Child(Root(), L"b")->IsFolder(), 1);
    EXPECT_NE(std::find(Events().begin(), Events().end(), L"remove b"), Events().end());
    EXPECT_NE(std::find(Events().begin(), Events().end(), L"add b"), Events().end());
}

TEST_F(ModelMerge, NamesThatDifferInCaseAreTwoEntries)
{
    fs->disk[L"root"] = {{L"a", 1}, {L"b", 0}, {L"c", 0}, {L"B", 0}, {L"C", 1}};
    Root()->RefreshItem();
    EXPECT_EQ(ChildNames(Root()), (Lines{L"a", L"b", L"c", L"B", L"C"}));
    // The last two lines are the question for the root and the return of painting, so the addition
    // is third from the end.
    EXPECT_EQ(Events()[Events().size() - 3], L"add B,C");
}

// The existing b pairs with the first entry of that name and gets version 1. The second b finds no
// partner left and is added at the end with version 2.
TEST_F(ModelMerge, DuplicateEntriesPairWithChildrenInOrder)
{
    fs->disk[L"root"] = {{L"a", 1}, {L"b", 0, 1}, {L"b", 0, 2}, {L"c", 0}};
    Root()->RefreshItem();
    EXPECT_EQ(ChildNames(Root()), (Lines{L"a", L"b", L"c", L"b"}));
    EXPECT_EQ(VersionOf(static_cast<CFSTreeItem*>(Root()->GetChildren()[1])), 1);
    EXPECT_EQ(VersionOf(static_cast<CFSTreeItem*>(Root()->GetChildren()[3])), 2);
}

// Afterwards the list holds only what the tree has adopted. The fresh a is released once its
// values are taken, and b and c go, which leaves the root, a and z.
TEST_F(ModelMerge, FreshListHoldsExactlyTheAdoptedObjects)
{
    CAbstractItems fresh{new CTestData(L"a", 1), new CTestData(L"z", 0)};
    CAbstractData* z = fresh[1];
    manager->OnItemsRefresh(Root()->GetData(), fresh, 0);
    EXPECT_EQ(fresh, CAbstractItems{z});
    EXPECT_EQ(Child(Root(), L"z")->GetData(), z);
    EXPECT_EQ(z->GetTreeItem(), Child(Root(), L"z"));
    EXPECT_EQ(CTestData::live, 3);
}

// The flag reaches one level down: the child folder is listed with 0, so the request does not pass
// on from there.
TEST_F(ModelMerge, RecursiveListingListsEveryChildAgainOnce)
{
    fs->disk[L"root/a"] = {{L"x", 0}};
    Child(Root(), L"a")->Expand();
    ClearRecords();
    fs->RefreshItems(Root()->GetData(), 1);
    EXPECT_EQ(fs->calls, (Lines{L"list root 1", L"list root/a 0"}));
    EXPECT_EQ(ChildNames(Child(Root(), L"a")), Lines{L"x"});
}

TEST_F(ModelMerge, ChildrenOfTheLocalRootAreNotAskedWhetherTheyExpand)
{
    Rebuild(new CTestFS(QB::Explorer::kLocalFS, L"Local"));
    fs->disk[L"Local"] = {{L"Documents", 1}, {L"/", 1}};
    Root()->Expand();
    ClearRecords();
    Root()->RefreshItem();
    EXPECT_EQ(Events(), (Lines{L"enable 0", L"expand? Local", L"enable 1"}));
}

// The throw happens before any change to the tree. Painting is switched on again, and the fresh
// objects on both sides of the null are released.
TEST_F(ModelMerge, ANullEntryThrowsAfterPaintingComesBackAndLosesNothing)
{
    CFSTreeItem* a = Child(Root(), L"a");
    CAbstractItems fresh{new CTestData(L"a", 1), nullptr, new CTestData(L"q", 0)};
    EXPECT_THROW(manager->OnItemsRefresh(Root()->GetData(), fresh, 0), CNullException);
    EXPECT_EQ(Events(), (Lines{L"enable 0", L"enable 1"}));
    EXPECT_TRUE(fresh.empty());
    EXPECT_EQ(ChildNames(Root()), (Lines{L"a", L"b", L"c"}));
    EXPECT_EQ(Child(Root(), L"a"), a);
    EXPECT_EQ(CTestData::live, 4);
}

// The update of b throws after a has been paired. No child is lost, and q is released without
// being added.
TEST_F(ModelMerge, AFailingUpdateKeepsTheChildrenAndReenablesPainting)
{
    auto* failing = new CTestData(L"b", 0);
    failing->failUpdate = true;
    CAbstractItems fresh{new CTestData(L"a", 1), failing, new CTestData(L"q", 0)};
    EXPECT_THROW(manager->OnItemsRefresh(Root()->GetData(), fresh, 0), CNullException);
    EXPECT_EQ(Events().back(), L"enable 1");
    EXPECT_EQ(ChildNames(Root()), (Lines{L"a", L"b", L"c"}));
    EXPECT_EQ(CTestData::live, 4);

    // The tree is whole: the next listing merges as usual.
    ClearRecords();
    fs->disk[L"root"] = {{L"a", 1}, {L"c", 0}};
    Root()->RefreshItem();
    EXPECT_EQ(ChildNames(Root()), (Lines{L"a", L"c"}));
}

// The view throws while b is being removed. The node still goes, but n is not added, so the root,
// a and c remain.
TEST_F(ModelMerge, AFailingViewDuringRemovalStillLetsTheNodeGo)
{
    hub.events.failRemove = true;
    fs->disk[L"root"] = {{L"a", 1}, {L"c", 0}, {L"n", 0}};
    EXPECT_THROW(Root()->RefreshItem(), CNullException);
    EXPECT_EQ(Events().back(), L"enable 1");
    EXPECT_EQ(ChildNames(Root()), (Lines{L"a", L"c"}));
    EXPECT_EQ(CTestData::live, 3);
}

TEST_F(ModelMerge, ListingForAFolderWithoutNodeThrowsAndReleasesTheListing)
{
    CTestData stray(L"stray", 1);
    CAbstractItems fresh{new CTestData(L"q", 0)};
    EXPECT_THROW(manager->OnItemsRefresh(&stray, fresh, 0), CNullException);
    EXPECT_EQ(Events(), (Lines{L"enable 0", L"enable 1"}));
    EXPECT_TRUE(fresh.empty());
    // The root with its three children and the stray folder on the stack; the entry q has been
    // released.
    EXPECT_EQ(CTestData::live, 5);
}
