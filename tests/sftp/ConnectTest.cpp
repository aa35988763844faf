/*
 * Exercises the life of an SFTP connection: the ways to log in, refused credentials, host keys,
 * disconnecting, a session lost while idle and a server that falls silent. The tests start a
 * server with the login methods they need, connect with a record, and then compare three
 * witnesses: the client's return values, the states its owner was told, and the log lines of
 * client or server. The owner and the client's log gather entries over a whole test, so the order
 * of the steps decides what the final checks see.
 */
#include "tests/sftp/SftpFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <future>
#include <thread>

#include <csignal>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

QString KnownHosts()
{
    // The path follows the home folder of the test process, where the client keeps the host keys
    // it has accepted.
    return QDir::homePath() + "/.ssh/known_hosts";
}

int OpenDescriptors()
{
    // Linux lists a process's open descriptors here as links. Those of sockets and pipes point to
    // no real path, and without QDir::System they would be left out, though a leaked session would
    // show up as just such a socket. Reading the folder opens a descriptor as well, so only the
    // difference between two calls means anything.
    return QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size();
}

} // namespace

TEST_F(SftpTest, EachLoginMethodConnects)
{
    struct SCase {
        const char* name;
        bool passwordLogins;
        bool useKey;
        bool lockedKey;
    };
    for (const SCase& login :
         {SCase{"password", true, false, false}, SCase{"key", true, true, false},
          SCase{"key with pass phrase", true, true, true}, SCase{"keyboard-interactive", false, false, false}}) {
        SCOPED_TRACE(login.name);
        StartServer({login.passwordLogins, false});
        // A new client for each method, while the owner stays the same and collects the states of
        // all four.
        m_client = std::make_unique<CSFtpClient>(&m_owner);
        // One field carries three kinds of secret: the pass phrase for a locked key, nothing for
        // an open key, otherwise the password. With password logins off, the same password has to
        // go through keyboard-interactive.
        const QString secret = login.lockedKey ? CSshServer::Passphrase()
                               : login.useKey  ? QString()
                                               : CSshServer::Password();
        CConnectionRecord record = Record(secret, login.useKey ? m_server->KeyFile(login.lockedKey) : QString());

        ASSERT_EQ(m_client->Connect(&record), 1);
        EXPECT_EQ(m_client->IsConnected(1), 1);
        EXPECT_TRUE(WasLogged(L"Connecting to 127.0.0.1:" + std::to_wstring(m_server->Port()), -1));
        EXPECT_TRUE(WasLogged(L"Succes", 3));
        m_server->Write("proof.txt", "here");
        EXPECT_THAT(NamesIn(L"/"), testing::Contains(L"proof.txt"));
    }
    // One 1 for each login; replacing a connected client adds no 0.
    EXPECT_THAT(m_owner.States(), ElementsAre(1, 1, 1, 1));
}

TEST_F(SftpTest, AWrongPasswordIsRefusedByEveryMethod)
{
    for (const bool passwordLogins : {true, false}) {
        StartServer({passwordLogins, false});
        CConnectionRecord record = Record("wrong");
        EXPECT_EQ(m_client->Connect(&record), 0);
        EXPECT_EQ(m_client->IsConnected(1), 0);
        EXPECT_EQ(LoggedLines().back().level, 1);
        // Where passwords are taken, a refused one is not tried again another way.
        EXPECT_TRUE(m_server->WaitForLog("Disconnected from authenticating user"));
        const std::string attempts = m_server->ServerLog().toStdString();
        // The two sides must be equal: with password logins on, the keyboard-interactive entry has
        // to be absent, and with them off it has to be there.
        EXPECT_EQ(attempts.find("keyboard-interactive/pam") != std::string::npos, !passwordLogins) << attempts;
    }
    // The owner hears nothing of a login that failed.
    EXPECT_THAT(m_owner.States(), IsEmpty());
}

TEST_F(SftpTest, APortWithoutServerFailsWithTheLibrarysReason)
{
    StartServer();
    CConnectionRecord record = Record(CSshServer::Password());
    record.SetProperty(Key::kPortNumber, std::to_wstring(FindFreePort()));
    EXPECT_EQ(m_client->Connect(&record), 0);
    EXPECT_EQ(LoggedLines().back().level, 1);
    // The bare general text would hide why the connection failed.
    EXPECT_NE(LoggedLines().back().text, L"Connection error");
    EXPECT_THAT(m_owner.States(), IsEmpty());

    // Without a port the library's own applies, and the line names the host alone.
    record.SetProperty(Key::kPortNumber, L"");
    // The result is not checked, because whether something listens on the default port depends on
    // the machine.
    m_client->Connect(&record);
    EXPECT_TRUE(WasLogged(L"Connecting to 127.0.0.1", -1)) << DumpLines();
}

TEST_F(SftpTest, AMissingOrRefusedKeyFallsBackToThePassword)
{
    StartServer();
    const QString missing = m_local.filePath("no_such_key");
    const QString foreign = m_local.filePath("foreign_key");
    // A copy of the locked key: the file exists, but the record's secret is the account's password
    // and not its pass phrase.
    QFile::copy(m_server->KeyFile(true), foreign);
    for (const QString& key : {missing, foreign}) {
        CConnectionRecord record = Record(CSshServer::Password(), key);
        EXPECT_EQ(m_client->Connect(&record), 1);
    }
    EXPECT_TRUE(WasLogged(L"Key File Not Found, Try Connect By Password Path: " + W(missing), 1));
    // The password does not open the locked key.
    EXPECT_TRUE(WasLogged(L"Invalid Keys, Try Connect By Password Path: " + W(foreign), 1));
}

TEST_F(SftpTest, AFirstSeenHostKeyIsRecordedAndAChangedOneRefusedBeforeAnyCredential)
{
    StartServer();
    Connect();
    const QFileInfo known(KnownHosts());
    ASSERT_TRUE(known.exists());
    // Qt keeps permissions as one hexadecimal digit for each class of user, the last two being
    // group and others. The mask 0x0077 therefore picks their read, write and execute bits.
    EXPECT_EQ(known.permissions() & 0x0077, 0) << "readable by others";
    EXPECT_EQ(QFileInfo(known.absolutePath()).permissions() & 0x0077, 0);
    QFile file(KnownHosts());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_THAT(file.readAll().toStdString(), HasSubstr("[127.0.0.1]:" + std::to_string(m_server->Port())));
    m_client->Disconnect();

    m_server->Stop();
    // The recorded entry names host and port, so the new key counts as a changed one only if the
    // server comes back on the same port.
    m_server->ReplaceHostKey();
    ASSERT_TRUE(m_server->Start()) << m_server->Error().toStdString();
    // The first connection has already logged an accepted login. Only what is added after this
    // point may be searched.
    const QByteArray serverLogBefore = m_server->ServerLog();
    CConnectionRecord record = Record(CSshServer::Password());
    EXPECT_EQ(m_client->Connect(&record), 0);
    EXPECT_THAT(LoggedLines().back().text, HasSubstr(L"host key could not be verified"));
    // The server has seen the client go.
    EXPECT_TRUE(m_server->WaitForLog("[preauth]", serverLogBefore.size()));
    const QByteArray attempts = m_server->ServerLog().mid(serverLogBefore.size());
    EXPECT_THAT(attempts.toStdString(), testing::Not(HasSubstr("password")));
    EXPECT_THAT(attempts.toStdString(), testing::Not(HasSubstr("Accepted")));
}

TEST_F(SftpTest, DisconnectTellsTheOwnerAlsoWithoutAConnection)
{
    m_client->Disconnect();
    StartServer();
    Connect();
    m_client->Disconnect();
    EXPECT_EQ(m_client->IsConnected(1), 0);
    // The first 0 comes from the call before there was any connection.
    EXPECT_THAT(m_owner.States(), ElementsAre(0, 1, 0));
    EXPECT_TRUE(WasLogged(L"Disconnected", 3));
    CFileDataArray listed;
    EXPECT_EQ(m_client->ListDir(&listed, L"/"), 0);
}

TEST_F(ConnectedSftpTest, AConnectionThatTheServerClosedWhileIdleIsNoticedAndMadeAgain)
{
    // Counted while the fixture's session is open, and compared with a count taken when one is
    // open again.
    const int descriptors = OpenDescriptors();
    for (int round = 0; round < 3; ++round) {
        m_server->EndSessions();
        EXPECT_EQ(m_client->IsConnected(1), 0);
        Connect();
        EXPECT_EQ(m_client->IsConnected(1), 1);
        // A transfer shows that the new session works, beyond what IsConnected says.
        EXPECT_EQ(Upload(WriteLocal("saved.txt", "saved"), L"/saved.txt"), 1);
    }
    EXPECT_EQ(m_server->Read("saved.txt"), "saved");
    // No session is left behind by a reconnect.
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(ConnectedSftpTest, AnAbandonedClientGivesUpAServerThatDoesNotAnswer)
{
    // Stopped processes keep their sockets open, so the client sees neither an answer nor the end
    // of the connection and would go on waiting.
    for (const qint64 pid : DescendantsOf(m_server->ProcessId()))
        ::kill(static_cast<pid_t>(pid), SIGSTOP);
    // A future can be waited for with a time limit, which joining a thread does not offer.
    std::promise<int> listed;
    std::future<int> result = listed.get_future();
    std::thread worker([&] {
        CFileDataArray entries;
        listed.set_value(m_client->ListDir(&entries, L"/"));
    });
    // The line comes just before the request.
    while (!WasLogged(L"Retrieving directory listing /", 2) &&
           result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        std::this_thread::yield();
    m_client->Abandon();
    // An EXPECT, so that a failure still reaches the join: destroying a thread that was not joined
    // would end the whole test program.
    EXPECT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    worker.join();
    EXPECT_EQ(result.get(), 0);
}
