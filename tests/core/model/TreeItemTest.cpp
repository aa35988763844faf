/*
 * Checks single tree nodes and the grouping of a selection by manager. The fixture lists only the
 * root, so each test decides which folders get listed by expanding them, and reads the file
 * system's call record to see what was really asked. Listing state matters throughout: it decides
 * whether a node can expand, whether a refresh does anything and which nodes a tree refresh
 * reaches.
 */
#include "ModelFixture.h"

#include "Explorer/Common/Exceptions.h"
#include "Explorer/Model/ItemGroups.h"

using QB::Explorer::ITreeItem;
using Lines = std::vector<std::wstring>;

namespace {

class ModelTreeItem : public ModelTest {
protected:
    ModelTreeItem()
    {
        fs->disk[L"root"] = {{L"folder", 1}, {L"empty", 1}, {L"file", 0}};
        fs->disk[L"root/folder"] = {{L"inner", 1}};
        fs->disk[L"root/folder/inner"] = {{L"leaf", 0}};
        ListRoot();
    }
};

} // namespace

TEST_F(ModelTreeItem, CanExpandAsksTheDataOnlyUntilTheFolderIsListed)
{
    CFSTreeItem* empty = Child(Root(), L"empty");
    CFSTreeItem* file = Child(Root(), L"file");
    static_cast<CTestData*>(file->GetData())->hasChildren = 1;
    // A file never expands, even though its data claims to have children.
    EXPECT_EQ(file->CanExpand(), 0);
    EXPECT_EQ(empty->CanExpand(), 1);
    static_cast<CTestData*>(empty->GetData())->hasChildren = 0;
    EXPECT_EQ(empty->CanExpand(), 0);
    static_cast<CTestData*>(empty->GetData())->hasChildren = 1;
    empty->Expand();
    // Once listed, the folder's actual children decide: there are none, so the 1 in the data no
    // longer counts.
    EXPECT_EQ(empty->CanExpand(), 0);
    EXPECT_EQ(Root()->CanExpand(), 1);
}

TEST_F(ModelTreeItem, ExpandListsOnceAndRefreshOnlyWhatWasListed)
{
    CFSTreeItem* folder = Child(Root(), L"folder");
    // A folder that was not listed yet has nothing to refresh, so no call is made. The first
    // Expand lists it, the second does not, and after that a refresh asks again.
    folder->RefreshItem();
    EXPECT_TRUE(fs->calls.empty());
    folder->Expand();
    folder->Expand();
    EXPECT_EQ(fs->calls, Lines{L"list root/folder 0"});
    folder->RefreshItem();
    EXPECT_EQ(fs->calls.size(), 2u);
    EXPECT_EQ(folder->IsListed(), 1);
}

TEST_F(ModelTreeItem, RefreshTreeListsEveryListedNodeBelow)
{
    CFSTreeItem* folder = Child(Root(), L"folder");
    folder->Expand();
    Child(folder, L"inner")->Expand();
    ClearRecords();
    Root()->RefreshTree();
    // Parents come before their children. The folder named empty is missing because it was never
    // expanded.
    EXPECT_EQ(fs->calls, (Lines{L"list root 0", L"list root/folder 0", L"list root/folder/inner 0"}));
}

TEST_F(ModelTreeItem, AncestorsAndDescendants)
{
    CFSTreeItem* folder = Child(Root(), L"folder");
    folder->Expand();
    CFSTreeItem* inner = Child(folder, L"inner");
    EXPECT_TRUE(inner->IsDescendantOf(inner));
    EXPECT_TRUE(inner->IsDescendantOf(Root()));
    EXPECT_FALSE(folder->IsDescendantOf(inner));
    EXPECT_THROW(inner->IsDescendantOf(nullptr), CNullException);
    // HasAncestorIn leaves out the node itself, while IsDescendantOf above counts it.
    EXPECT_FALSE(inner->HasAncestorIn({inner}));
    EXPECT_TRUE(inner->HasAncestorIn({Child(Root(), L"file"), Root()}));
    EXPECT_FALSE(inner->HasAncestorIn({Child(Root(), L"file")}));
}

TEST_F(ModelTreeItem, FixedAnswers)
{
    CFSTreeItem* file = Child(Root(), L"file");
    EXPECT_THROW(file->AddChild(nullptr), CFunctionCannotUseHereException);
    EXPECT_EQ(file->GetItemKind(), 0u);
    EXPECT_EQ(file->IsEnabled(), 1);
    EXPECT_EQ(file->GetItemType(), 2);
    EXPECT_EQ(file->GetFullPath(), L"root/file");
    EXPECT_EQ(file->GetRootName(), L"root");
    EXPECT_EQ(file->GetConnectionName(), L"");
    EXPECT_EQ(file->GetIFSManager(), manager);
    EXPECT_EQ(file->GetFSManager(), manager);
    EXPECT_EQ(file->IsRoot(), 0);
    EXPECT_EQ(Root()->IsRoot(), 1);
    EXPECT_EQ(file->GetAliveMarker(), 10);
}

TEST_F(ModelTreeItem, HandlesGoNullWhenTheNodeLeavesTheTree)
{
    CFSTreeItem* file = Child(Root(), L"file");
    const CItemHandle handle = MakeItemHandle(file);
    EXPECT_EQ(handle.Get(), file);
    EXPECT_EQ(MakeItemHandle(nullptr).Get(), nullptr);
    fs->disk[L"root"] = {{L"folder", 1}, {L"empty", 1}};
    Root()->RefreshItem();
    EXPECT_EQ(handle.Get(), nullptr);
}

TEST_F(ModelTreeItem, OpeningALocalFileLinksNothing)
{
    Child(Root(), L"file")->Open();
    EXPECT_EQ(fs->calls, Lines{L"open file"});
    ASSERT_EQ(hub.documents.size(), 1u);
    EXPECT_EQ(hub.documents[0]->GetPath(), L"copies/file");
    EXPECT_TRUE(hub.links.empty());
}

TEST_F(ModelTreeItem, ReleaseTakesTheWholeSubtree)
{
    CFSTreeItem* folder = Child(Root(), L"folder");
    folder->Expand();
    Child(folder, L"inner")->Expand();
    EXPECT_EQ(CTestData::live, 6);
    // The folder is taken out of the root's list first, so that the root does not release it a
    // second time at the end. Releasing it takes inner and leaf along: 6 - 3 = 3.
    Root()->GetChildren().erase(Root()->GetChildren().begin());
    folder->Release();
    EXPECT_EQ(CTestData::live, 3);
}

TEST(ModelItemGroups, GroupsBySelectionOrderOfManagers)
{
    CTestHub hub;
    auto* firstFS = new CTestFS(QB::Explorer::kLocalFS, L"one");
    auto* secondFS = new CTestFS(QB::Explorer::kLocalFS, L"two");
    auto* first = new CFSManager(&hub, firstFS, L"");
    auto* second = new CFSManager(&hub, secondFS, L"");
    firstFS->disk[L"one"] = {{L"a", 0}, {L"b", 0}};
    first->GetRoot()->Expand();
    ITreeItem* a = first->GetRoot()->GetChildren()[0];
    ITreeItem* b = first->GetRoot()->GetChildren()[1];
    ITreeItem* two = second->GetRoot();

    // Groups are numbered in the order in which their managers first appear: two opens group 0, a
    // opens group 1, null is skipped and b joins group 1. Adding a again therefore returns 1, and
    // null gives -1.
    CItemGroups groups({two, a, nullptr, b});
    EXPECT_EQ(groups.GetCount(), 2);
    EXPECT_EQ(groups.GetManager(0), second);
    EXPECT_EQ(groups.GetManager(1), first);
    EXPECT_THROW(groups.GetManager(2), COutOfRangeException);
    EXPECT_THROW(groups.GetManager(-1), COutOfRangeException);
    EXPECT_EQ(groups.Add(a), 1);
    EXPECT_EQ(groups.Add(nullptr), -1);

    CItemGroups none({});
    EXPECT_EQ(none.GetCount(), 0);
    // An item whose manager has no group yet opens one, here with index 0.
    EXPECT_EQ(none.Add(a), 0);
    EXPECT_EQ(none.GetCount(), 1);

    // This test has no fixture, so it releases each root and then its manager by hand. The live
    // count of 0 proves that nothing is left.
    for (CFSManager* manager : {first, second}) {
        manager->GetRoot()->Release();
        manager->Release();
    }
    EXPECT_EQ(CTestData::live, 0);
}
