#include "tests/local/common/DiskFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace QB::Explorer {
// Only its address is used here: the clipboard keeps nodes without touching them.
class ITreeItem {};
} // namespace QB::Explorer

namespace {

using Clipboard = CDiskFixture;

TEST_F(Clipboard, CopiedPathsComeBackSortedWithTheirNodes)
{
    auto first = std::make_shared<QB::Explorer::ITreeItem>();
    auto gone = std::make_shared<QB::Explorer::ITreeItem>();
    const std::map<std::wstring, CItemHandle> items{{L"/w/b", CItemHandle(first)}, {L"/w/c", CItemHandle(gone)}};
    ASSERT_TRUE(Disk().CopyToClipboard({L"/w/c", L"/w/b", L"EXPLORERFTP:///x"}, items));
    EXPECT_TRUE(Disk().CanPaste());
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data("qbfile"), "/w/c;;/w/b;;EXPLORERFTP:///x");
    gone.reset();

    std::vector<std::wstring> others{L"stale"};
    std::vector<QB::Explorer::ITreeItem*> known{nullptr, nullptr, nullptr};
    Disk().GetClipboardFiles(others, known);
    EXPECT_EQ(others, std::vector<std::wstring>{L"EXPLORERFTP:///x"});
    EXPECT_EQ(known, (std::vector<QB::Explorer::ITreeItem*>{first.get(), nullptr}))
        << "a node that left the tree comes back as null";
}

TEST_F(Clipboard, AnotherOwnersClipboardLeavesTheListsAlone)
{
    QApplication::clipboard()->setText("plain");
    EXPECT_FALSE(Disk().CanPaste());
    std::vector<std::wstring> others{L"mine"};
    std::vector<QB::Explorer::ITreeItem*> known;
    Disk().GetClipboardFiles(others, known);
    EXPECT_EQ(others, std::vector<std::wstring>{L"mine"});

    EXPECT_FALSE(Disk().CopyToClipboard({}, {}));
    EXPECT_EQ(QApplication::clipboard()->text(), "plain");
}

} // namespace
