#include "ConnectionFixture.h"

#include "../../core/questions/DialogDriver.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Lib/Strings.h"
#include "tests/support/main/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTest>
#include <QThread>

/// Two stored connections, each to a ProFTPD of its own, for work that one leaves behind for the other.
class CQueuedWorkTest : public CConnectionTest {
protected:
    void SetUp() override
    {
        CConnectionTest::SetUp();
        m_second = std::make_unique<CFtpTestServer>(EFtpServer::Proftpd, Value::kStandard);
        ASSERT_TRUE(m_second->Start()) << m_second->Error().toStdString();
    }
    void TearDown() override
    {
        CConnectionTest::TearDown();
        m_second.reset();
    }

    CConnectionRecord Named(const CFtpTestServer& server, const std::wstring& name) const
    {
        CConnectionRecord record = server.Record();
        record.SetProperty(Key::kConnectionName, name);
        record.SetProperty(Key::kLocalFolder, ToWString(m_local.filePath("mirror " + ToQString(name))));
        return record;
    }

    std::unique_ptr<CFtpTestServer> m_second;
};

TEST_F(CQueuedWorkTest, AnOpenWhoseConnectionGoesAsItStartsLeavesTheOtherConnectionsFreeToUpload)
{
    ASSERT_TRUE(m_server->Write("page.txt", "page"));
    StartComponent({Named(*m_server, L"gone"), Named(*m_second, L"kept")});
    ASSERT_TRUE(Expand(ConnectionRoot(L"gone")));
    ASSERT_TRUE(Expand(ConnectionRoot(L"kept")));

    // Another file is being fetched for editing, so the open waits for its turn.
    Component().LockPutThreads();
    Child(ConnectionRoot(L"gone"), L"page.txt")->Open();
    // The person removes the connection. While the question is open the other fetch ends, and the open takes its turn
    // and asks the window for its entry; the window serves nothing until the answer has removed the connection.
    CDialogDriver agree([&](QDialog& dialog) {
        Component().UnlockPutThreads();
        QDeadlineTimer deadline(30000);
        while (!Component().IsPutThreadsLocked() && !deadline.hasExpired())
            QThread::msleep(1);
        EXPECT_TRUE(Component().IsPutThreadsLocked()) << "the open did not take its turn";
        QTest::mouseClick(FindButton(dialog, "&Yes"), Qt::LeftButton);
    });
    CFSTreeItem* gone = ConnectionRoot(L"gone");
    gone->Delete({gone});
    ASSERT_TRUE(agree.HasShown());
    ASSERT_TRUE(WaitFor([&] { return Component().GetFtpFsManagers().size() == 1; }));

    const QString local = m_local.filePath("up.txt");
    ASSERT_TRUE(WriteFile(local, "uploaded"));
    ConnectionManager(L"kept")->UploadFiles(ConnectionRoot(L"kept"), {ToWString(local)});
    EXPECT_TRUE(WaitFor([&] { return m_second->Read("up.txt") == "uploaded"; }));
    EXPECT_FALSE(Component().IsPutThreadsLocked());
}

TEST_F(CQueuedWorkTest, ADownloadQueuedForAnEntryThatIsDeletedAndListedAwayMeanwhileFindsItStill)
{
    ASSERT_TRUE(m_server->Write("page.txt", "page"));
    ASSERT_TRUE(m_server->Write("other.txt", "other"));
    StartComponent({Named(*m_server, L"site")});
    CFSTreeItem* root = ConnectionRoot(L"site");
    ASSERT_TRUE(Expand(root));
    const QString downloads = m_local.filePath("downloads");
    ASSERT_TRUE(QDir().mkpath(downloads));
    const QString local = m_local.filePath("up.txt");
    ASSERT_TRUE(WriteFile(local, "uploaded"));

    // An upload waits while a file is fetched for editing, and the person's next steps queue up behind it: the entry
    // is deleted, the folder listed, and then the entry, still shown, is downloaded.
    Component().LockPutThreads();
    ConnectionManager(L"site")->UploadFiles(root, {ToWString(local)});
    // The question comes when the deletion's turn has come.
    CDialogDriver agree([](QDialog& dialog) {
        QPushButton* remove = FindButton(dialog, "&Remove");
        ASSERT_NE(remove, nullptr);
        QTest::mouseClick(remove, Qt::LeftButton);
    });
    CFSTreeItem* page = Child(root, L"page.txt");
    page->Delete({page});
    root->RefreshItem();
    ConnectionManager(L"site")->DownloadTo(Child(root, L"page.txt"), ToWString(downloads), 1);
    ConnectionManager(L"site")->DownloadTo(Child(root, L"other.txt"), ToWString(downloads), 1);
    Component().UnlockPutThreads();

    ASSERT_TRUE(WaitFor([&] { return ReadFile(downloads + "/other.txt") == "other" && !root->IsPendingInSubtree(); }));
    EXPECT_TRUE(agree.HasShown());
    EXPECT_FALSE(m_server->Exists("page.txt"));
    EXPECT_EQ(m_server->Read("up.txt"), "uploaded");
    EXPECT_EQ(Child(root, L"page.txt"), nullptr);
}
