#pragma once

#include "Explorer/Common/ConnectionRecord.h"
#include "Lib/Strings.h"
#include "tests/support/ftp/TestServer.h"
#include "tests/support/ssh/SshServer.h"

/// OpenSSH behind the interface of the tests' servers, so that the suites of behaviours run over SFTP as well. The
/// SFTP client names the account's home folder "/", and a connection reaches it with an empty remote folder.
class CSshTestServer final : public CTestServer {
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
        record.SetProperty(Key::kRemoteFolder, L"");
        return record;
    }
    QString Folder() const override { return m_ssh.Home(); }
    std::wstring RemoteRoot() const override { return L"/"; }

protected:
    // The server runs under an account of its own when the tests run as root.
    void HandOver(const QString& relative) const override { m_ssh.HandOver(relative); }

private:
    CSshServer m_ssh;
};
