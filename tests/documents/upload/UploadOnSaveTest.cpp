#include "../common/DocumentServers.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Host/HostServices.h"
#include "Host/MainFrame.h"
#include "Host/Progress.h"
#include "Lib/Strings.h"
#include "SDK/StopHold.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

namespace {

bool WriteBigFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(1 << 20, 'b');
    for (qint64 written = 0; written < size; written += block.size())
        if (file.write(block) != block.size())
            return false;
    return true;
}

bool HostIsHeld()
{
    return CHostApplication::Instance()->StopHolds().BlockingReasons().contains("FTP File Upload");
}

/// Some hundred kilobytes in lines, so that a transfer takes more than one block each way.
QByteArray Page()
{
    QByteArray page;
    for (int line = 0; line < 3000; ++line)
        page += QByteArray::number(line).rightJustified(98, '.') + '\n';
    return page;
}

} // namespace

/// The save of a remote document, over each kind of server.
using CUploadOnSaveTest = CDocumentServerTest;

INSTANTIATE_TEST_SUITE_P(Servers, CUploadOnSaveTest,
                         testing::Values(EDocumentServer::Ftp, EDocumentServer::Ftps, EDocumentServer::Sftp),
                         DocumentServerName);

TEST_P(CUploadOnSaveTest, AFileInTheRootGoesBackWholeToExactlyItsPathAfterAnotherFolderWasListed)
{
    const QByteArray page = Page();
    ASSERT_TRUE(m_remote->Write("a.txt", page));
    ASSERT_TRUE(m_remote->Write("a.txt ", "a name with a blank\n"));
    ASSERT_TRUE(m_remote->Write("sub/a.txt", "not this one\n"));
    StartWithTheConnection();
    ASSERT_TRUE(Expand(ConnectionRoot()));
    // Listing another folder first must not move where the save goes.
    ASSERT_TRUE(Expand(Child(ConnectionRoot(), L"sub")));

    CTextDocument* document = OpenRemote(ConnectionRoot(), L"a.txt");
    ASSERT_NE(document, nullptr);
    std::wstring remotePath = Child(ConnectionRoot(), L"a.txt")->GetFullPath();
    remotePath.erase(0, remotePath.find_first_not_of(L'/'));
    EXPECT_EQ(document->GetRemoteLink(), ConnectionRoot()->GetName() + L"/" + remotePath);

    {
        CDialogDriver yes = Answer("Yes");
        TypeAndSave(document, "edited");
        EXPECT_TRUE(yes.HasShown());
    }
    ASSERT_TRUE(WaitFor([&] { return m_remote->Read("a.txt") == page + "edited"; })) << m_remote->Read("a.txt").size();
    EXPECT_EQ(m_remote->Read("a.txt "), "a name with a blank\n");
    EXPECT_EQ(m_remote->Read("sub/a.txt"), "not this one\n");

    // A name that ends in a blank is another file, and its save goes to it.
    CTextDocument* blank = OpenRemote(ConnectionRoot(), L"a.txt ");
    ASSERT_NE(blank, nullptr);
    {
        CDialogDriver yes = Answer("Yes");
        TypeAndSave(blank, "too");
    }
    ASSERT_TRUE(WaitFor([&] { return m_remote->Read("a.txt ") == "a name with a blank\ntoo"; }))
        << m_remote->Read("a.txt ").toStdString();
    EXPECT_EQ(m_remote->Read("a.txt"), page + "edited");
}

TEST_P(CUploadOnSaveTest, ASaveAfterTheServerDroppedTheIdleConnectionStillGoesUp)
{
    ASSERT_TRUE(m_remote->Write("www/page.txt", "page\n"));
    StartWithTheConnection();
    ASSERT_TRUE(Expand(ConnectionRoot()));
    ASSERT_TRUE(Expand(Child(ConnectionRoot(), L"www")));
    CTextDocument* document = OpenRemote(Child(ConnectionRoot(), L"www"), L"page.txt");
    ASSERT_NE(document, nullptr);

    // A server that closes idle sessions must not cost the save.
    ASSERT_GT(m_remote->EndSessions(), 0u);
    {
        CDialogDriver yes = Answer("Yes");
        TypeAndSave(document, "edited");
        EXPECT_TRUE(yes.HasShown());
    }
    ASSERT_TRUE(WaitFor([&] { return m_remote->Read("www/page.txt") == "page\nedited"; }))
        << m_remote->Read("www/page.txt").toStdString();
}

TEST_P(CUploadOnSaveTest, ASaveBehindACancelledTransferStillGoesUpAndHoldsTheHostUntilThen)
{
    ASSERT_TRUE(m_remote->Write("page.txt", "page"));
    StartWithTheConnection();
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CTextDocument* document = OpenRemote(ConnectionRoot(), L"page.txt");
    ASSERT_NE(document, nullptr);

    // Another transfer of the same connection runs while the document is saved.
    const QString big = m_local.filePath("big.bin");
    ASSERT_TRUE(WriteBigFile(big, qint64(1024) << 20));
    ConnectionManager()->UploadFiles(ConnectionRoot(), {ToWString(big)});
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(m_remote->DiskPath("big.bin")).size() > 0; }));
    {
        CDialogDriver yes = Answer("Yes");
        TypeAndSave(document, " saved");
        EXPECT_TRUE(yes.HasShown());
    }
    EXPECT_TRUE(HostIsHeld());
    EXPECT_EQ(m_remote->Read("page.txt"), "page");

    // The person cancels the transfer that runs; the save queued behind it is not dropped.
    CProgress& progress = CHostApplication::Instance()->MainFrame().Progress();
    QPushButton* cancel = progress.CancelButton();
    ASSERT_TRUE(WaitFor([&] { return !progress.isHidden() && cancel->isEnabled(); }));
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return m_remote->Read("page.txt") == "page saved"; }))
        << m_remote->Read("page.txt").toStdString();
    ASSERT_TRUE(WaitFor([&] { return !HostIsHeld(); }));
    EXPECT_LT(QFileInfo(m_remote->DiskPath("big.bin")).size(), qint64(1024) << 20);
}

/// What does not depend on the kind of server: the question and the preference that it sets.
using CUploadQuestionTest = CDocumentServerTest;

INSTANTIATE_TEST_SUITE_P(Ftp, CUploadQuestionTest, testing::Values(EDocumentServer::Ftp), DocumentServerName);

TEST_P(CUploadQuestionTest, NoUploadsNothingAndTheTickedBoxStopsTheQuestion)
{
    ASSERT_TRUE(m_remote->Write("page.html", "<p>"));
    StartWithTheConnection();
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CTextDocument* document = OpenRemote(ConnectionRoot(), L"page.html");
    ASSERT_NE(document, nullptr);

    {
        CDialogDriver no = Answer("No");
        TypeAndSave(document, "1");
        EXPECT_TRUE(no.HasShown());
    }
    EXPECT_EQ(m_remote->Read("page.html"), "<p>");
    EXPECT_FALSE(GetBoolPreference(Preference::kAutoUpload));

    {
        CDialogDriver yes = Answer("Yes", true);
        TypeAndSave(document, "2");
        EXPECT_TRUE(yes.HasShown());
    }
    ASSERT_TRUE(WaitFor([&] { return m_remote->Read("page.html") == "<p>12"; }));
    EXPECT_TRUE(GetBoolPreference(Preference::kAutoUpload));

    // No question now: the save goes straight up.
    {
        CDialogDriver unasked = Answer("No");
        TypeAndSave(document, "3");
        ASSERT_TRUE(WaitFor([&] { return m_remote->Read("page.html") == "<p>123"; }));
        EXPECT_FALSE(unasked.HasShown());
    }
}

/// A server that carries 20 kB a second, so that the second of two queued uploads takes a while.
class CUploadOnSaveThrottledTest : public CDocumentServerTest {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        SScriptedFaults faults;
        faults.throttle = 20000;
        return std::make_unique<CFtpTestServer>(EFtpServer::Scripted, Value::kStandard, faults);
    }
};

INSTANTIATE_TEST_SUITE_P(Ftp, CUploadOnSaveThrottledTest, testing::Values(EDocumentServer::Ftp), DocumentServerName);

TEST_P(CUploadOnSaveThrottledTest, TwoQueuedSavesHoldTheHostUntilBothHaveEnded)
{
    const QByteArray second(40000, 'z');
    ASSERT_TRUE(m_remote->Write("first.txt", "1"));
    ASSERT_TRUE(m_remote->Write("second.txt", second));
    StartWithTheConnection();
    SetBoolPreference(Preference::kAutoUpload, true);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CTextDocument* first = OpenRemote(ConnectionRoot(), L"first.txt");
    ASSERT_NE(first, nullptr);
    CTextDocument* secondDocument = OpenRemote(ConnectionRoot(), L"second.txt");
    ASSERT_NE(secondDocument, nullptr);

    TypeAndSave(first, "a");
    TypeAndSave(secondDocument, "b");
    // Whenever the host is free to quit, both saves must already be on the server.
    bool releasedEarly = false;
    ASSERT_TRUE(WaitFor([&] {
        // The hold is read before the files: what is not done after a release was not done at it either.
        const bool held = HostIsHeld();
        const bool done = m_remote->Read("first.txt") == "1a" && m_remote->Read("second.txt") == second + "b";
        if (!held && !done)
            releasedEarly = true;
        return done && !held;
    }));
    EXPECT_FALSE(releasedEarly);
}
