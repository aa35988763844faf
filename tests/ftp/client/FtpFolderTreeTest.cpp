/*
 * Checks the linked tree that holds a remote folder's entries, first by hand and then as a server
 * listing fills it. The first two tests insert nodes directly and follow the raw links between
 * siblings, parents and the two end nodes of the top level. The last one has the client list a
 * real folder below a root node that the test inserted, once for one level and once for the whole
 * depth.
 */
#include "tests/ftp/client/FtpClientHarness.h"

#include "Clients/FolderTree.h"

using testing::ElementsAre;

namespace {

CFolderTreeEntry Entry(const std::wstring& name)
{
    return {name, L"/" + name, 1, QIcon()};
}

// Follows the forward links from the first child, so the names come in sibling order and
// grandchildren are left out. A node without children gives an empty list.
std::vector<std::wstring> ChildNames(const CFolderTree::SNode* node)
{
    std::vector<std::wstring> names;
    for (const CFolderTree::SNode* child = node->firstChild; child; child = child->nextSibling)
        names.push_back(child->data.name);
    return names;
}

} // namespace

TEST(FolderTree, InsertsTopLevelNodesBeforeAPosition)
{
    CFolderTree tree;
    const CFolderTree::iterator only = tree.Insert({}, Entry(L"b"));
    EXPECT_EQ(tree.head->nextSibling, only.node);
    EXPECT_EQ(tree.feet->previousSibling, only.node);
    EXPECT_EQ(only.node->parent, nullptr);

    // The position is the node that will follow the new one: here it is b, so the top level
    // becomes head, a, b.
    const CFolderTree::iterator first = tree.Insert({tree.head->nextSibling, false}, Entry(L"a"));
    EXPECT_EQ(tree.head->nextSibling, first.node);
    EXPECT_EQ(first.node->nextSibling, only.node);
    EXPECT_EQ(only.node->previousSibling, first.node);
    EXPECT_EQ(first.node->previousSibling, tree.head);
}

TEST(FolderTree, AppendsChildrenInCallOrderLinkedBothWays)
{
    CFolderTree tree;
    const CFolderTree::iterator root = tree.Insert({}, Entry(L"root"));
    const CFolderTree::sibling_iterator parent{root.node, false, nullptr};
    const auto one = tree.AppendChild(parent, Entry(L"one"));
    const auto two = tree.AppendChild(parent, Entry(L"two"));
    const auto three = tree.AppendChild(parent, Entry(L"three"));

    EXPECT_THAT(ChildNames(root.node), ElementsAre(L"one", L"two", L"three"));
    EXPECT_EQ(root.node->firstChild, one.node);
    EXPECT_EQ(root.node->lastChild, three.node);
    EXPECT_EQ(three.node->previousSibling, two.node);
    EXPECT_EQ(two.node->previousSibling, one.node);
    // Children have no end node before them as the top level has, so the first child's back link
    // is null.
    EXPECT_EQ(one.node->previousSibling, nullptr);
    EXPECT_EQ(two.parent, root.node);
    EXPECT_EQ(two.node->parent, root.node);
}

class FtpFolderTree : public testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Depths, FtpFolderTree, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Recursive" : "OneLevel";
                         });

TEST_P(FtpFolderTree, FillsTheTreeBelowTheRootFoldersFirst)
{
    const bool recursive = GetParam();
    CFtpRig rig(EFtpServer::Proftpd, Value::kStandard);
    ASSERT_TRUE(rig.Open());
    rig.Server().Write("site/z.txt", "z");
    rig.Server().Write("site/a/inner.txt", "i");
    rig.Server().Write("site/a/deeper/last.txt", "l");

    CFolderTree tree;
    const std::wstring folder = rig.Server().RemotePath("site");
    const CFolderTree::iterator root = tree.Insert({tree.head->nextSibling, false}, {folder, folder, 1, QIcon()});
    ASSERT_EQ(rig.Client().ListDirForTree(&tree, {root.node, false, nullptr}, folder, recursive), 1)
        << rig.Client().Dump();

    ASSERT_THAT(ChildNames(root.node), ElementsAre(L"a", L"z.txt"));
    const CFolderTree::SNode* const a = root.node->firstChild;
    EXPECT_EQ(a->data.isFolder, 1);
    EXPECT_EQ(a->data.path, folder + L"/a");
    EXPECT_FALSE(a->data.icon.isNull());
    // Without recursion the folder a is still listed as a node, but nothing is hung below it. The
    // return matters, since the checks further down need a to have children.
    if (!recursive) {
        EXPECT_EQ(a->firstChild, nullptr);
        return;
    }
    ASSERT_THAT(ChildNames(a), ElementsAre(L"deeper", L"inner.txt"));
    EXPECT_THAT(ChildNames(a->firstChild), ElementsAre(L"last.txt"));
}
