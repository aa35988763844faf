#include "tests/ftp/client/AnyServer.h"
#include "tests/sftp/SftpFixture.h"
#include "tests/support/ssh/SshTestServer.h"

#include <sstream>

namespace {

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
    CSshTestServer m_server;
    CSFtpClient m_client{&Owner()};
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Servers, AnyServer,
                         testing::Values(SServerCase{"OpenSsh", std::nullopt, L"",
                                                     [](const SServerCase&) -> std::unique_ptr<CClientRig> {
                                                         return std::make_unique<CSftpRig>();
                                                     }}),
                         CaseName);
