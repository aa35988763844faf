#pragma once

#include "tests/ftp/client/FtpClientHarness.h"

#include <functional>
#include <memory>
#include <optional>

/// One server that the shared suite runs against, with the client of its connection type.
struct SServerCase {
    /// For the names of the test cases.
    std::string name;
    /// The FTP server; none for OpenSSH with the SFTP client.
    std::optional<EFtpServer> ftpServer;
    /// The connection's "FTP Type"; unused for SFTP.
    std::wstring ftpType;
    std::function<std::unique_ptr<CClientRig>(const SServerCase&)> makeRig;
};

std::string CaseName(const testing::TestParamInfo<SServerCase>& info);

/// One suite of behaviours for every server and every connection type; the outcomes are checked on the server's disk.
/// Where the SFTP client is meant to differ (its texts, its names for copies), a test says so.
class AnyServer : public testing::TestWithParam<SServerCase> {
protected:
    void SetUp() override { ASSERT_TRUE(m_rig->Open()); }

    bool IsSftp() const { return !GetParam().ftpServer; }
    bool IsServer(EFtpServer kind) const { return GetParam().ftpServer == kind; }
    CTestServer& Server() { return m_rig->Server(); }
    QB::Explorer::IInetClient& Client() { return m_rig->Client(); }
    std::vector<std::wstring> Texts(int level) const { return m_rig->Texts(level); }
    std::string Dump() const { return m_rig->Dump(); }
    const CLocalFolder& Local() const { return m_rig->Local(); }
    std::wstring Remote(const QString& relative) { return Server().RemotePath(relative); }
    bool Upload(const std::wstring& local, const std::wstring& remote) { return m_rig->Upload(local, remote); }
    bool Download(const std::wstring& remote, const std::wstring& local) { return m_rig->Download(remote, local); }
    std::vector<std::wstring> List(const std::wstring& folder) { return m_rig->List(folder); }

    const std::unique_ptr<CClientRig> m_rig = GetParam().makeRig(GetParam());
};
