#include "tests/ftp/client/AnyServer.h"
#include "tests/sftp/SftpFixture.h"

#include <sstream>

namespace {

/// The account's home folder on an OpenSSH server, which the SFTP client calls "/".
class COpenSshTestServer final : public CTestServer {
public:
    bool Start() { return m_server.Start(); }
    QString Error() const { return m_server.Error(); }

    QString Name() const override { return "OpenSSH"; }
    CConnectionRecord Record() const override
    {
        CConnectionRecord record;
        record.SetProperty(Key::kConnectionType, Value::kSftp);
        record.SetProperty(Key::kHostName, L"127.0.0.1");
        record.SetProperty(Key::kPortNumber, std::to_wstring(m_server.Port()));
        record.SetProperty(Key::kUserName, W(CSshServer::User()));
        record.SetProperty(Key::kPassword, W(CSshServer::Password()));
        return record;
    }
    QString Folder() const override { return m_server.Home(); }
    std::wstring RemoteRoot() const override { return L"/"; }

private:
    // The server runs under an account of its own when the tests run as root.
    void HandOver(const QString& relative) const override { m_server.HandOver(relative); }

    CSshServer m_server;
};

/// The SFTP client, whose lines are read where they arrive: in the host's output pane.
class CSftpRig final : public CClientRig {
public:
    ::testing::AssertionResult Open() override
    {
        if (!m_server.Start())
            return ::testing::AssertionFailure() << "OpenSSH: " << m_server.Error().toStdString();
        CConnectionRecord record = m_server.Record();
        if (m_client.Connect(&record) != 1)
            return ::testing::AssertionFailure() << "no connection to OpenSSH\n" << Dump();
        return ::testing::AssertionSuccess();
    }
    CTestServer& Server() override { return m_server; }
    QB::Explorer::IInetClient& Client() override { return m_client; }
    std::vector<std::wstring> Texts(int level) const override
    {
        std::vector<std::wstring> texts;
        for (const SLoggedLine& line : LoggedLines()) {
            if (line.level == level)
                texts.push_back(line.text);
        }
        return texts;
    }
    std::string Dump() const override { return DumpLines(); }

private:
    COpenSshTestServer m_server;
    CSFtpClient m_client{&Owner()};
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Servers, AnyServer,
                         testing::Values(SServerCase{"OpenSsh", std::nullopt, L"",
                                                     [](const SServerCase&) -> std::unique_ptr<CClientRig> {
                                                         return std::make_unique<CSftpRig>();
                                                     }}),
                         CaseName);
