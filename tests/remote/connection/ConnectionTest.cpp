#include "ConnectionFixture.h"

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
#include <QTest>

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

std::vector<std::wstring> Names(CFSTreeItem* node)
{
    std::vector<std::wstring> names;
    for (QB::Explorer::ITreeItem* child : node->GetChildren())
        names.push_back(child->GetName());
    return names;
}

} // namespace

TEST_F(CConnectionTest, StoredConnectionListsItsRemoteFolder)
{
    ASSERT_TRUE(m_server->Write("index.html", "<p>home</p>"));
    ASSERT_TRUE(m_server->Write("sub/a.txt", "a"));
    StartComponent(m_server->Record());

    CFSTreeItem* servers = ServersRoot();
    ASSERT_NE(servers, nullptr);
    EXPECT_EQ(servers->GetName(), L"FTP/SFTP Servers");
    const std::vector<std::wstring> expected = {L"<Create new>", ToWString(m_server->Name())};
    EXPECT_EQ(Names(servers), expected);

    CFSTreeItem* root = ConnectionRoot();
    ASSERT_TRUE(Expand(root));
    root = ConnectionRoot();
    ASSERT_NE(Child(root, L"index.html"), nullptr);
    CFSTreeItem* sub = Child(root, L"sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->IsFolder());
    ASSERT_TRUE(Expand(sub));
    EXPECT_EQ(Names(Child(ConnectionRoot(), L"sub")), std::vector<std::wstring>{L"a.txt"});
}

TEST_F(CConnectionTest, AFolderTreeRequestMakesTheFolderTheLastTopLevelNode)
{
    ASSERT_TRUE(m_server->Write("site/a.txt", "a"));
    StartComponent(m_server->Record());
    CFSManager* const manager = ConnectionManager();
    ASSERT_NE(manager, nullptr);

    CFolderTree tree;
    tree.Insert({}, CFolderTreeEntry(L"earlier", L"earlier", 1, QIcon()));
    const std::wstring folder = m_server->RemotePath("site");
    manager->GetAbstractFS()->FillFolderTree(folder, &tree, 0);

    const CFolderTree::SNode* const last = tree.feet->previousSibling;
    ASSERT_NE(last, tree.head);
    EXPECT_EQ(last->data.name, folder);
    EXPECT_EQ(last->data.path, folder);
    EXPECT_EQ(last->previousSibling->data.name, L"earlier");
    EXPECT_EQ(tree.head->nextSibling, last->previousSibling);
    ASSERT_NE(last->firstChild, nullptr);
    EXPECT_EQ(last->firstChild->data.name, L"a.txt");
}

TEST_F(CConnectionTest, UploadAndDownloadLandWhereTheyBelong)
{
    ASSERT_TRUE(m_server->Write("sub/keep.txt", "kept"));
    StartComponent(m_server->Record());
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CFSTreeItem* sub = Child(ConnectionRoot(), L"sub");
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(Expand(sub));

    // After a folder was listed, an upload into the root still lands in the root.
    const QString local = m_local.filePath("new page.html");
    WriteFile(local, "fresh \r\n bytes");
    ConnectionManager()->UploadFiles(ConnectionRoot(), {ToWString(local)});
    ASSERT_TRUE(WaitForChild(ConnectionRoot(), L"new page.html", true));
    EXPECT_EQ(m_server->Read("new page.html"), "fresh \r\n bytes");
    EXPECT_FALSE(m_server->Exists("sub/new page.html"));

    const QString downloads = m_local.filePath("downloads");
    QDir().mkpath(downloads);
    CFSTreeItem* kept = Child(Child(ConnectionRoot(), L"sub"), L"keep.txt");
    ASSERT_NE(kept, nullptr);
    ConnectionManager()->DownloadTo(kept, ToWString(downloads), 1);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(downloads + "/keep.txt") == "kept"; }));
}

TEST_F(CConnectionTest, OpeningARemoteFileFetchesItIntoTheMirrorAndOpensIt)
{
    ASSERT_TRUE(m_server->Write("docs/page.txt", "remote text"));
    CConnectionRecord record = m_server->Record();
    record.SetProperty(Key::kLocalFolder, ToWString(m_local.filePath("mirror")));
    StartComponent(record);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CFSTreeItem* docs = Child(ConnectionRoot(), L"docs");
    ASSERT_TRUE(Expand(docs));
    CFSTreeItem* page = Child(Child(ConnectionRoot(), L"docs"), L"page.txt");
    ASSERT_NE(page, nullptr);

    page->Open();
    const std::wstring mirrored =
        ToWString(QDir::cleanPath(m_local.filePath("mirror") + "/" + ToQString(page->GetFullPath())));
    QB::SDK::IDocumentManager& documents = *CHostApplication::Instance()->GetDocumentManager();
    ASSERT_TRUE(WaitFor([&] { return documents.FindDocument(mirrored) != nullptr; }));
    EXPECT_EQ(ReadFile(ToQString(mirrored)), "remote text");
}

TEST_F(CConnectionTest, NewFolderRenameAndDeleteChangeTheServer)
{
    StartComponent(m_server->Record());
    ASSERT_TRUE(Expand(ConnectionRoot()));

    ConnectionManager()->CreateNew(ConnectionRoot(), 1);
    ASSERT_TRUE(WaitForChild(ConnectionRoot(), L"NewFolder", true));
    EXPECT_TRUE(m_server->IsFolder("NewFolder"));

    Child(ConnectionRoot(), L"NewFolder")->Rename(L"Renamed");
    ASSERT_TRUE(WaitForChild(ConnectionRoot(), L"Renamed", true));
    EXPECT_TRUE(m_server->IsFolder("Renamed"));
    EXPECT_FALSE(m_server->Exists("NewFolder"));

    // The single entry is asked about, and the person agrees.
    CDialogDriver agree([](QDialog& dialog) {
        QPushButton* remove = FindButton(dialog, "&Remove");
        ASSERT_NE(remove, nullptr);
        QTest::mouseClick(remove, Qt::LeftButton);
    });
    CFSTreeItem* renamed = Child(ConnectionRoot(), L"Renamed");
    renamed->Delete({renamed});
    ASSERT_TRUE(WaitForChild(ConnectionRoot(), L"Renamed", false));
    EXPECT_TRUE(agree.HasShown());
    EXPECT_FALSE(m_server->Exists("Renamed"));
}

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
    root->Expand();
    // The worker is now inside the listing, whose data the server never sends.
    ASSERT_TRUE(WaitFor([&] {
        const QString commands = m_server->ReceivedCommands().join(' ');
        return commands.contains("LIST") || commands.contains("MLSD");
    }));
    QElapsedTimer clock;
    clock.start();
    StopComponent();
    EXPECT_LT(clock.elapsed(), 5000);
}
