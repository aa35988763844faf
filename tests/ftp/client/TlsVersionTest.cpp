#include "tests/ftp/client/FtpClientHarness.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <dlfcn.h>

namespace {

/// The release of the libcurl that this process runs, as it names itself ("libcurl/7.88.1 OpenSSL/3.0.15 ..."), as
/// three numbers in one; 0 when it cannot be asked.
unsigned RunningLibcurl()
{
    using CVersion = const char* (*)();
    const auto version = reinterpret_cast<CVersion>(::dlsym(RTLD_DEFAULT, "curl_version"));
    if (!version)
        return 0;
    const QRegularExpressionMatch release =
        QRegularExpression("^libcurl/(\\d+)\\.(\\d+)\\.(\\d+)").match(QString::fromLatin1(version()));
    if (!release.hasMatch())
        return 0;
    return release.captured(1).toUInt() << 16 | release.captured(2).toUInt() << 8 | release.captured(3).toUInt();
}

/// The protocol of each TLS session that ProFTPD accepted, control and data connections alike, as its TLS log names
/// them: "TLSv1.2 connection accepted, using cipher ..." and "TLSv1.2 data connection accepted, ...".
QStringList AcceptedProtocols(const CFtpTestServer& server)
{
    QFile log(QDir(server.Folder()).filePath("../tls.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList protocols;
    auto accepted = QRegularExpression("(\\S+) (?:data )?connection accepted").globalMatch(log.readAll());
    while (accepted.hasNext())
        protocols << accepted.next().captured(1);
    return protocols;
}

class FtpTlsVersion : public testing::TestWithParam<std::pair<EFtpServer, const wchar_t*>> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Types, FtpTlsVersion,
                         testing::Values(std::pair{EFtpServer::Proftpd, Value::kSslExplicit},
                                         std::pair{EFtpServer::Proftpd, Value::kTlsExplicit},
                                         std::pair{EFtpServer::ProftpdImplicit, Value::kSslImplicit}),
                         [](const testing::TestParamInfo<std::pair<EFtpServer, const wchar_t*>>& info) {
                             return QString::fromWCharArray(info.param.second).remove(' ').toStdString();
                         });

TEST_P(FtpTlsVersion, ALibcurlThatLosesTheEndsOfUploadsOverTls13IsKeptToTls12)
{
    // Before 8.9 libcurl does not shut TLS down on a data connection, and over TLS 1.3 the server may drop the end of
    // an upload that the client reports as sent.
    constexpr unsigned kFirstWithDataShutdown = 0x080900;
    const unsigned libcurl = RunningLibcurl();
    ASSERT_NE(libcurl, 0u) << "the running libcurl does not tell its release";
    const QString expected = libcurl < kFirstWithDataShutdown ? "TLSv1.2" : "TLSv1.3";

    CFtpRig rig(GetParam().first, GetParam().second);
    ASSERT_TRUE(rig.Open());
    const std::wstring remote = rig.Server().RemotePath("up.bin");
    for (int round = 0; round < 3; ++round) {
        const QByteArray content = SampleBytes(300000 + round, round);
        ASSERT_TRUE(rig.Upload(rig.Local().Write("up.bin", content), remote)) << rig.Dump();
        ASSERT_TRUE(rig.Download(remote, rig.Local().WPath("down.bin"))) << rig.Dump();
        EXPECT_EQ(rig.Local().Read("down.bin"), content);
    }
    EXPECT_FALSE(rig.List(rig.Server().RemotePath("")).empty());

    const QStringList protocols = AcceptedProtocols(rig.Server());
    // ProFTPD names the control connection's protocol and the first data connection's, whose session the later ones
    // resume.
    EXPECT_GE(protocols.size(), 2) << rig.Server().ServerLog().toStdString();
    for (const QString& protocol : protocols)
        EXPECT_EQ(protocol.toStdString(), expected.toStdString());
}
