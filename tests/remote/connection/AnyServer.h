#pragma once

#include "ConnectionFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

/// The kinds of connection that the main behaviours run over, each against a real server.
enum class ERemoteKind {
    /// ProFTPD, plain.
    Ftp,
    /// ProFTPD, TLS asked for after the greeting.
    Ftps,
    /// OpenSSH.
    Sftp,
};

std::string RemoteKindName(ERemoteKind kind);

/// Starts a server of the kind; null, with the reason in error, when it does not start.
std::unique_ptr<CTestServer> StartServer(ERemoteKind kind, QString& error);

/// The real component inside the host, with one stored connection to a server of the kind of the test's parameter.
class CAnyServerTest : public CConnectionTest, public testing::WithParamInterface<ERemoteKind> {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<CFtpTestServer> MakeServer() override { return nullptr; }

    CTestServer& Server() { return *m_any; }

    std::unique_ptr<CTestServer> m_any;
};

/// Two stored connections, "from" and "to", to servers of the kinds of the test's parameter.
class CTwoServersTest : public CConnectionTest,
                        public testing::WithParamInterface<std::pair<ERemoteKind, ERemoteKind>> {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<CFtpTestServer> MakeServer() override { return nullptr; }

    /// The record of the server under the connection name.
    static CConnectionRecord Named(const CTestServer& server, const std::wstring& name);

    std::unique_ptr<CTestServer> m_from;
    std::unique_ptr<CTestServer> m_to;
};
