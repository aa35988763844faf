/*
 * Runs the suites AnyServer and AnyScriptedServer with the SFTP client, the first against OpenSSH
 * and the second against a scripted server. Each suite gets a factory and handles the rig only
 * through its base class. A rig owns a server and a client: Open starts the server, takes a
 * connection record from it and connects the client with that record. What the client reports is
 * read from LoggedLines, by level for the tests' checks and as a whole for failure messages.
 */
#include "tests/ftp/client/AnyServer.h"
#include "tests/ftp/client/ScriptedServer.h"
#include "tests/sftp/SftpFixture.h"
#include "tests/support/ssh/ScriptedSftpServer.h"
#include "tests/support/ssh/SshTestServer.h"

#include <sstream>

namespace {

/// The SFTP client, whose lines are read where they arrive: in the host's output pane.
class CSftpRig final : public CClientRig {
public:
    ::testing::AssertionResult Open() override
    {
        // A server that does not start ends Open here with its own reason, before a connection is
        // tried. A failed connection gives only a number, so the logged lines are added to that
        // message instead.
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
            // Levels are compared for equality, so a caller gets the lines of exactly one level,
            // in the order in which they were logged.
            if (line.level == level)
                texts.push_back(line.text);
        }
        return texts;
    }
    std::string Dump() const override { return DumpLines(); }

private:
    CSshTestServer m_server;
    // Declared after the server and therefore destroyed before it: the client can still close its
    // session while the server object exists.
    CSFtpClient m_client{&Owner()};
};

/// The scripted SFTP server behind the tests' server interface; its account's home folder is "/".
class CScriptedSftpTestServer final : public CTestServer {
public:
    bool Start() { return m_server.Start(); }
    QString Error() const { return m_server.Error(); }
    bool SetUploadFault(EUploadFault fault, qint64 bytes) const { return m_server.SetUploadFault(fault, bytes); }

    QString Name() const override { return "scripted SFTP"; }
    CConnectionRecord Record() const override
    {
        CConnectionRecord record;
        record.SetProperty(Key::kConnectionName, L"scripted");
        record.SetProperty(Key::kConnectionType, Value::kSftp);
        record.SetProperty(Key::kHostName, L"127.0.0.1");
        // The port is read at the time of the call, so Start has to come before Record.
        record.SetProperty(Key::kPortNumber, std::to_wstring(m_server.Port()));
        record.SetProperty(Key::kUserName, L"anyone");
        record.SetProperty(Key::kPassword, W(CScriptedSftpServer::Password()));
        return record;
    }
    QString Folder() const override { return m_server.Home(); }
    // Folder() is the same place seen from the disk: a file "x" directly in it is "/x" for the
    // client.
    std::wstring RemoteRoot() const override { return L"/"; }

private:
    CScriptedSftpServer m_server;
};

class CScriptedSftpRig final : public CScriptedRig {
public:
    ::testing::AssertionResult Open() override
    {
        // The order matters, because the record below carries the port of the running server.
        if (!m_server.Start())
            return ::testing::AssertionFailure() << m_server.Error().toStdString();
        CConnectionRecord record = m_server.Record();
        if (m_client.Connect(&record) != 1)
            return ::testing::AssertionFailure() << "no connection to the scripted server\n" << Dump();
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
    // Passed on to the server, since the fault is made on its side; the client under test is not
    // told of it.
    bool SetUploadFault(EUploadFault fault, qint64 bytes) override { return m_server.SetUploadFault(fault, bytes); }

private:
    CScriptedSftpTestServer m_server;
    // As in the other rig, the client has to be declared after the server so that it goes first.
    CSFtpClient m_client{&Owner()};
};

} // namespace

// The factory builds a new rig at each call, so no server or session is carried from one test to
// the next. The pointer is wrapped as the base type because the lambda's return type is taken from
// that expression.
INSTANTIATE_TEST_SUITE_P(Servers, AnyScriptedServer,
                         testing::Values(SScriptedCase{
                             "Sftp", true, [] { return std::unique_ptr<CScriptedRig>(new CScriptedSftpRig); }}),
                         ScriptedCaseName);

INSTANTIATE_TEST_SUITE_P(Servers, AnyServer,
                         testing::Values(SServerCase{"OpenSsh", std::nullopt, L"",
                                                     [](const SServerCase&) -> std::unique_ptr<CClientRig> {
                                                         // The declared return type of the lambda turns this
                                                         // pointer into one to the base class. The case
                                                         // passed in is not needed, as there is only one way
                                                         // to build this rig.
                                                         return std::make_unique<CSftpRig>();
                                                     }}),
                         CaseName);
