#include "../../core/questions/DialogDriver.h"
#include "../../remote/connection/ConnectionFixture.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Lib/Strings.h"
#include "SDK/StopHold.h"
#include "tests/support/ssh/SshServer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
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
