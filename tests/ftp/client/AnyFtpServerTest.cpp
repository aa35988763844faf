#include "tests/ftp/client/AnyServer.h"

namespace {

SServerCase FtpCase(EFtpServer kind, const wchar_t* ftpType)
{
    static const char* const kKinds[] = {"Vsftpd", "Proftpd", "ProftpdImplicit", "Pyftpdlib"};
    QString type = QString::fromWCharArray(ftpType);
    type.remove(' ');
    return {std::string(kKinds[static_cast<int>(kind)]) + "_" + type.toStdString(), kind, ftpType,
            [](const SServerCase& serverCase) -> std::unique_ptr<CClientRig> {
                return std::make_unique<CFtpRig>(*serverCase.ftpServer, serverCase.ftpType);
            }};
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Servers, AnyServer,
                         testing::Values(FtpCase(EFtpServer::Vsftpd, Value::kStandard),
                                         FtpCase(EFtpServer::Vsftpd, Value::kSslExplicit),
                                         FtpCase(EFtpServer::Vsftpd, Value::kTlsExplicit),
                                         FtpCase(EFtpServer::Proftpd, Value::kStandard),
                                         FtpCase(EFtpServer::Proftpd, Value::kSslExplicit),
                                         FtpCase(EFtpServer::Proftpd, Value::kTlsExplicit),
                                         FtpCase(EFtpServer::ProftpdImplicit, Value::kSslImplicit),
                                         FtpCase(EFtpServer::Scripted, Value::kStandard),
                                         FtpCase(EFtpServer::Scripted, Value::kTlsExplicit)),
                         CaseName);
