#include "AnyServer.h"

#include "../../core/questions/DialogDriver.h"
#include "Components/ServersFS.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Store/Configurations.h"
#include "Host/HostApplication.h"
#include "Host/HostServices.h"
#include "Lib/Strings.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

/// Two stored connections, each to a ProFTPD of its own.
class CTwoConnectionsTest : public CConnectionTest {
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

    CConnectionRecord Named(const CFtpTestServer& server, const std::wstring& name)
    {
        CConnectionRecord record = server.Record();
        record.SetProperty(Key::kConnectionName, name);
        return record;
    }

    std::unique_ptr<CFtpTestServer> m_second;
};

INSTANTIATE_TEST_SUITE_P(Kinds, CTwoServersTest,
                         testing::Values(std::pair{ERemoteKind::Ftp, ERemoteKind::Ftp},
                                         std::pair{ERemoteKind::Ftp, ERemoteKind::Sftp},
                                         std::pair{ERemoteKind::Sftp, ERemoteKind::Ftp}),
                         [](const testing::TestParamInfo<std::pair<ERemoteKind, ERemoteKind>>& info) {
                             return RemoteKindName(info.param.first) + "To" + RemoteKindName(info.param.second);
                         });

TEST_P(CTwoServersTest, AFolderCopiedBetweenServersArrivesWholeAndLeavesNothingStaged)
{
    ASSERT_TRUE(m_from->Write("site/index.html", "<h1>home</h1>"));
    ASSERT_TRUE(m_from->Write("site/css/.htaccess", "Deny from all"));
    ASSERT_TRUE(m_from->MakeFolder("site/empty"));
    // The source's mirror folder holds the person's own copy, which the copy must leave alone.
    const QString mirror = m_local.filePath("mirror");
    ASSERT_TRUE(QDir().mkpath(mirror));
    CConnectionRecord source = Named(*m_from, L"from");
    source.SetProperty(Key::kLocalFolder, ToWString(mirror));
    // Staging folders go to the temporary folder, which tests running beside this one use too: this one gets its own.
    const QString temporary = m_local.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QByteArray sharedTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", sharedTemporary); });
    StartComponent({source, Named(*m_to, L"to")});

    ASSERT_TRUE(Expand(ConnectionRoot(L"from")));
    ASSERT_TRUE(Expand(ConnectionRoot(L"to")));
    CFSTreeItem* site = Child(ConnectionRoot(L"from"), L"site");
    ASSERT_NE(site, nullptr);
    ConnectionManager(L"to")->Paste({site}, ConnectionRoot(L"to"));

    // The copy shows without a refresh of the person's.
    ASSERT_TRUE(WaitFor([&] { return Child(ConnectionRoot(L"to"), L"site") != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return m_to->Read("site/css/.htaccess") == "Deny from all"; }));
    EXPECT_EQ(m_to->Read("site/index.html"), "<h1>home</h1>");
    EXPECT_TRUE(m_to->IsFolder("site/empty"));
    EXPECT_EQ(QDir(mirror).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    ASSERT_TRUE(WaitFor([&] { return QDir(temporary).entryList({"quillbrook-copy-*"}).isEmpty(); }));
}

TEST_F(CTwoConnectionsTest, TwoCopiesIntoOneFolderAtOnceBothArriveWhole)
{
    CFtpTestServer target(EFtpServer::Proftpd, Value::kStandard);
    ASSERT_TRUE(target.Start()) << target.Error().toStdString();
    ASSERT_TRUE(m_server->Write("one.txt", "1"));
    constexpr int kFiles = 40;
    for (int file = 0; file < kFiles; ++file)
        ASSERT_TRUE(m_second->Write(QString("many/%1.txt").arg(file), QByteArray::number(file)));
    // Staging folders go to the temporary folder, which tests running beside this one use too: this one gets its own.
    const QString temporary = m_local.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QByteArray sharedTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", sharedTemporary); });
    StartComponent({Named(*m_server, L"a"), Named(*m_second, L"b"), Named(target, L"c")});
    for (const std::wstring name : {L"a", L"b", L"c"})
        ASSERT_TRUE(Expand(ConnectionRoot(name)));

    // The uploads wait, as while a file is fetched for editing, until both copies wait for the same folder.
    Component().LockPutThreads();
    CFSTreeItem* folder = ConnectionRoot(L"c");
    ConnectionManager(L"c")->Paste({Child(ConnectionRoot(L"a"), L"one.txt")}, folder);
    ConnectionManager(L"c")->Paste({Child(ConnectionRoot(L"b"), L"many")}, folder);
    // Each copy, the listing queued behind it and its upload keep the folder.
    ASSERT_TRUE(WaitFor([&] { return folder->GetPendingCount() == 6; }));
    Component().UnlockPutThreads();

    ASSERT_TRUE(WaitFor([&] { return !folder->IsPendingInSubtree(); }));
    EXPECT_EQ(target.Read("one.txt"), "1");
    for (int file = 0; file < kFiles; ++file)
        EXPECT_EQ(target.Read(QString("many/%1.txt").arg(file)), QByteArray::number(file)) << file;
    EXPECT_TRUE(QDir(temporary).entryList({"quillbrook-copy-*"}).isEmpty());
}

TEST_F(CTwoConnectionsTest, ARemovedConnectionStopsItsWorkerAndLeavesTheStore)
{
    ASSERT_TRUE(m_server->Write("a/b.txt", "b"));
    StartComponent({Named(*m_server, L"gone"), Named(*m_second, L"kept")});
    CFSTreeItem* gone = ConnectionRoot(L"gone");
    ASSERT_NE(gone, nullptr);
    // Commands still queued when the connection goes must not outlive it.
    gone->Expand();
    gone->RefreshItem();

    CDialogDriver agree([](QDialog& dialog) {
        QPushButton* yes = FindButton(dialog, "&Yes");
        ASSERT_NE(yes, nullptr);
        QTest::mouseClick(yes, Qt::LeftButton);
    });
    gone->Delete({gone});
    ASSERT_TRUE(WaitFor([&] { return ConnectionRoot(L"gone") == nullptr; }));
    EXPECT_TRUE(agree.HasShown());

    // The connection's sub-manager goes once the deletion's stack has unwound.
    ASSERT_TRUE(WaitFor([&] { return Component().GetFtpFsManagers().size() == 1; }));
    const std::vector<QB::Explorer::IFSManager*> managers = Component().GetFtpFsManagers();
    EXPECT_EQ(managers.front(), static_cast<QB::Explorer::IFSManager*>(ConnectionManager(L"kept")));
    std::vector<std::wstring> stored;
    Component().GetServersFS()->GetConfigurations().GetConfigNames(stored);
    EXPECT_EQ(stored, std::vector<std::wstring>{L"kept"});
    // The host asks the hold reasons that are left, and the gone connection's is not among them any more.
    EXPECT_TRUE(CHostApplication::Instance()->StopHolds().BlockingReasons().isEmpty());

    // The other connection still works.
    ASSERT_TRUE(Expand(ConnectionRoot(L"kept")));
}

TEST_F(CTwoConnectionsTest, RenamingAConnectionInPlaceFollowsTheDialogsRules)
{
    StartComponent({Named(*m_server, L"first"), Named(*m_second, L"second")});
    // Trimmed, and "/" turned into a blank, since a document's link ends the name at its first "/".
    ConnectionRoot(L"first")->Rename(L"  web/site ");
    ASSERT_TRUE(WaitFor([&] { return ConnectionRoot(L"web site") != nullptr; }));
    std::vector<std::wstring> stored;
    Component().GetServersFS()->GetConfigurations().GetConfigNames(stored);
    EXPECT_EQ(stored, (std::vector<std::wstring>{L"second", L"web site"}));

    // An empty name, or one that another connection has, changes nothing.
    ConnectionRoot(L"web site")->Rename(L" / ");
    CDialogDriver warned([](QDialog& dialog) { QTest::mouseClick(FindButton(dialog, "OK"), Qt::LeftButton); });
    ConnectionRoot(L"web site")->Rename(L"second");
    EXPECT_TRUE(warned.HasShown());
    ASSERT_TRUE(WaitFor([&] { return ConnectionRoot(L"web site")->GetPendingCount() == 0; }));
    EXPECT_NE(ConnectionRoot(L"web site"), nullptr);
    EXPECT_NE(ConnectionRoot(L"second"), nullptr);
}
