/*
 * Puts FTP, explicit-TLS FTP and SFTP test servers behind one interface, so that the same test
 * body can run against each. The fixture's SetUp chooses by the test parameter and leaves an
 * adapter in m_remote; StartWithTheConnection then starts the component with that adapter's
 * record, and OpenRemote and TypeAndSave work on the documents inside the host. Each adapter keeps
 * just a reference to its server, so the server must outlive it.
 */
#include "DocumentServers.h"

#include "Explorer/Model/FSTreeItem.h"
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Lib/Strings.h"
#include "tests/support/ServerProcess.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTest>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <signal.h>

namespace {

class CFtpDocumentServer final : public CDocumentServer {
public:
    explicit CFtpDocumentServer(CFtpTestServer& server) : m_server(server) {}

    CConnectionRecord Record(const QString& mirror) const override
    {
        CConnectionRecord record = m_server.Record();
        // The server's own record is the base; the host name is copied into the full host name and
        // the mirror folder is added here.
        record.SetProperty(Key::kFullHostName, record.GetProperty(Key::kHostName));
        record.SetProperty(Key::kLocalFolder, ToWString(mirror));
        return record;
    }
    std::wstring Name() const override { return ToWString(m_server.Name()); }
    QString DiskPath(const QString& relative) const override { return m_server.DiskPath(relative); }
    QByteArray Read(const QString& relative) const override { return m_server.Read(relative); }
    bool Write(const QString& relative, const QByteArray& data) const override
    {
        return m_server.Write(relative, data);
    }
    size_t EndSessions() override
    {
        // ProFTPD serves each session in a child of its own: killing them drops the connections, not the server.
        const std::vector<qint64> sessions = DescendantsOf(m_server.ProcessId());
        for (const qint64 pid : sessions)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        // One clock covers all the sessions, so the wait is about ten seconds at most in total,
        // not for each process. Waiting matters because kill returns before the processes are
        // gone.
        QElapsedTimer clock;
        clock.start();
        for (const qint64 pid : sessions)
            while (IsAlive(pid) && clock.elapsed() < 10000)
                QThread::msleep(1);
        return sessions.size();
    }

private:
    CFtpTestServer& m_server;
};

class CSftpDocumentServer final : public CDocumentServer {
public:
    explicit CSftpDocumentServer(CSshServer& server) : m_server(server) {}

    CConnectionRecord Record(const QString& mirror) const override
    {
        CConnectionRecord record;
        record.SetProperty(Key::kConnectionName, Name());
        record.SetProperty(Key::kConnectionType, Value::kSftp);
        record.SetProperty(Key::kFullHostName, L"127.0.0.1");
        record.SetProperty(Key::kHostName, L"127.0.0.1");
        record.SetProperty(Key::kPortNumber, IntToWString(m_server.Port()));
        record.SetProperty(Key::kUserName, ToWString(CSshServer::User()));
        record.SetProperty(Key::kPassword, ToWString(CSshServer::Password()));
        record.SetProperty(Key::kRemoteFolder, L"");
        record.SetProperty(Key::kTransferType, Value::kBinary);
        record.SetProperty(Key::kFtpType, Value::kStandard);
        record.SetProperty(Key::kPassiveMode, Value::kFalse);
        record.SetProperty(Key::kLocalFolder, ToWString(mirror));
        return record;
    }
    std::wstring Name() const override { return L"ssh"; }
    QString DiskPath(const QString& relative) const override { return m_server.PathOf(relative); }
    QByteArray Read(const QString& relative) const override
    {
        // The existence check keeps the interface's promise of empty bytes for a missing file,
        // without asking the server helper for it.
        return QFileInfo::exists(DiskPath(relative)) ? m_server.Read(relative) : QByteArray();
    }
    bool Write(const QString& relative, const QByteArray& data) const override
    {
        m_server.Write(relative, data);
        // Success is judged by reading the file back and comparing it with the data.
        return Read(relative) == data;
    }
    size_t EndSessions() override
    {
        // Counted first, because the session processes can't be counted once they have been ended.
        const size_t sessions = DescendantsOf(m_server.ProcessId()).size();
        m_server.EndSessions();
        return sessions;
    }

private:
    CSshServer& m_server;
};

} // namespace

CDialogDriver Answer(const QString& caption, bool tickBox)
{
    // Caption and flag are captured by value, since the handler runs on a dialog that appears
    // after Answer has returned. A dialog without a check box goes straight on to the button. The
    // click toggles the box, so it has to start unticked to end up ticked.
    return CDialogDriver([caption, tickBox](QDialog& dialog) {
        if (tickBox)
            if (auto* box = dialog.findChild<QCheckBox*>())
                QTest::mouseClick(box, Qt::LeftButton);
        QPushButton* button = FindButton(dialog, caption);
        ASSERT_NE(button, nullptr) << caption.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

std::string DocumentServerName(const testing::TestParamInfo<EDocumentServer>& info)
{
    // googletest accepts only letters, digits and underscores in these names.
    switch (info.param) {
    case EDocumentServer::Ftp:
        return "Ftp";
    case EDocumentServer::Ftps:
        return "Ftps";
    case EDocumentServer::Sftp:
        return "Sftp";
    }
    return "Unknown";
}

void CDocumentServerTest::SetUp()
{
    if (GetParam() != EDocumentServer::Sftp) {
        CConnectionTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure is
        // checked here before m_server is dereferenced.
        if (!HasFatalFailure())
            m_remote = std::make_unique<CFtpDocumentServer>(*m_server);
        return;
    }
    ASSERT_TRUE(m_ssh.Start()) << m_ssh.Error().toStdString();
    ASSERT_TRUE(m_local.isValid());
    m_remote = std::make_unique<CSftpDocumentServer>(m_ssh);
}

std::unique_ptr<CFtpTestServer> CDocumentServerTest::MakeServer()
{
    return std::make_unique<CFtpTestServer>(
        EFtpServer::Proftpd, GetParam() == EDocumentServer::Ftps ? Value::kTlsExplicit : Value::kStandard);
}

void CDocumentServerTest::StartWithTheConnection()
{
    StartComponent(m_remote->Record(Mirror()));
}

CTextDocument* CDocumentServerTest::OpenRemote(CFSTreeItem* folder, const std::wstring& name)
{
    // Gives null both when the folder has no such child and when the wait ends without a matching
    // document, so callers must check the result.
    CFSTreeItem* file = Child(folder, name);
    if (!file)
        return nullptr;
    file->Open();
    CDocumentManager& documents = CHostApplication::Instance()->Documents();
    CTextDocument* opened = nullptr;
    WaitFor([&] {
        // The leading slash makes the whole file name match: "page1.txt" is not found in
        // "/mypage1.txt". A document whose remote link is still empty is passed over until a later
        // poll.
        for (CTextDocument* document : documents.Documents())
            if (document->Path().endsWith("/" + ToQString(name)) && !document->GetRemoteLink().empty())
                opened = document;
        return opened != nullptr;
    });
    return opened;
}

void CDocumentServerTest::TypeAndSave(CTextDocument* document, const QString& text)
{
    QPlainTextEdit* editor = document->Editor();
    // Without the move, the text would go in wherever the cursor happens to be.
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, text);
    ASSERT_TRUE(CHostApplication::Instance()->Documents().Save(document));
}
