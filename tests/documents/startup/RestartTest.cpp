#include "../common/DocumentServers.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Host/HostServices.h"
#include "Host/MainFrame.h"
#include "Host/SettingsStore.h"
#include "Lib/Strings.h"
#include "SDK/StopHold.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

/// A whole run of the host with a remote document, a quit, and the next start.
using CRestartTest = CDocumentServerTest;

INSTANTIATE_TEST_SUITE_P(Servers, CRestartTest,
                         testing::Values(EDocumentServer::Ftp, EDocumentServer::Ftps, EDocumentServer::Sftp),
                         DocumentServerName);

TEST_P(CRestartTest, AFileChangedOnTheServerSinceTheLastRunIsOfferedAndComesBackLinked)
{
    CHostApplication& host = *CHostApplication::Instance();
    CDocumentManager& documents = host.Documents();
    host.Settings().WriteString(L"Preferences", Preference::kAskForRedownload, L"1");
    ASSERT_TRUE(m_remote->Write("site/page.txt", "first\n"));
    StartWithTheConnection();
    ASSERT_TRUE(Expand(ConnectionRoot()));
    ASSERT_TRUE(Expand(Child(ConnectionRoot(), L"site")));
    CTextDocument* document = OpenRemote(Child(ConnectionRoot(), L"site"), L"page.txt");
    ASSERT_NE(document, nullptr);
    const std::wstring local = document->GetPath();
    const std::wstring link = document->GetRemoteLink();
    {
        CDialogDriver yes = Answer("Yes");
        TypeAndSave(document, "mine");
    }
    ASSERT_TRUE(WaitFor([&] {
        return m_remote->Read("site/page.txt") == "first\nmine" &&
               !host.StopHolds().BlockingReasons().contains("FTP File Upload");
    }));

    // The person quits as with the window's close button; someone else then changes the file on the server.
    host.MainFrame().close();
    ASSERT_TRUE(WaitFor([&] { return m_components->IsStopped(); }));
    EXPECT_EQ(documents.FindDocument(local), nullptr);
    ASSERT_TRUE(m_remote->Write("site/page.txt", "changed elsewhere\n"));

    // The quit ended the host's main loop, which turns every later modal loop of this process away; the next run
    // starts with a main loop of its own, as in a new process.
    StopComponent();
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    host.MainFrame().show();
    QB::SDK::IStandartDocument* reopened = nullptr;
    {
        CDialogDriver yes([](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Download");
            QTest::mouseClick(FindButton(dialog, "&Yes"), Qt::LeftButton);
        });
        StartWithTheConnection();
        ASSERT_TRUE(WaitFor([&] { return (reopened = documents.FindDocument(local)) != nullptr; }));
        EXPECT_TRUE(yes.HasShown());
    }
    auto* again = dynamic_cast<CTextDocument*>(reopened);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Editor()->toPlainText(), "changed elsewhere\n");
    EXPECT_EQ(again->GetRemoteLink(), link);

    // The link that came back still leads to the file: the next save goes to the same place.
    {
        CDialogDriver yes = Answer("Yes");
        TypeAndSave(again, "again");
    }
    ASSERT_TRUE(WaitFor([&] { return m_remote->Read("site/page.txt") == "changed elsewhere\nagain"; }))
        << m_remote->Read("site/page.txt").toStdString();
}
