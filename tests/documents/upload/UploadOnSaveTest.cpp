#include "../../core/questions/DialogDriver.h"
#include "../../remote/connection/ConnectionFixture.h"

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
#include "tests/support/ssh/SshServer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

/// Clicks the button with the caption in the next modal dialog, ticking its check box first when asked to.
CDialogDriver Answer(const QString& caption, bool tickBox = false)
{
    return CDialogDriver([caption, tickBox](QDialog& dialog) {
        if (tickBox)
            if (auto* box = dialog.findChild<QCheckBox*>())
                QTest::mouseClick(box, Qt::LeftButton);
        QPushButton* button = FindButton(dialog, caption);
        ASSERT_NE(button, nullptr) << caption.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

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

} // namespace

class CUploadOnSaveTest : public CConnectionTest {
protected:
    /// Opens the remote file of the folder's child and waits until its editor tab is there.
    CTextDocument* OpenRemote(CFSTreeItem* folder, const std::wstring& name)
    {
        CFSTreeItem* file = Child(folder, name);
        if (!file)
            return nullptr;
        file->Open();
        CDocumentManager& documents = CHostApplication::Instance()->Documents();
        CTextDocument* opened = nullptr;
        WaitFor([&] {
            for (CTextDocument* document : documents.Documents())
                if (document->Path().endsWith("/" + ToQString(name)) && !document->GetRemoteLink().empty())
                    opened = document;
            return opened != nullptr;
        });
        return opened;
    }

    /// Types at the end of the document's editor and saves it with the host's own save.
    void TypeAndSave(CTextDocument* document, const QString& text)
    {
        QPlainTextEdit* editor = document->Editor();
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, text);
        ASSERT_TRUE(CHostApplication::Instance()->Documents().Save(document));
    }
};

TEST_F(CUploadOnSaveTest, SavedDocumentGoesBackToExactlyItsPathInTheRoot)
{
    ASSERT_TRUE(m_server->Write("a.txt", "root file\n"));
    ASSERT_TRUE(m_server->Write("a.txt ", "a name with a blank\n"));
    ASSERT_TRUE(m_server->Write("sub/a.txt", "not this one\n"));
    CConnectionRecord record = m_server->Record();
    record.SetProperty(Key::kLocalFolder, ToWString(m_local.filePath("mirror")));
    StartComponent(record);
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
    ASSERT_TRUE(WaitFor([&] { return m_server->Read("a.txt") == "root file\nedited"; }))
        << m_server->Read("a.txt").toStdString();
    EXPECT_EQ(m_server->Read("a.txt "), "a name with a blank\n");
    EXPECT_EQ(m_server->Read("sub/a.txt"), "not this one\n");
}

TEST_F(CUploadOnSaveTest, NoUploadsNothingAndTheTickedBoxStopsTheQuestion)
{
    ASSERT_TRUE(m_server->Write("page.html", "<p>"));
    CConnectionRecord record = m_server->Record();
    record.SetProperty(Key::kLocalFolder, ToWString(m_local.filePath("mirror")));
    StartComponent(record);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CTextDocument* document = OpenRemote(ConnectionRoot(), L"page.html");
    ASSERT_NE(document, nullptr);

    {
        CDialogDriver no = Answer("No");
        TypeAndSave(document, "1");
        EXPECT_TRUE(no.HasShown());
    }
    EXPECT_EQ(m_server->Read("page.html"), "<p>");
    EXPECT_FALSE(GetBoolPreference(Preference::kAutoUpload));

    {
        CDialogDriver yes = Answer("Yes", true);
        TypeAndSave(document, "2");
        EXPECT_TRUE(yes.HasShown());
    }
    ASSERT_TRUE(WaitFor([&] { return m_server->Read("page.html") == "<p>12"; }));
    EXPECT_TRUE(GetBoolPreference(Preference::kAutoUpload));

    // No question now: the save goes straight up.
    {
        CDialogDriver unasked = Answer("No");
        TypeAndSave(document, "3");
        ASSERT_TRUE(WaitFor([&] { return m_server->Read("page.html") == "<p>123"; }));
        EXPECT_FALSE(unasked.HasShown());
    }
}

/// The same save over FTP with TLS.
class CUploadOnSaveOverFtpsTest : public CUploadOnSaveTest {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        return std::make_unique<CFtpTestServer>(EFtpServer::Proftpd, Value::kTlsExplicit);
    }
};

TEST_F(CUploadOnSaveOverFtpsTest, SavedDocumentGoesBackWhole)
{
    QByteArray original(300000, 'x');
    ASSERT_TRUE(m_server->Write("big.txt", original));
    CConnectionRecord record = m_server->Record();
    record.SetProperty(Key::kLocalFolder, ToWString(m_local.filePath("mirror")));
    StartComponent(record);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CTextDocument* document = OpenRemote(ConnectionRoot(), L"big.txt");
    ASSERT_NE(document, nullptr);
    {
        CDialogDriver yes = Answer("Yes");
        TypeAndSave(document, "y");
    }
    ASSERT_TRUE(WaitFor([&] { return m_server->Read("big.txt") == original + "y"; }));
}

/// The same save over SFTP, to an OpenSSH server of the test's own.
class CUploadOnSaveOverSftpTest : public CUploadOnSaveTest {
protected:
    void SetUp() override
    {
        CConnectionTest::SetUp();
        ASSERT_TRUE(m_ssh.Start()) << m_ssh.Error().toStdString();
    }

    CConnectionRecord SshRecord()
    {
        CConnectionRecord record;
        record.SetProperty(Key::kConnectionName, L"ssh");
        record.SetProperty(Key::kConnectionType, Value::kSftp);
        record.SetProperty(Key::kHostName, L"127.0.0.1");
        record.SetProperty(Key::kPortNumber, IntToWString(m_ssh.Port()));
        record.SetProperty(Key::kUserName, ToWString(CSshServer::User()));
        record.SetProperty(Key::kPassword, ToWString(CSshServer::Password()));
        record.SetProperty(Key::kRemoteFolder, L"");
        record.SetProperty(Key::kTransferType, Value::kBinary);
        record.SetProperty(Key::kLocalFolder, ToWString(m_local.filePath("mirror")));
        return record;
    }

    CSshServer m_ssh;
};

TEST_F(CUploadOnSaveOverSftpTest, SavedDocumentGoesBackAfterTheServerDroppedTheIdleConnection)
{
    m_ssh.Write("www/page.txt", "over ssh\n");
    StartComponent(SshRecord());
    ASSERT_TRUE(Expand(ConnectionRoot()));
    ASSERT_TRUE(Expand(Child(ConnectionRoot(), L"www")));
    CTextDocument* document = OpenRemote(Child(ConnectionRoot(), L"www"), L"page.txt");
    ASSERT_NE(document, nullptr);

    // A server that closes idle sessions must not cost the save.
    m_ssh.EndSessions();
    {
        CDialogDriver yes = Answer("Yes");
        TypeAndSave(document, "edited");
        EXPECT_TRUE(yes.HasShown());
    }
    ASSERT_TRUE(WaitFor([&] { return m_ssh.Read("www/page.txt") == "over ssh\nedited"; }))
        << m_ssh.Read("www/page.txt").toStdString();
}

TEST_F(CUploadOnSaveTest, ASaveBehindACancelledTransferStillGoesUpAndHoldsTheHostUntilThen)
{
    ASSERT_TRUE(m_server->Write("page.txt", "page"));
    CConnectionRecord record = m_server->Record();
    record.SetProperty(Key::kLocalFolder, ToWString(m_local.filePath("mirror")));
    StartComponent(record);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    CTextDocument* document = OpenRemote(ConnectionRoot(), L"page.txt");
    ASSERT_NE(document, nullptr);

    // Another transfer of the same connection runs while the document is saved.
    const QString big = m_local.filePath("big.bin");
    ASSERT_TRUE(WriteBigFile(big, qint64(1024) << 20));
    ConnectionManager()->UploadFiles(ConnectionRoot(), {ToWString(big)});
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(m_server->DiskPath("big.bin")).size() > 0; }));
    {
        CDialogDriver yes = Answer("Yes");
        TypeAndSave(document, " saved");
        EXPECT_TRUE(yes.HasShown());
    }
    EXPECT_TRUE(HostIsHeld());
    EXPECT_EQ(m_server->Read("page.txt"), "page");

    // The person cancels the transfer that runs; the save queued behind it is not dropped.
    CProgress& progress = CHostApplication::Instance()->MainFrame().Progress();
    QPushButton* cancel = progress.CancelButton();
    ASSERT_TRUE(WaitFor([&] { return !progress.isHidden() && cancel->isEnabled(); }));
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return m_server->Read("page.txt") == "page saved"; }))
        << m_server->Read("page.txt").toStdString();
    ASSERT_TRUE(WaitFor([&] { return !HostIsHeld(); }));
    EXPECT_LT(QFileInfo(m_server->DiskPath("big.bin")).size(), qint64(1024) << 20);
}

/// A server that carries 20 kB a second, so that the second of two queued uploads takes a while.
class CUploadOnSaveThrottledTest : public CUploadOnSaveTest {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        SScriptedFaults faults;
        faults.throttle = 20000;
        return std::make_unique<CFtpTestServer>(EFtpServer::Scripted, Value::kStandard, faults);
    }
};

TEST_F(CUploadOnSaveThrottledTest, TwoQueuedSavesHoldTheHostUntilBothHaveEnded)
{
    const QByteArray second(40000, 'z');
    ASSERT_TRUE(m_server->Write("first.txt", "1"));
    ASSERT_TRUE(m_server->Write("second.txt", second));
    CConnectionRecord record = m_server->Record();
    record.SetProperty(Key::kLocalFolder, ToWString(m_local.filePath("mirror")));
    StartComponent(record);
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
        const bool done = m_server->Read("first.txt") == "1a" && m_server->Read("second.txt") == second + "b";
        if (!held && !done)
            releasedEarly = true;
        return done && !held;
    }));
    EXPECT_FALSE(releasedEarly);
}
