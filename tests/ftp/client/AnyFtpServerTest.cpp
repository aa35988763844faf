/*
 * Builds a test case for each tested pairing of an FTP server with a connection type and runs both
 * the shared behaviours and a few FTP-only ones on it. A case carries a factory, which the fixture
 * calls while it is being constructed; SetUp then opens the client that comes out. The tests plant
 * files on the server, act through the client, and look at the server again.
 */
#include "tests/ftp/client/AnyServer.h"

using QB::SDK::LevelError;

namespace {

SServerCase FtpCase(EFtpServer kind, const wchar_t* ftpType)
{
    // Indexed by the enumerator's value, so the order here has to follow EFtpServer; a kind beyond
    // the last entry would read past the array.
    static const char* const kKinds[] = {"Vsftpd", "Proftpd", "ProftpdImplicit", "Pyftpdlib", "PureFtpd"};
    QString type = QString::fromWCharArray(ftpType);
    // GoogleTest takes only letters, digits and underscores in a case name, so the type's blanks
    // have to go.
    type.remove(' ');
    return {std::string(kKinds[static_cast<int>(kind)]) + "_" + type.toStdString(), kind, ftpType,
            [](const SServerCase& serverCase) -> std::unique_ptr<CClientRig> {
                return std::make_unique<CFtpRig>(*serverCase.ftpServer, serverCase.ftpType);
            }};
}

const auto kFtpCases = testing::Values(
    FtpCase(EFtpServer::Vsftpd, Value::kStandard), FtpCase(EFtpServer::Vsftpd, Value::kSslExplicit),
    FtpCase(EFtpServer::Vsftpd, Value::kTlsExplicit), FtpCase(EFtpServer::Proftpd, Value::kStandard),
    FtpCase(EFtpServer::Proftpd, Value::kSslExplicit), FtpCase(EFtpServer::Proftpd, Value::kTlsExplicit),
    FtpCase(EFtpServer::ProftpdImplicit, Value::kSslImplicit), FtpCase(EFtpServer::Scripted, Value::kStandard),
    FtpCase(EFtpServer::Scripted, Value::kTlsExplicit), FtpCase(EFtpServer::PureFtpd, Value::kStandard),
    FtpCase(EFtpServer::PureFtpd, Value::kTlsExplicit));

/// The behaviours of the FTP servers alone: SFTP sends each path as a counted string, so a line break in a name starts
/// no command there, and its one command line, chmod's, takes the path quoted as one argument.
class AnyFtpServer : public AnyServer {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Servers, AnyServer, kFtpCases, CaseName);
INSTANTIATE_TEST_SUITE_P(Servers, AnyFtpServer, kFtpCases, CaseName);

TEST_P(AnyFtpServer, PathsWithLineBreaksAreRefusedUnsent)
{
    Server().Write("victim.txt", "x");
    Server().Write("a.txt", "a");
    int batchAnswer = 0;
    // Sent raw after a DELE, this path would end the first command at the line break and start a
    // second one that deletes victim.txt.
    const std::wstring injected = Remote("a.txt") + L"\r\nDELE " + Remote("victim.txt");
    EXPECT_EQ(Client().DeleteEntry(injected, 0, 0, &batchAnswer), 0);
    EXPECT_EQ(Client().ChangeMode(injected, 777, 0), 0);
    EXPECT_EQ(Client().RenameEntry(Remote("a.txt"), L"b\nDELE " + Remote("victim.txt")), 0);
    EXPECT_EQ(Client().MakeDir(Remote("d\nDELE ") + Remote("victim.txt"), 0, 0, nullptr), 0);
    EXPECT_EQ(Client().MakeFile(Remote(QString("f") + QChar(0) + "x"), 0, nullptr), 0);
    EXPECT_TRUE(Server().Exists("victim.txt"));
    EXPECT_TRUE(Server().Exists("a.txt"));
    EXPECT_EQ(Texts(LevelError).size(), 5u) << Dump();
    // A surviving victim.txt could also mean that the server refused the deletion, so the commands
    // it received are searched too.
    for (const QString& command : dynamic_cast<CFtpTestServer&>(Server()).ReceivedCommands())
        EXPECT_FALSE(command.contains("DELE")) << command.toStdString();
}

TEST_P(AnyFtpServer, ANameWithLeadingBlanksIsAnEntryOfItsOwn)
{
    Server().Write("lead.txt", "plain");
    Server().Write(" lead.txt", "one blank");
    Server().Write("  lead.txt", "two blanks");
    EXPECT_THAT(List(Server().RemoteRoot()), testing::IsSupersetOf({L"lead.txt", L" lead.txt", L"  lead.txt"}));

    int batchAnswer = 0;
    CFileDataArray entries;
    ASSERT_EQ(Client().ListDir(&entries, Server().RemoteRoot()), 1);
    // Deletes by the path that the listing gave, so a blank lost there would hit lead.txt instead.
    for (const CFileData& entry : entries) {
        if (entry.name == L" lead.txt") {
            ASSERT_EQ(Client().DeleteEntry(entry.path, 0, 0, &batchAnswer), 1) << Dump();
        }
    }
    EXPECT_FALSE(Server().Exists(" lead.txt"));
    EXPECT_EQ(Server().Read("lead.txt"), "plain");
    EXPECT_EQ(Server().Read("  lead.txt"), "two blanks");
}
