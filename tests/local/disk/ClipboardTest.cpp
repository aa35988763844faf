/*
 * Checks the round trip of path lists through the system clipboard, and the system watcher that
 * the factory hands out. CopyToClipboard stores the paths under the format "qbfile", joined by
 * ";;", and GetClipboardFiles splits and sorts them.
 */
#include "tests/local/common/DiskFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace {

using Clipboard = CDiskFixture;

TEST_F(Clipboard, CopiedPathsComeBackSorted)
{
    ASSERT_TRUE(Disk().CopyToClipboard({L"/w/c", L"/w/b", L"EXPLORERFTP:///x"}, {}));
    EXPECT_TRUE(Disk().CanPaste());
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data("qbfile"), "/w/c;;/w/b;;EXPLORERFTP:///x");
    // Both lists start filled to show that reading replaces their content.
    std::vector<std::wstring> others{L"stale"};
    std::vector<QB::Explorer::ITreeItem*> known{nullptr};
    Disk().GetClipboardFiles(others, known);
    EXPECT_EQ(others, (std::vector<std::wstring>{L"/w/b", L"/w/c", L"EXPLORERFTP:///x"}));
    EXPECT_TRUE(known.empty());
}

TEST_F(Clipboard, AnotherOwnersClipboardLeavesTheListsAlone)
{
    // Plain text carries no "qbfile" data, so CanPaste is false and the caller's list keeps its
    // entry.
    QApplication::clipboard()->setText("plain");
    EXPECT_FALSE(Disk().CanPaste());
    std::vector<std::wstring> others{L"mine"};
    std::vector<QB::Explorer::ITreeItem*> known;
    Disk().GetClipboardFiles(others, known);
    EXPECT_EQ(others, std::vector<std::wstring>{L"mine"});

    // Copying nothing fails without clearing what the clipboard holds.
    EXPECT_FALSE(Disk().CopyToClipboard({}, {}));
    EXPECT_EQ(QApplication::clipboard()->text(), "plain");
}

TEST_F(Clipboard, TheInactiveWatcherKeepsNoHandlers)
{
    QB::Explorer::ISystemWatcher& watcher = *CLocalFSFactory::Instance().GetSystemWatcher();
    EXPECT_EQ(&watcher, CLocalFSFactory::Instance().GetSystemWatcher());
    watcher.AddEventsHandler(nullptr);
    EXPECT_FALSE(watcher.RemoveEventsHandler(nullptr));
}

} // namespace
