#pragma once

#include "tests/ftp/client/FtpClientHarness.h"
#include "tests/support/UploadFault.h"

#include "Clients/ClientBase.h"

#include <functional>
#include <memory>
#include <string>

/// A scripted server, whose uploads a test makes fail, and a client of its connection type.
class CScriptedRig : public CClientRig {
public:
    virtual bool SetUploadFault(EUploadFault fault, qint64 bytes = 0) = 0;
    CClientBase& Base() { return dynamic_cast<CClientBase&>(Client()); }
    /// Connects again when the client has lost its connection, as the worker does before each command.
    bool EnsureConnected();
};

struct SScriptedCase {
    /// For the names of the test cases.
    std::string name;
    bool isSftp;
    std::function<std::unique_ptr<CScriptedRig>()> makeRig;
};

/// Asks the host's progress display to stop, or takes that back.
void RequestStop(bool stop);

/// The faults of uploads, over each connection type; the outcomes are checked on the server's disk and in the lines.
class AnyScriptedServer : public testing::TestWithParam<SScriptedCase> {
protected:
    void SetUp() override { ASSERT_TRUE(m_rig->Open()); }

    CTestServer& Server() { return m_rig->Server(); }
    QB::Explorer::IInetClient& Client() { return m_rig->Client(); }
    std::vector<std::wstring> Texts(int level) const { return m_rig->Texts(level); }
    std::string Dump() const { return m_rig->Dump(); }
    const CLocalFolder& Local() const { return m_rig->Local(); }
    std::wstring Remote(const QString& relative) { return Server().RemotePath(relative); }
    /// The line of a finished upload, which names the remote path over FTP and nothing over SFTP.
    std::wstring DoneLine(const QString& relative);
    /// How many such lines there are.
    size_t DoneLines(const QString& relative);

    const std::unique_ptr<CScriptedRig> m_rig = GetParam().makeRig();
};

std::string ScriptedCaseName(const testing::TestParamInfo<SScriptedCase>& info);
