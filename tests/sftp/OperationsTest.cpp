/*
 * Drives the client's make, delete, rename and chmod calls against a running SSH server and checks
 * the outcome from three sides. The return value is 1 for done and 0 for not done, the server's
 * files are inspected directly on disk and not through the client, and the host's output lines are
 * compared by text and level. Level 2 announces an attempt, 3 a success and 1 a failure. Tests
 * that need special server options start from SftpTest and must call StartServer before Connect;
 * the others begin connected.
 */
#include "tests/sftp/SftpFixture.h"

#include "Explorer/Common/HostServices.h"
#include "SDK/Progress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <future>

#include <csignal>

#include <sys/stat.h>

using testing::Contains;
using testing::HasSubstr;

namespace {

// Uses lstat, so a link reports its own mode and not its target's. The mask drops the file type
// and keeps the permission, setuid, setgid and sticky bits.
mode_t ModeOf(const QString& path)
{
    struct stat status = {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

} // namespace

TEST_F(ConnectedSftpTest, MakeDirMakesParentsAndNumbersTakenNames)
{
    m_server->MakeFolder("old");
    // A folder that is already there counts as done, but no success line is written for it.
    EXPECT_EQ(m_client->MakeDir(L"/old", 0, 0, nullptr), 1);
    EXPECT_FALSE(WasLogged(L"Make dir success", 3));

    // Neither a nor a/b exists yet, and the path ends in a slash: both must be accepted.
    EXPECT_EQ(m_client->MakeDir(L"/a/b/c/", 1, 0, nullptr), 1);
    EXPECT_TRUE(QFileInfo(m_server->PathOf("a/b/c")).isDir());
    // Only the owner's bits are compared, as the server's umask may take bits from group and
    // others.
    EXPECT_EQ(ModeOf(m_server->PathOf("a/b/c")) & 0700, 0700u);

    std::wstring name = L"NewFolder";
    // The name is free on this first call and comes back unchanged. By the second call NewFolder
    // and NewFolder1 are both taken, so the numbering goes on to NewFolder2 and hands that back
    // through the pointer.
    EXPECT_EQ(m_client->MakeDir(L"/NewFolder", 0, 1, &name), 1);
    EXPECT_EQ(name, L"NewFolder");
    m_server->MakeFolder("NewFolder1");
    EXPECT_EQ(m_client->MakeDir(L"/NewFolder", 0, 1, &name), 1);
    EXPECT_EQ(name, L"NewFolder2");
    EXPECT_TRUE(QFileInfo(m_server->PathOf("NewFolder2")).isDir());
    EXPECT_TRUE(WasLogged(L"Make dir /NewFolder2", 2));

    // A file of that name is no folder.
    m_server->Write("plain", "p");
    EXPECT_EQ(m_client->MakeDir(L"/plain", 0, 0, nullptr), 0);
}

TEST_F(ConnectedSftpTest, MakeFileNeverTouchesAFileThatIsThere)
{
    // Even one that the client could not read.
    m_server->Write("NewFile", "precious");
    // With write permission alone, a check that opens the file for reading would fail and could
    // mistake the name for a free one.
    QFile::setPermissions(m_server->PathOf("NewFile"), QFile::WriteOwner);
    std::wstring name = L"NewFile";
    EXPECT_EQ(m_client->MakeFile(L"/NewFile", 0, &name), 1);
    EXPECT_EQ(name, L"NewFile1");
    // Where the tests do not run as root, the server's account is the test's own, which must first be let in again.
    QFile::setPermissions(m_server->PathOf("NewFile"), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(m_server->Read("NewFile"), "precious");
    EXPECT_TRUE(QFileInfo(m_server->PathOf("NewFile1")).isFile());
    EXPECT_EQ(QFileInfo(m_server->PathOf("NewFile1")).size(), 0);
    EXPECT_TRUE(WasLogged(L"Make file /NewFile1", 2));
    EXPECT_TRUE(WasLogged(L"Make file success", 3));

    std::wstring fresh = L"Other";
    EXPECT_EQ(m_client->MakeFile(L"/Other", 0, &fresh), 1);
    EXPECT_EQ(fresh, L"Other");
    // The parent folder is missing, and MakeFile does not create it. The attempt is still
    // announced, and the failure must be the last line written.
    EXPECT_EQ(m_client->MakeFile(L"/missing/file", 0, nullptr), 0);
    EXPECT_TRUE(WasLogged(L"Make file /missing/file", 2));
    EXPECT_EQ(LoggedLines().back().level, 1);
}

TEST_F(ConnectedSftpTest, DeleteRemovesFilesFoldersAndOnlyTheLinksThemselves)
{
    m_server->Write("target/keep.txt", "keep");
    m_server->Write("doomed/a.txt", "a");
    m_server->Write("doomed/deep/b.txt", "b");
    // The target is relative to the folder that holds the link, so ../target leads from doomed to
    // the target folder at the top. A delete that followed it would remove keep.txt.
    QFile::link("../target", m_server->PathOf("doomed/inner_link"));
    QFile::link("target", m_server->PathOf("top_link"));
    m_server->HandOver("doomed/inner_link");
    m_server->HandOver("top_link");
    m_server->Write("single.txt", "s");

    // A batch value of -1 is what a cancelled transfer leaves behind. With it the call returns 0
    // and leaves the file alone, and no question is put although the third argument is 1.
    int batch = -1;
    EXPECT_EQ(m_client->DeleteEntry(L"/single.txt", 0, 1, &batch), 0);
    EXPECT_TRUE(m_server->Exists("single.txt"));

    batch = 0;
    EXPECT_EQ(m_client->DeleteEntry(L"/single.txt", 0, 0, &batch), 1);
    // The whole text is compared, so the spelling here must stay the same as the client's.
    EXPECT_TRUE(WasLogged(L"/single.txt deleted successfuly", 3));
    // The tree shows a link as a folder.
    EXPECT_EQ(m_client->DeleteEntry(L"/top_link", 1, 0, &batch), 1);
    // This folder holds a file, a subfolder and a link. A folder can only be removed once it is
    // empty, so the contents have to go first.
    EXPECT_EQ(m_client->DeleteEntry(L"/doomed", 1, 0, &batch), 1);
    EXPECT_FALSE(m_server->Exists("single.txt"));
    EXPECT_FALSE(m_server->Exists("top_link"));
    EXPECT_FALSE(m_server->Exists("doomed"));
    // Both links led to this file's folder, so its survival shows that they were removed and not
    // followed.
    EXPECT_EQ(m_server->Read("target/keep.txt"), "keep");

    EXPECT_EQ(m_client->DeleteEntry(L"/missing", 0, 0, &batch), 0);
    EXPECT_TRUE(WasLogged(L"Delete error Path: /missing", 1));
    // A folder that does not open is told once, with the server's reason.
    const size_t lines = LoggedLines().size();
    EXPECT_EQ(m_client->DeleteEntry(L"/missing", 1, 0, &batch), 0);
    ASSERT_EQ(LoggedLines().size(), lines + 1) << DumpLines();
    EXPECT_THAT(LoggedLines().back().text, HasSubstr(L"No such file"));
    EXPECT_THAT(LoggedLines().back().text, testing::EndsWith(L" Path: /missing"));
}

// Renames within a folder and over a taken name run in the suite that every client shares.
TEST_F(ConnectedSftpTest, ARenameOfAPathWithoutSlashStaysInTheHomeFolder)
{
    m_server->Write("top.txt", "top");
    EXPECT_EQ(m_client->RenameEntry(L"top.txt", L"renamed.txt"), 1);
    EXPECT_EQ(m_server->Read("renamed.txt"), "top");
    EXPECT_FALSE(m_server->Exists("top.txt"));
    // The logged path has a leading slash that the argument did not have, which shows where the
    // bare name was resolved.
    EXPECT_TRUE(WasLogged(L"Rename success: /renamed.txt", 3));
}

TEST_F(ConnectedSftpTest, ChangeModeGivesAnyNameToChmodAsOneArgument)
{
    // The mode is changed by a command on the server, so these names carry blanks, quotes and
    // characters that a shell would interpret. With wrong quoting, chmod would get a different
    // name or the touch would run.
    for (const QString name : {"plain", "with blank", "it's", "$(touch pwned)", "`touch pwned`", "a\"b;c&d|e"}) {
        SCOPED_TRACE(name.toStdString());
        m_server->Write(name, "x");
        // The decimal digits of the number are read as an octal mode: 640 becomes 0640. The
        // trailing slash is dropped, as the logged path shows.
        EXPECT_EQ(m_client->ChangeMode(L"/" + W(name) + L"/", 640, 0), 1);
        EXPECT_EQ(ModeOf(m_server->PathOf(name)), 0640u);
        EXPECT_TRUE(WasLogged(L"Chmod success: 640 /" + W(name), 3));
    }
    // A touch that ran would leave its file in the folder where the command started, so both the
    // server's folder and the home folder are checked.
    EXPECT_FALSE(m_server->Exists("pwned"));
    EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + "/pwned"));
}

TEST_F(ConnectedSftpTest, ChangeModeRecursiveAndItsFailures)
{
    m_server->Write("tree/a/b.txt", "b");
    // Adding 10000 asks for a recursive change, and the rest is the mode: 10750 means 750 for the
    // tree and all below it.
    EXPECT_EQ(m_client->ChangeMode(L"/tree", 10000 + 750, 0), 1);
    EXPECT_EQ(ModeOf(m_server->PathOf("tree/a/b.txt")), 0750u);
    EXPECT_TRUE(WasLogged(L"Recursive Chmod success: 750 /tree", 3));

    // Mode 10000 asks for mode 0 throughout.
    m_server->Write("closed.txt", "c");
    EXPECT_EQ(m_client->ChangeMode(L"/closed.txt", 10000, 0), 1);
    EXPECT_EQ(ModeOf(m_server->PathOf("closed.txt")), 0u);
    EXPECT_TRUE(WasLogged(L"Recursive Chmod success: 0 /closed.txt", 3));

    EXPECT_EQ(m_client->ChangeMode(L"/missing", 644, 0), 0);
    EXPECT_EQ(LoggedLines().back().level, 1);
    EXPECT_THAT(LoggedLines().back().text, HasSubstr(L"No such file"));
    EXPECT_THAT(LoggedLines().back().text, HasSubstr(L" Path: /missing"));
}

TEST_F(SftpTest, ChangeModeFailsOnAnAccountThatRunsNothingButSftp)
{
    StartServer({true, true});
    Connect();
    m_server->Write("file.txt", "f");
    // The mode of a new file depends on how it was written, so it is recorded here instead of
    // assumed.
    const mode_t before = ModeOf(m_server->PathOf("file.txt"));
    EXPECT_EQ(m_client->ChangeMode(L"/file.txt", 600, 0), 0);
    EXPECT_TRUE(WasLogged(L"Chmod error Path: /file.txt", 1));
    EXPECT_EQ(ModeOf(m_server->PathOf("file.txt")), before);
    // The connection serves on.
    EXPECT_THAT(NamesIn(L"/"), Contains(L"file.txt"));
}

TEST_F(SftpTest, AChangeModeIsToldByItsEndHoweverLongAndOnlyCancelOrReleaseEndItsWait)
{
    CSshServer::SOptions options;
    // Makes the server find the script in the account's .bin folder before the system's chmod.
    options.homeCommandsFirst = true;
    StartServer(options);
    Connect();
    // The account's chmod works on a large tree: it begins, waits for the test's word, and then takes its time.
    m_server->Write(".bin/chmod", "#!/bin/sh\n"
                                  ": > \"$HOME/.started\"\n"
                                  "while [ ! -e \"$HOME/.go\" ]; do sleep 0.05; done\n"
                                  "sleep 2\n"
                                  "exec /bin/chmod \"$@\"\n");
    // The interpreter has to read a script as well as execute it, so an account other than the
    // owner needs both rights.
    ASSERT_TRUE(QFile::setPermissions(m_server->PathOf(".bin/chmod"),
                                      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    m_server->Write("tree/a/b.txt", "b");
    // The marker of an earlier run is removed first, so that a .started seen later belongs to this
    // run.
    const auto changeInBackground = [&] {
        QFile::remove(m_server->PathOf(".started"));
        return std::async(std::launch::async, [&] { return m_client->ChangeMode(L"/tree", 10000 + 700, 0); });
    };
    // Polls for at most 30 seconds. The condition is tried once more at the end, so one that comes
    // true just at the limit still counts.
    const auto waitUntil = [](const std::function<bool()>& condition) {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && !clock.hasExpired(30000))
            QThread::msleep(10);
        return condition();
    };

    // The .go file does not exist yet, so the command cannot finish by itself and only the cancel
    // or the release can end the wait. Cancel comes first because the client stays usable after
    // it, while a released one must be replaced.
    for (const char* end : {"cancel", "release"}) {
        SCOPED_TRACE(end);
        const size_t linesBefore = LoggedLines().size();
        std::future<int> changed = changeInBackground();
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(m_server->PathOf(".started")); }));
        // The wait shows the host's display, whose Cancel ends it.
        EXPECT_TRUE(HostProgress().IsRunning());
        if (QString(end) == "cancel")
            SetStopRequested(true);
        else
            m_client->Abandon();
        ASSERT_TRUE(waitUntil([&] { return changed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        EXPECT_EQ(changed.get(), 0);
        EXPECT_FALSE(HostProgress().IsRunning());
        // Only lines written since this round began are looked at. Ending the wait on purpose
        // returns 0 but must not be logged as an error.
        for (size_t index = linesBefore; index < LoggedLines().size(); ++index)
            EXPECT_NE(LoggedLines()[index].level, 1)
                << QString::fromStdWString(LoggedLines()[index].text).toStdString();
        // The request would otherwise still stand when the next change begins.
        SetStopRequested(false);
        if (QString(end) == "cancel")
            continue;
        // A released client is made again, as its file system would be.
        m_client = std::make_unique<CSFtpClient>(&m_owner);
        Connect();
    }

    // A server that stops answering while the command runs ends the wait after the stall limit, with the failure.
    m_client->SetStallLimit(1);
    {
        const size_t linesBefore = LoggedLines().size();
        std::future<int> changed = changeInBackground();
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(m_server->PathOf(".started")); }));
        // SIGSTOP freezes the server's child processes without closing their connections, so the
        // client meets silence and not a disconnect.
        const std::vector<qint64> serving = DescendantsOf(m_server->ProcessId());
        ASSERT_FALSE(serving.empty());
        for (const qint64 pid : serving)
            ::kill(static_cast<pid_t>(pid), SIGSTOP);
        // The outcome is kept and asserted only after SIGCONT. An assertion that returned at this
        // point would leave the processes stopped.
        const bool ended =
            waitUntil([&] { return changed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        for (const qint64 pid : serving)
            ::kill(static_cast<pid_t>(pid), SIGCONT);
        ASSERT_TRUE(ended);
        EXPECT_EQ(changed.get(), 0);
        const std::vector<SLoggedLine> lines = LoggedLines();
        // Unlike a cancel or a release, a stall must leave an error line.
        EXPECT_TRUE(std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
                                [](const SLoggedLine& line) { return line.level == 1; }))
            << DumpLines();
        m_client = std::make_unique<CSFtpClient>(&m_owner);
        // The limit belongs to the client object, so the new one needs it set again before the
        // last case.
        m_client->SetStallLimit(1);
        Connect();
    }

    // Let through, the command ends long after it began, longer than the stall limit, and its end decides.
    m_server->Write(".go", "");
    // The script finds .go at once but still sleeps 2 seconds before the real chmod, against a
    // stall limit of 1. A quiet command on a server that still answers must not be taken for a
    // stall.
    std::future<int> changed = changeInBackground();
    ASSERT_TRUE(waitUntil([&] { return changed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(changed.get(), 1);
    EXPECT_EQ(ModeOf(m_server->PathOf("tree/a/b.txt")), 0700u);
    EXPECT_TRUE(WasLogged(L"Recursive Chmod success: 700 /tree", 3));
    EXPECT_FALSE(HostProgress().IsRunning());
}
