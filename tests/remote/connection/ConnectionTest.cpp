/*
 * Runs the main work on a remote connection, from listing, transfers and opening to renaming,
 * copying and deleting, over FTP, FTPS and SFTP, and checks the outcome on the server or on the
 * local disk, not just in the tree. A test usually fills the server, starts the component on its
 * record and expands folders before it touches their children, because a child has a node only
 * once its folder is listed. Nodes are mostly looked up again after a wait instead of being kept.
 * The tests at the end use a server that stalls, to check that stopping and removing a connection
 * do not hang on an unfinished listing.
 */
#include "AnyServer.h"

#include "../../core/questions/DialogDriver.h"
#include "Clients/FolderTree.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Host/HostApplication.h"
#include "Lib/Strings.h"
#include "SDK/Document.h"
#include "SDK/DocumentManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTest>

namespace {

// A missing file reads as empty, so this can be polled before a download has created the file.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folders above the file first. The file is closed on return, so its data is on disk
// before a caller uploads it.
void WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// Keeps the order of the tree, so comparing the result checks the order and also that nothing else
// is listed.
std::vector<std::wstring> Names(CFSTreeItem* node)
{
    std::vector<std::wstring> names;
    for (QB::Explorer::ITreeItem* child : node->GetChildren())
        names.push_back(child->GetName());
    return names;
}

/// Opens the remote file as a double click does; its copy in the mirror folder once the editor holds it, else nothing.
QString OpenFromMirror(CFSTreeItem* page, const QString& mirror)
{
    page->Open();
    // Composes the mirror path from the local folder and the node's full remote path. cleanPath
    // folds a doubled slash: a mirror of /tmp/m and a full path of /docs/page.txt give
    // /tmp/m/docs/page.txt. FindDocument needs the same spelling that the editor was given.
    const std::wstring mirrored = ToWString(QDir::cleanPath(mirror + "/" + ToQString(page->GetFullPath())));
    QB::SDK::IDocumentManager& documents = *CHostApplication::Instance()->GetDocumentManager();
    return WaitFor([&] { return documents.FindDocument(mirrored) != nullptr; }) ? ToQString(mirrored) : QString();
}

/// Clicks Remove in the question about a single entry.
CDialogDriver AgreeToRemove()
{
    return CDialogDriver([](QDialog& dialog) {
        QPushButton* remove = FindButton(dialog, "&Remove");
        ASSERT_NE(remove, nullptr);
        QTest::mouseClick(remove, Qt::LeftButton);
    });
}

} // namespace

// Ends each test name with the kind, such as Sftp, so that a failure tells which server it came
// from. gtest wants these suffixes unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Kinds, CAnyServerTest, testing::Values(ERemoteKind::Ftp, ERemoteKind::Ftps, ERemoteKind::Sftp),
                         [](const testing::TestParamInfo<ERemoteKind>& info) { return RemoteKindName(info.param); });

TEST_P(CAnyServerTest, StoredConnectionListsItsRemoteFolder)
{
    ASSERT_TRUE(Server().Write("index.html", "<p>home</p>"));
    ASSERT_TRUE(Server().Write("sub/a.txt", "a"));
    StartComponent(Server().Record());

    CFSTreeItem* servers = ServersRoot();
    ASSERT_NE(servers, nullptr);
    EXPECT_EQ(servers->GetName(), L"FTP/SFTP Servers");
    // The entry for a new connection stands before the stored ones, and the connection carries the
    // name of its server.
    const std::vector<std::wstring> expected = {L"<Create new>", ToWString(Server().Name())};
    EXPECT_EQ(Names(servers), expected);

    CFSTreeItem* root = ConnectionRoot();
    ASSERT_TRUE(Expand(root));
    // Looked up again, because the pointer was taken before the listing changed the tree.
    root = ConnectionRoot();
    ASSERT_NE(Child(root, L"index.html"), nullptr);
    CFSTreeItem* sub = Child(root, L"sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->IsFolder());
    ASSERT_TRUE(Expand(sub));
    // The whole list is compared, so a stray entry such as . or .. would fail here.
    EXPECT_EQ(Names(Child(ConnectionRoot(), L"sub")), std::vector<std::wstring>{L"a.txt"});
}

TEST_F(CConnectionTest, AFolderTreeRequestMakesTheFolderTheLastTopLevelNode)
{
    ASSERT_TRUE(m_server->Write("site/a.txt", "a"));
    StartComponent(m_server->Record());
    CFSManager* const manager = ConnectionManager();
    ASSERT_NE(manager, nullptr);

    CFolderTree tree;
    // Already in the tree, so that the test can tell a folder added at the end from one put at the
    // front.
    tree.Insert({}, CFolderTreeEntry(L"earlier", L"earlier", 1, QIcon()));
    const std::wstring folder = m_server->RemotePath("site");
    // The result is read straight after this call and without a wait, so the tree has to be filled
    // by the time it returns.
    manager->GetAbstractFS()->FillFolderTree(folder, &tree, 0);

    // The top level lies between the two marker nodes head and feet, so the last real node is the
    // one before feet. With an empty top level that would be head itself, which the next check
    // rules out.
    const CFolderTree::SNode* const last = tree.feet->previousSibling;
    ASSERT_NE(last, tree.head);
    EXPECT_EQ(last->data.name, folder);
    EXPECT_EQ(last->data.path, folder);
    EXPECT_EQ(last->previousSibling->data.name, L"earlier");
    // Together with the lines above this shows that the top level holds exactly two nodes, the
    // earlier one and the folder.
    EXPECT_EQ(tree.head->nextSibling, last->previousSibling);
    ASSERT_NE(last->firstChild, nullptr);
    EXPECT_EQ(last->firstChild->data.name, L"a.txt");
}

TEST_P(CAnyServerTest, UploadAndDownloadLandWhereTheyBelong)
{
    ASSERT_TRUE(Server().Write("sub/keep.txt", "kept"));
    StartComponent(Server().Record());
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CFSTreeItem* sub = Child(ConnectionRoot(), L"sub");
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(Expand(sub));

    // After a folder was listed, an upload into the root still lands in the root.
    const QString local = m_local.filePath("new page.html");
    // The space in the name and the line end in the middle of the content have to arrive
    // unchanged.
    WriteFile(local, "fresh \r\n bytes");
    ConnectionManager()->UploadFiles(ConnectionRoot(), {ToWString(local)});
    ASSERT_TRUE(WaitForChild(ConnectionRoot(), L"new page.html", true));
    EXPECT_EQ(Server().Read("new page.html"), "fresh \r\n bytes");
    // The file would be here if the upload went to the folder that was listed last.
    EXPECT_FALSE(Server().Exists("sub/new page.html"));

    const QString downloads = m_local.filePath("downloads");
    QDir().mkpath(downloads);
    CFSTreeItem* kept = Child(Child(ConnectionRoot(), L"sub"), L"keep.txt");
    ASSERT_NE(kept, nullptr);
    ConnectionManager()->DownloadTo(kept, ToWString(downloads), 1);
    // The upload above shows in the tree, but a download does not, so the local file is polled. It
    // is compared by content, since a file that has only been created would not do.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(downloads + "/keep.txt") == "kept"; }));
}

TEST_P(CAnyServerTest, TheHostsTransferListsGoUpAndComeDown)
{
    StartComponent(Server().Record());
    QB::Explorer::IAbstractFS* const fs = ConnectionManager()->GetAbstractFS();
    const QString up = m_local.filePath("up");
    WriteFile(up + "/a.txt", "a");
    WriteFile(up + "/deep/b.txt", "b");
    const auto remote = [&](const QString& relative) { return Server().RemotePath(relative); };
    // Each entry holds a local path, a remote path and a mark that is 1 for a folder. A folder to
    // be made has no local path and comes before the files that go into it. The folder site has no
    // entry of its own, so it has to come into being along with site/deep.
    fs->UploadList({{L"", remote("site/deep"), 1},
                    {ToWString(up + "/a.txt"), remote("site/a.txt"), 0},
                    {ToWString(up + "/deep/b.txt"), remote("site/deep/b.txt"), 0}});
    // Waits for the last entry of the list; a.txt stands before it and is expected to be there by
    // then.
    ASSERT_TRUE(WaitFor([&] { return Server().Read("site/deep/b.txt") == "b"; }));
    EXPECT_EQ(Server().Read("site/a.txt"), "a");

    // The host names the folder that receives a download first.
    bool ended = false;
    // Connected before the download starts, so that a quick end is not missed. It is declared
    // after ended and so is cut off before that variable goes out of scope.
    const boost::signals2::scoped_connection listDone = Component().sigListDownloaded.connect([&] { ended = true; });
    const QString down = m_local.filePath("down");
    fs->DownloadList({{ToWString(down + "/"), L"", 1},
                      {ToWString(down + "/deep"), remote("site/deep"), 1},
                      {ToWString(down + "/a.txt"), remote("site/a.txt"), 0},
                      {ToWString(down + "/deep/b.txt"), remote("site/deep/b.txt"), 0}});
    ASSERT_TRUE(WaitFor([&] { return ended; }));
    EXPECT_EQ(ReadFile(down + "/a.txt"), "a");
    EXPECT_EQ(ReadFile(down + "/deep/b.txt"), "b");
}

TEST_P(CAnyServerTest, OpeningARemoteFileFetchesItIntoTheMirrorAndOpensIt)
{
    ASSERT_TRUE(Server().Write("docs/page.txt", "remote text"));
    CConnectionRecord record = Server().Record();
    // The mirror folder does not exist yet, so opening the file has to create it together with
    // docs below it.
    record.SetProperty(Key::kLocalFolder, ToWString(m_local.filePath("mirror")));
    StartComponent(record);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CFSTreeItem* docs = Child(ConnectionRoot(), L"docs");
    ASSERT_TRUE(Expand(docs));
    CFSTreeItem* page = Child(Child(ConnectionRoot(), L"docs"), L"page.txt");
    ASSERT_NE(page, nullptr);

    const QString mirrored = OpenFromMirror(page, m_local.filePath("mirror"));
    ASSERT_FALSE(mirrored.isEmpty());
    EXPECT_EQ(ReadFile(mirrored), "remote text");
}

// A stored connection without a transfer type, as the store loads one whose key is missing: its files still open and
// its uploads still go up, instead of ending without a word.
TEST_P(CAnyServerTest, AConnectionStoredWithoutATransferTypeOpensAndUploadsItsFiles)
{
    ASSERT_TRUE(Server().Write("page.txt", "remote text"));
    CConnectionRecord record = Server().Record();
    record.SetProperty(Key::kTransferType, L"");
    record.SetProperty(Key::kLocalFolder, ToWString(m_local.filePath("mirror")));
    StartComponent(record);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CFSTreeItem* page = Child(ConnectionRoot(), L"page.txt");
    ASSERT_NE(page, nullptr);

    ASSERT_FALSE(OpenFromMirror(page, m_local.filePath("mirror")).isEmpty());

    const QString local = m_local.filePath("sent.txt");
    WriteFile(local, "sent");
    // Checks the other direction as well, since the missing transfer type concerns uploads as much
    // as opening.
    ConnectionManager()->UploadFiles(ConnectionRoot(), {ToWString(local)});
    ASSERT_TRUE(WaitForChild(ConnectionRoot(), L"sent.txt", true));
    EXPECT_EQ(Server().Read("sent.txt"), "sent");
}

TEST_P(CAnyServerTest, NewFolderRenameAndDeleteChangeTheServer)
{
    StartComponent(Server().Record());
    ASSERT_TRUE(Expand(ConnectionRoot()));

    ConnectionManager()->CreateNew(ConnectionRoot(), 1);
    ASSERT_TRUE(WaitForChild(ConnectionRoot(), L"NewFolder", true));
    EXPECT_TRUE(Server().IsFolder("NewFolder"));

    Child(ConnectionRoot(), L"NewFolder")->Rename(L"Renamed");
    ASSERT_TRUE(WaitForChild(ConnectionRoot(), L"Renamed", true));
    EXPECT_TRUE(Server().IsFolder("Renamed"));
    EXPECT_FALSE(Server().Exists("NewFolder"));

    // The single entry is asked about, and the person agrees.
    const CDialogDriver agree = AgreeToRemove();
    CFSTreeItem* renamed = Child(ConnectionRoot(), L"Renamed");
    renamed->Delete({renamed});
    ASSERT_TRUE(WaitForChild(ConnectionRoot(), L"Renamed", false));
    // Without this check, a removal that never asked would pass too.
    EXPECT_TRUE(agree.HasShown());
    EXPECT_FALSE(Server().Exists("Renamed"));
}

TEST_P(CAnyServerTest, AFileCopiedWithinTheConnectionArrivesAndLeavesNothingStaged)
{
    ASSERT_TRUE(Server().Write("from/page.html", "<p>copied</p>"));
    ASSERT_TRUE(Server().MakeFolder("to"));
    // Staging folders go to the temporary folder, which tests running beside this one use too: this one gets its own.
    const QString temporary = m_local.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QByteArray sharedTemporary = qgetenv("TMPDIR");
    // Has to be set before the component starts, so that its staging folders land in the test's
    // own folder.
    qputenv("TMPDIR", QFile::encodeName(temporary));
    // The environment belongs to the whole process, so it is put back even when an ASSERT leaves
    // the test early.
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", sharedTemporary); });
    StartComponent(Server().Record());
    ASSERT_TRUE(Expand(ConnectionRoot()));
    ASSERT_TRUE(Expand(Child(ConnectionRoot(), L"from")));
    // Both folders are listed: the source so that its file has a node to copy, the target so that
    // its content is already on show when the copy arrives.
    ASSERT_TRUE(Expand(Child(ConnectionRoot(), L"to")));

    CFSTreeItem* to = Child(ConnectionRoot(), L"to");
    ConnectionManager()->Paste({Child(Child(ConnectionRoot(), L"from"), L"page.html")}, to);
    // The copy shows without a refresh of the person's.
    ASSERT_TRUE(WaitFor([&] { return Child(Child(ConnectionRoot(), L"to"), L"page.html") != nullptr; }));
    EXPECT_EQ(Server().Read("to/page.html"), "<p>copied</p>");
    // The source has to stay, since this is a copy and not a move.
    EXPECT_EQ(Server().Read("from/page.html"), "<p>copied</p>");
    // The staging folder may go a little after the copy has shown up, so its end is waited for.
    ASSERT_TRUE(WaitFor([&] { return QDir(temporary).entryList({"quillbrook-copy-*"}).isEmpty(); }));
}

TEST_P(CAnyServerTest, FilesBelowARenamedFolderUseItsNewPath)
{
    // Each file holds its own name as content: reading open.txt gives "open.txt", so a later check
    // proves that the right file came and not just any file.
    for (const char* name : {"open.txt", "down.txt", "rename.txt", "delete.txt"})
        ASSERT_TRUE(Server().Write(QString("old/") + name, name));
    CConnectionRecord record = Server().Record();
    record.SetProperty(Key::kLocalFolder, ToWString(m_local.filePath("mirror")));
    StartComponent(record);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    // The files are loaded under the old name before the folder is renamed.
    ASSERT_TRUE(Expand(Child(ConnectionRoot(), L"old")));
    Child(ConnectionRoot(), L"old")->Rename(L"new");
    ASSERT_TRUE(WaitForChild(ConnectionRoot(), L"new", true));
    // The new name can be in the tree while requests below it are still out. The nodes are used
    // only once the whole subtree is quiet.
    ASSERT_TRUE(WaitFor([&] { return !ConnectionRoot()->IsPendingInSubtree(); }));
    ASSERT_TRUE(Server().IsFolder("new"));
    // Finds the node again at each use, so no pointer is kept across the operations below, each of
    // which can change the tree.
    const auto file = [&](const std::wstring& name) { return Child(Child(ConnectionRoot(), L"new"), name); };
    ASSERT_NE(file(L"open.txt"), nullptr);

    file(L"open.txt")->Open();
    const std::wstring mirrored =
        ToWString(QDir::cleanPath(m_local.filePath("mirror") + "/" + ToQString(file(L"open.txt")->GetFullPath())));
    // The path waited for below comes from the node itself. If the node still had its old path,
    // both sides could agree on the wrong place; this check rules that out.
    EXPECT_NE(mirrored.find(L"/new/open.txt"), std::wstring::npos);
    QB::SDK::IDocumentManager& documents = *CHostApplication::Instance()->GetDocumentManager();
    ASSERT_TRUE(WaitFor([&] { return documents.FindDocument(mirrored) != nullptr; }));
    EXPECT_EQ(ReadFile(ToQString(mirrored)), "open.txt");

    const QString downloads = m_local.filePath("downloads");
    QDir().mkpath(downloads);
    ConnectionManager()->DownloadTo(file(L"down.txt"), ToWString(downloads), 1);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(downloads + "/down.txt") == "down.txt"; }));

    file(L"rename.txt")->Rename(L"renamed.txt");
    // Polled on the server, which has to get the rename under the new folder path; a changed label
    // in the tree would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return Server().Read("new/renamed.txt") == "rename.txt"; }));
    EXPECT_FALSE(Server().Exists("new/rename.txt"));

    // In place before Delete, because nothing is removed until the question is answered.
    const CDialogDriver agree = AgreeToRemove();
    file(L"delete.txt")->Delete({file(L"delete.txt")});
    ASSERT_TRUE(WaitFor([&] { return !Server().Exists("new/delete.txt"); }));
    EXPECT_TRUE(agree.HasShown());
    // Only the chosen file may go, and no step may have brought the old folder back.
    EXPECT_TRUE(Server().Exists("new/down.txt"));
    EXPECT_FALSE(Server().Exists("old"));
}

// Uses a scripted server in place of ProFTPD, because the script can be told to hold a listing
// back.
class CStalledListingTest : public CConnectionTest {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        SScriptedFaults faults;
        faults.stallListing = true;
        return std::make_unique<CFtpTestServer>(EFtpServer::Scripted, Value::kStandard, faults);
    }
};

TEST_F(CStalledListingTest, QuitWhileAListingStallsEndsPromptly)
{
    StartComponent(m_server->Record());
    CFSTreeItem* root = ConnectionRoot();
    ASSERT_NE(root, nullptr);
    // Calls the node directly and not the fixture's Expand, which would wait out its full minute
    // for a listing that never ends.
    root->Expand();
    // The worker is now inside the listing, whose data the server never sends.
    ASSERT_TRUE(WaitFor([&] {
        const QString commands = m_server->ReceivedCommands().join(' ');
        // Either command will do, since the test does not depend on which one the client picks.
        return commands.contains("LIST") || commands.contains("MLSD");
    }));
    // Started only now, so that the time spent connecting does not count against the limit.
    QElapsedTimer clock;
    clock.start();
    StopComponent();
    // A stop that waited for the listing would not come back in this time, as the data never
    // arrives.
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(CStalledListingTest, RemovingAConnectionWhoseListingsAreOutGivesTheBusyCursorBack)
{
    StartComponent(m_server->Record());
    CFSTreeItem* root = ConnectionRoot();
    ASSERT_NE(root, nullptr);
    root->Expand();
    root->RefreshItem();
    // One listing stalls in the worker, the other waits behind it; each set the busy cursor.
    ASSERT_TRUE(WaitFor([&] {
        const QString commands = m_server->ReceivedCommands().join(' ');
        return commands.contains("LIST") || commands.contains("MLSD");
    }));
    // Makes sure that a busy cursor was really set; otherwise the last check would pass without
    // showing anything.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);

    const CDialogDriver agree([](QDialog& dialog) {
        QPushButton* yes = FindButton(dialog, "&Yes");
        ASSERT_NE(yes, nullptr);
        QTest::mouseClick(yes, Qt::LeftButton);
    });
    root->Delete({root});
    // The removal is done once the component holds no manager for the connection any more. The
    // cursor is judged only after that.
    ASSERT_TRUE(WaitFor([&] { return Component().GetFtpFsManagers().empty(); }));
    EXPECT_TRUE(agree.HasShown());
    // Qt keeps override cursors on a stack, and each one set has to be restored. Two listings set
    // two, so null here means that the stalled one and the one still waiting both gave theirs
    // back; a single restore would leave one behind.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
