/*
 * Starts real FTP, FTPS and SFTP servers for the parameterized fixtures, either a single one or a
 * pair, so that one test body runs over several kinds of connection. The base SetUp starts no
 * server here, because both fixtures return null from MakeServer.
 */
#include "AnyServer.h"

#include "Lib/Strings.h"
#include "tests/support/ssh/SshTestServer.h"

std::string RemoteKindName(ERemoteKind kind)
{
    // Indexed by the enum value, so the names have to keep the order of ERemoteKind.
    static const char* const kNames[] = {"Ftp", "Ftps", "Sftp"};
    return kNames[static_cast<int>(kind)];
}

std::unique_ptr<CTestServer> StartServer(ERemoteKind kind, QString& error)
{
    if (kind == ERemoteKind::Sftp) {
        auto server = std::make_unique<CSshTestServer>();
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
    // Stops the component, which has to happen before its server goes away.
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

// Changes a copy of the record. Two servers stored together need different names, since
// StartComponent keys the connections by name.
CConnectionRecord CTwoServersTest::Named(const CTestServer& server, const std::wstring& name)
{
    CConnectionRecord record = server.Record();
    record.SetProperty(Key::kConnectionName, name);
    return record;
}
