#include "AnyServer.h"

#include "Lib/Strings.h"
#include "tests/support/ssh/SshServer.h"

namespace {

/// OpenSSH behind the interface of the tests' servers; the SFTP root is the account's home folder.
class CSftpTestServer final : public CTestServer {
public:
    bool Start() { return m_ssh.Start(); }
    QString Error() const { return m_ssh.Error(); }

    QString Name() const override { return "OpenSSH"; }
    CConnectionRecord Record() const override
    {
        CConnectionRecord record;
        record.SetProperty(Key::kConnectionName, ToWString(Name()));
        record.SetProperty(Key::kConnectionType, Value::kSftp);
        record.SetProperty(Key::kHostName, L"127.0.0.1");
        record.SetProperty(Key::kPortNumber, IntToWString(m_ssh.Port()));
        record.SetProperty(Key::kUserName, ToWString(CSshServer::User()));
        record.SetProperty(Key::kPassword, ToWString(CSshServer::Password()));
        record.SetProperty(Key::kTransferType, Value::kBinary);
        record.SetProperty(Key::kRemoteFolder, RemoteRoot());
        return record;
    }
    QString Folder() const override { return m_ssh.Home(); }
    std::wstring RemoteRoot() const override { return {}; }

protected:
    // The server runs as another user when the tests run as root.
    void HandOver(const QString& relative) const override { m_ssh.HandOver(relative); }

private:
    CSshServer m_ssh;
};

} // namespace

std::string RemoteKindName(ERemoteKind kind)
{
    static const char* const kNames[] = {"Ftp", "Ftps", "Sftp"};
    return kNames[static_cast<int>(kind)];
}

std::unique_ptr<CTestServer> StartServer(ERemoteKind kind, QString& error)
{
    if (kind == ERemoteKind::Sftp) {
        auto server = std::make_unique<CSftpTestServer>();
        if (server->Start())
            return server;
        error = server->Error();
        return nullptr;
    }
    auto server = std::make_unique<CFtpTestServer>(EFtpServer::Proftpd,
                                                   kind == ERemoteKind::Ftps ? Value::kTlsExplicit : Value::kStandard);
    if (server->Start())
        return server;
    error = server->Error();
    return nullptr;
}

void CAnyServerTest::SetUp()
{
    CConnectionTest::SetUp();
    QString error;
    m_any = StartServer(GetParam(), error);
    ASSERT_NE(m_any, nullptr) << error.toStdString();
}

void CAnyServerTest::TearDown()
{
    CConnectionTest::TearDown();
    m_any.reset();
}

void CTwoServersTest::SetUp()
{
    CConnectionTest::SetUp();
    QString error;
    m_from = StartServer(GetParam().first, error);
    ASSERT_NE(m_from, nullptr) << error.toStdString();
    m_to = StartServer(GetParam().second, error);
    ASSERT_NE(m_to, nullptr) << error.toStdString();
}

void CTwoServersTest::TearDown()
{
    CConnectionTest::TearDown();
    m_from.reset();
    m_to.reset();
}

CConnectionRecord CTwoServersTest::Named(const CTestServer& server, const std::wstring& name)
{
    CConnectionRecord record = server.Record();
    record.SetProperty(Key::kConnectionName, name);
    return record;
}
