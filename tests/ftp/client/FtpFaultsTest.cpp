/*
 * Drives the FTP client through refused logins, cut or stalled connections, misleading listings,
 * name conflicts and parallel use. A typical test sets its faults, opens a rig, places files,
 * makes one client call and then compares the files on both sides, the commands that the server
 * received and the log lines by level. Faults go in through the rig's constructor, so they must be
 * complete before it. Commands and log lines pile up from the login on, which is why counting
 * tests first note the number of commands or call ForgetLines. Blocking calls that need a second
 * actor run on a CJoinedThread while the test's thread waits in WaitFor.
 */
#include "tests/ftp/client/FtpClientHarness.h"

#include "Lib/Strings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

// The texts in which libcurl tells its failures, as the log shows them.
constexpr wchar_t kLoginDenied[] = L"Login denied";
// These texts are compared whole, so a libcurl that words a failure differently fails the tests
// even when the client behaves as before.
constexpr wchar_t kCouldNotConnect[] = L"Couldn't connect to server";
constexpr wchar_t kPeerNotVerified[] = L"SSL peer certificate or SSH remote key was not OK";

/// A listing file for the scripted server, kept for the whole test.
QString WriteListing(const CLocalFolder& folder, const QByteArray& text)
{
    // The server gets a path, not the text, so the folder must outlive the rig. Tests declare the
    // folder first, and it is then destroyed last, taking its files with it.
    return QString::fromStdWString(folder.Write("listing.txt", text));
}

/// A thread that is joined when it goes.
class CJoinedThread {
public:
    // The thread works on this object's flag through the captured pointer, so the object has to
    // stay where it is until the join.
    explicit CJoinedThread(std::function<void()> work)
        : m_thread([this, work = std::move(work)] {
              work();
              // Set after the work has returned: whoever sees IsDone() true also sees what the
              // work wrote.
              m_done = true;
          })
    {
    }
    // The join blocks until the work ends, also when a failed ASSERT leaves the test early.
    // Whatever the work captures by reference must therefore be declared before this object.
    ~CJoinedThread() { m_thread.join(); }
    bool IsDone() const { return m_done; }

private:
    // Must stay declared before m_thread: members are initialised in this order, and the thread
    // may set the flag as soon as it starts.
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace

class FtpLogin : public testing::TestWithParam<EFtpServer> {};

INSTANTIATE_TEST_SUITE_P(Servers, FtpLogin, testing::Values(EFtpServer::Proftpd, EFtpServer::Scripted));

TEST_P(FtpLogin, AWrongPasswordLeavesTheClientDisconnected)
{
    CFtpTestServer server(GetParam(), Value::kStandard);
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    CRecordingOwner owner;
    CLoggedFtpClient client(&owner);
    CConnectionRecord record = server.Record();
    // The rest of the server's record stays as it is, so the password alone can be the reason for
    // the refusal.
    record.SetProperty(Key::kPassword, L"wrong");

    EXPECT_EQ(client.Connect(&record), 0);
    EXPECT_EQ(client.IsConnected(1), 0);
    // A failed connect reports no state at all, not even a 0; the owner hears of a 0 from
    // Disconnect, as the test of the client that never connected shows.
    EXPECT_THAT(owner.States(), IsEmpty());
    EXPECT_THAT(client.Texts(QB::SDK::LevelError), ElementsAre(kLoginDenied));
    // Checks the lines of all levels, not just the errors, for the password that was tried.
    for (const SLogLine& line : client.Lines())
        EXPECT_THAT(line.text, testing::Not(HasSubstr(L"wrong")));
}

TEST(FtpConnection, ARefusedPortFailsTheConnect)
{
    CRecordingOwner owner;
    CLoggedFtpClient client(&owner);
    CConnectionRecord record;
    record.SetProperty(Key::kHostName, L"127.0.0.1");
    // No server is started in this test, so nothing listens on the free port. The TCP connection
    // already fails, before the TLS that the record asks for could begin.
    record.SetProperty(Key::kPortNumber, IntToWString(CFtpTestServer::FreePort()));
    record.SetProperty(Key::kUserName, L"anonymous");
    record.SetProperty(Key::kFtpType, Value::kTlsExplicit);

    EXPECT_EQ(client.Connect(&record), 0);
    EXPECT_EQ(client.IsConnected(1), 0);
    EXPECT_THAT(owner.States(), IsEmpty());
    EXPECT_THAT(client.Texts(QB::SDK::LevelError), ElementsAre(kCouldNotConnect));
}

class ForeignCertificate : public testing::TestWithParam<const wchar_t*> {};

INSTANTIATE_TEST_SUITE_P(TlsTypes, ForeignCertificate, testing::Values(Value::kSslExplicit, Value::kTlsExplicit));

// With explicit TLS the session starts in the clear, and AUTH asks for the handshake. The
// certificate is judged in that handshake, so a refusal there must come before USER and PASS.
TEST_P(ForeignCertificate, StopsTheConnectBeforeAnyCredentialIsSent)
{
    SScriptedFaults faults;
    faults.foreignCertificate = true;
    CFtpTestServer server(EFtpServer::Scripted, GetParam(), faults);
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    CRecordingOwner owner;
    CLoggedFtpClient client(&owner);
    CConnectionRecord record = server.Record();

    EXPECT_EQ(client.Connect(&record), 0);
    EXPECT_EQ(client.IsConnected(1), 0);
    EXPECT_THAT(client.Texts(QB::SDK::LevelError), ElementsAre(kPeerNotVerified));
    const QStringList commands = server.ReceivedCommands();
    // Without this check an empty command list would let the loop below pass without having
    // compared anything.
    EXPECT_FALSE(commands.isEmpty()) << "the server saw no AUTH";
    for (const QString& command : commands) {
        EXPECT_FALSE(command.startsWith("USER") || command.startsWith("PASS")) << command.toStdString();
        EXPECT_FALSE(command.contains(ToQString(server.Password()))) << command.toStdString();
    }
}

TEST(FtpTransfer, ACutDownloadFailsAndLeavesNoFileUnderTheTargetsName)
{
    SScriptedFaults faults;
    faults.cutAfter = 100000;
    CFtpRig rig(EFtpServer::Scripted, Value::kStandard, faults);
    ASSERT_TRUE(rig.Open());
    // The file is ten times as long as the 100000 at which the connection is cut, so the cut falls
    // well inside the transfer.
    rig.Server().Write("big.bin", SampleBytes(1000000, 3));

    const std::wstring existing = rig.Local().Write("big.bin", "the old file");
    EXPECT_FALSE(rig.Download(L"/big.bin", existing));
    EXPECT_EQ(rig.Local().Read("big.bin"), "the old file");
    EXPECT_THAT(rig.Client().Texts(QB::SDK::LevelError), ElementsAre(L"failed  Path: /big.bin"));
    // Hidden entries are listed too, so a temporary file left behind would show up here beside
    // big.bin.
    EXPECT_EQ(QDir(rig.Local().Path("")).entryList(QDir::Files | QDir::Hidden), QStringList{"big.bin"});

    // Where there was no file, none appears, however much had come. libcurl opens a new control connection by itself.
    EXPECT_FALSE(rig.Download(L"/big.bin", rig.Local().WPath("new.bin")));
    // The log was not cleared in between: one error from each of the two failed downloads makes 2.
    EXPECT_EQ(rig.Client().Texts(QB::SDK::LevelError).size(), 2u) << rig.Client().Dump();
    EXPECT_EQ(QDir(rig.Local().Path("")).entryList(QDir::Files | QDir::Hidden), QStringList{"big.bin"});
}

/// How many of the server's received commands begin with each of the verbs.
std::map<QString, int> CountVerbs(const QStringList& commands, const QStringList& verbs)
{
    std::map<QString, int> counts;
    // Each verb asked for gets an entry, even with a count of 0. The comparison of whole maps
    // relies on this, since a missing key would make them unequal.
    for (const QString& verb : verbs)
        counts[verb] = static_cast<int>(std::count_if(commands.begin(), commands.end(), [&](const QString& command) {
            // Compares the word before the first space, so "RETR /site/a.txt" counts as RETR,
            // while a verb that merely turns up inside a path does not count.
            return command.section(' ', 0, 0).compare(verb, Qt::CaseInsensitive) == 0;
        }));
    return counts;
}

// What a folder's listing has just told is not asked again of each file: a paste with its questions on sends RETR
// alone for each file that is new to the local side, and STOR alone for each file of a folder that it has just made.
// Each file that it sends is confirmed by the server's word on its size: by one SIZE, or, from three files of one
// folder on, by one listing of that folder after them.
TEST(FtpTransfer, AFolderTransferAsksNothingThatItKnowsAlready)
{
    CFtpRig rig(EFtpServer::Scripted, Value::kStandard);
    ASSERT_TRUE(rig.Open());
    rig.Server().Write("site/a.txt", "first");
    rig.Server().Write("site/sub/b.txt", SampleBytes(70000, 4));
    rig.Server().Write("site/sub/empty.txt", "");
    rig.Server().Write("site/sub/c.txt", "third");
    const QStringList verbs = {"MDTM", "SIZE", "RETR", "STOR", "MKD", "MLSD", "LIST", "CWD"};
    rig.Client().ForgetLines();

    int batchAnswer = 0;
    // The login has already sent commands; mid(before) leaves them out of the counts.
    int before = rig.Server().ReceivedCommands().size();
    // Below /site lie four files, a.txt and the three in /site/sub, hence four RETR and four
    // notes. The three MLSD go to the root, /site and /site/sub.
    ASSERT_EQ(rig.Client().Transfer(rig.Local().WPath("site"), L"/site", 1, 1, 1, 1, &batchAnswer, 0), 1)
        << rig.Client().Dump();
    EXPECT_EQ(rig.Local().Read("site/a.txt"), "first");
    EXPECT_EQ(rig.Local().Read("site/sub/b.txt"), SampleBytes(70000, 4));
    // Read would return an empty array for a missing file as well, so only Exists can show that
    // the empty file arrived.
    EXPECT_TRUE(rig.Local().Exists("site/sub/empty.txt"));
    // Each folder's MLSD comes with its CWD. The root's listing shows that /site is a folder of its own, and /site
    // holds a folder: each holds a folder, which its long listing must show as one before the walk enters it. LIST
    // follows on the connection that MLSD has just left in the folder, and needs no CWD of its own.
    EXPECT_EQ(
        CountVerbs(rig.Server().ReceivedCommands().mid(before), verbs),
        (std::map<QString, int>{
            {"MDTM", 0}, {"SIZE", 0}, {"RETR", 4}, {"STOR", 0}, {"MKD", 0}, {"MLSD", 3}, {"LIST", 2}, {"CWD", 3}}));
    // The order in which the files arrive is left open; each must be noted exactly once.
    EXPECT_THAT(rig.Client().Texts(QB::SDK::LevelNote),
                UnorderedElementsAre(L"Download complete /site/a.txt", L"Download complete /site/sub/b.txt",
                                     L"Download complete /site/sub/empty.txt", L"Download complete /site/sub/c.txt"));

    rig.Client().ForgetLines();
    before = rig.Server().ReceivedCommands().size();
    // The same tree goes up under a new name: MKD for /copy and /copy/sub, and STOR for each of
    // the four files. The local copy that the download has just made is the source, so this half
    // depends on the first.
    ASSERT_EQ(rig.Client().Transfer(rig.Local().WPath("site"), L"/copy", 1, 0, 1, 1, &batchAnswer, 0), 1)
        << rig.Client().Dump();
    EXPECT_EQ(rig.Server().Read("copy/a.txt"), "first");
    EXPECT_EQ(rig.Server().Read("copy/sub/b.txt"), SampleBytes(70000, 4));
    EXPECT_TRUE(rig.Server().Exists("copy/sub/empty.txt"));
    // The first listing asks whether /copy is there; the second, of /copy/sub, confirms its three files; the one file
    // of /copy is confirmed by its SIZE alone, without the MDTM of a question.
    EXPECT_EQ(
        CountVerbs(rig.Server().ReceivedCommands().mid(before), verbs),
        (std::map<QString, int>{
            {"MDTM", 0}, {"SIZE", 1}, {"RETR", 0}, {"STOR", 4}, {"MKD", 2}, {"MLSD", 2}, {"LIST", 0}, {"CWD", 2}}));
    EXPECT_THAT(rig.Client().Texts(QB::SDK::LevelProgress), Contains(L"Make dir /copy/sub"));
    EXPECT_THAT(rig.Client().Texts(QB::SDK::LevelSuccess), Contains(L"Make dir success /copy/sub"));
    EXPECT_THAT(rig.Client().Texts(QB::SDK::LevelNote),
                UnorderedElementsAre(L"Upload complete /copy/a.txt", L"Upload complete /copy/sub/b.txt",
                                     L"Upload complete /copy/sub/empty.txt", L"Upload complete /copy/sub/c.txt"));
    EXPECT_THAT(rig.Client().Texts(QB::SDK::LevelError), IsEmpty());
}

// A link is listed with its own size, and a file may change after the listing: what arrives is then measured
// against the server's answer of the moment.
TEST(FtpTransfer, AFileThatItsListingMisstatesArrivesWhole)
{
    CLocalFolder folder;
    SScriptedFaults faults;
    // The listing claims 5 bytes for a file that will hold 100000, so the size it states cannot
    // serve to judge the download.
    faults.listingFile = WriteListing(folder, "type=file;size=5;modify=20240301120000; data.bin\r\n");
    CFtpRig rig(EFtpServer::Scripted, Value::kStandard, faults);
    ASSERT_TRUE(rig.Open());
    rig.Server().Write("site/data.bin", SampleBytes(100000, 5));

    int batchAnswer = 0;
    const int before = rig.Server().ReceivedCommands().size();
    ASSERT_EQ(rig.Client().Transfer(rig.Local().WPath("site"), L"/site", 1, 1, 1, 1, &batchAnswer, 0), 1)
        << rig.Client().Dump();
    EXPECT_EQ(rig.Local().Read("site/data.bin"), SampleBytes(100000, 5));
    // One SIZE settles the disagreement between the listed 5 and the 100000 bytes received, and a
    // single RETR shows that the file was not fetched a second time.
    EXPECT_EQ(CountVerbs(rig.Server().ReceivedCommands().mid(before), {"SIZE", "RETR"}),
              (std::map<QString, int>{{"SIZE", 1}, {"RETR", 1}}));
    EXPECT_THAT(rig.Client().Texts(QB::SDK::LevelError), IsEmpty());
}

TEST(FtpTransfer, AFailedFlushIsAFailure)
{
    CFtpRig rig(EFtpServer::Proftpd, Value::kStandard);
    ASSERT_TRUE(rig.Open());
    rig.Server().Write("small.txt", "small");
    // On Linux /dev/full can be opened, but writes to it fail for want of space. Five bytes fit
    // into a write buffer, so the error may surface only when that buffer is flushed, after the
    // server has sent everything.
    EXPECT_FALSE(rig.Download(rig.Server().RemotePath("small.txt"), L"/dev/full"));
    EXPECT_THAT(rig.Client().Texts(QB::SDK::LevelNote),
                testing::Not(Contains(testing::StartsWith(L"Download complete"))));
    EXPECT_FALSE(rig.Client().Texts(QB::SDK::LevelError).empty());
}

TEST(FtpTransfer, ACancelledBatchSendsNothing)
{
    CFtpRig rig(EFtpServer::Scripted, Value::kStandard);
    ASSERT_TRUE(rig.Open());
    rig.Server().Write("a.txt", "a");
    rig.Client().ForgetLines();
    const int before = rig.Server().ReceivedCommands().size();

    // The answer is already Cancel before the first call, as it would be for the remaining entries
    // of a batch that was cancelled earlier.
    int batchAnswer = kAnswerCancel;
    EXPECT_EQ(rig.Client().Transfer(rig.Local().WPath("a.txt"), L"/a.txt", 0, 1, 1, 0, &batchAnswer, 0), 0);
    EXPECT_EQ(rig.Client().DeleteEntry(L"/a.txt", 0, 1, &batchAnswer), 0);
    EXPECT_TRUE(rig.Server().Exists("a.txt"));
    EXPECT_FALSE(rig.Local().Exists("a.txt"));
    EXPECT_THAT(rig.Client().Lines(), IsEmpty());
    // An unchanged count shows that neither call asked the server anything, not even whether the
    // file exists.
    EXPECT_EQ(rig.Server().ReceivedCommands().size(), before);
}

TEST(FtpListing, AServerWithoutMlsdIsListedLongAndAskedForMlsdEachTime)
{
    CLocalFolder folder;
    SScriptedFaults faults;
    faults.noMlsd = true;
    // A long listing in the DOS style. Of its three rows two become entries, because the row for
    // the parent folder is dropped.
    faults.listingFile = WriteListing(folder, "03-05-21  02:15PM       <DIR>          images\r\n"
                                              "03-05-21  02:15PM                 2048 index page.htm\r\n"
                                              "03-05-21  02:15PM       <DIR>          ..\r\n");
    CFtpRig rig(EFtpServer::Scripted, Value::kStandard, faults);
    ASSERT_TRUE(rig.Open());

    // The second round shows that the refusal of MLSD is not remembered: the client tries it again
    // before it falls back to NLST.
    for (int round = 0; round < 2; ++round) {
        CFileDataArray entries;
        ASSERT_EQ(rig.Client().ListDir(&entries, L"/"), 1) << rig.Client().Dump();
        ASSERT_EQ(entries.Size(), 2);
        CFileData images;
        CFileData page;
        entries.GetAt(images, 0);
        entries.GetAt(page, 1);
        EXPECT_EQ(images.name, L"images");
        EXPECT_EQ(images.isFolder, 1);
        // The path is the requested folder, a slash and the name, which doubles the slash for the
        // root.
        EXPECT_EQ(images.path, L"//images");
        // The listing's 03-05-21 is read as month, day and year, so it is 5 March and not 3 May.
        EXPECT_EQ(images.modified.date(), QDate(2021, 3, 5));
        EXPECT_EQ(page.name, L"index page.htm");
        EXPECT_EQ(page.size, 2048);
    }
    QStringList listings;
    for (const QString& command : rig.Server().ReceivedCommands()) {
        if (command.startsWith("MLSD") || command.startsWith("NLST"))
            listings << command;
    }
    EXPECT_EQ(listings, (QStringList{"MLSD", "NLST -al", "MLSD", "NLST -al"}));
}

TEST(FtpListing, NamesThatAreNoSingleSegmentSteerNothing)
{
    CLocalFolder folder;
    SScriptedFaults faults;
    // Six rows: ok.txt is an ordinary name, the next three contain a slash or a backslash, and the
    // last two are the folder itself and its parent.
    faults.listingFile = WriteListing(folder, "type=file;size=2; ok.txt\r\n"
                                              "type=file;size=2; ../evil.txt\r\n"
                                              "type=file;size=2; a\\evil.txt\r\n"
                                              "type=dir; sub/../..\r\n"
                                              "type=dir; ..\r\n"
                                              "type=dir; .\r\n");
    CFtpRig rig(EFtpServer::Scripted, Value::kStandard, faults);
    ASSERT_TRUE(rig.Open());
    rig.Server().Write("site/ok.txt", "ok");
    // This is the file that "../evil.txt" would reach from /site, so its survival shows that the
    // name was not followed.
    rig.Server().Write("evil.txt", "keep");

    int batchAnswer = 0;
    const std::wstring target = rig.Local().WPath("download/site");
    // The result is 0 because entries were refused, yet ok.txt is still fetched.
    EXPECT_EQ(rig.Client().Transfer(target, L"/site", 1, 1, 0, 0, &batchAnswer, 0), 0);
    EXPECT_EQ(rig.Local().Read("download/site/ok.txt"), "ok");
    EXPECT_EQ(QDir(rig.Local().Path("download/site")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"ok.txt"});
    EXPECT_FALSE(rig.Local().Exists("download/evil.txt"));
    // The three names with separators give one error each; "." and ".." are passed over without a
    // line.
    EXPECT_EQ(rig.Client().Texts(QB::SDK::LevelError).size(), 3u) << rig.Client().Dump();

    CFileDataArray all;
    ASSERT_EQ(rig.Client().ListDirRecursive(&all, L"/site"), 1);
    EXPECT_THAT(NamesOf(all), ElementsAre(L"ok.txt"));

    // A recursive delete is where a followed name would do the most harm: it has to remove /site
    // and leave the file beside it alone.
    EXPECT_EQ(rig.Client().DeleteEntry(L"/site", 1, 0, &batchAnswer), 1) << rig.Client().Dump();
    EXPECT_FALSE(rig.Server().Exists("site"));
    EXPECT_TRUE(rig.Server().Exists("evil.txt"));
    for (const QString& command : rig.Server().ReceivedCommands())
        EXPECT_FALSE(command.contains("evil")) << command.toStdString();
}

TEST(FtpListing, AStalledListingGivesWayWhenItsClientIsAbandoned)
{
    SScriptedFaults faults;
    faults.stallListing = true;
    CFtpRig stalled(EFtpServer::Scripted, Value::kStandard, faults);
    ASSERT_TRUE(stalled.Open());
    CFtpRig other(EFtpServer::Proftpd, Value::kStandard);
    ASSERT_TRUE(other.Open());
    other.Server().Write("www/page.html", "x");

    // The -1 stands for a call that has not returned, which keeps it apart from 0, a failed
    // listing or an empty one.
    std::atomic<int> stalledResult{-1};
    std::atomic<int> otherResult{-1};
    {
        CJoinedThread stalledWorker([&] {
            CFileDataArray entries;
            stalledResult = stalled.Client().ListDir(&entries, L"/");
        });
        // Abandon has to meet a listing that is under way, so the test goes on only when the
        // server has received MLSD.
        ASSERT_TRUE(WaitFor([&] { return stalled.Server().ReceivedCommands().contains("MLSD"); }));
        // The other connection waits for the listing that the stalled one holds.
        CJoinedThread otherWorker(
            [&] { otherResult = static_cast<int>(other.List(other.Server().RemotePath("www")).size()); });

        QElapsedTimer sinceAbandoned;
        sinceAbandoned.start();
        // Called from the test's thread while the worker is still blocked inside ListDir on the
        // same client.
        stalled.Client().Abandon();
        EXPECT_TRUE(WaitFor([&] { return stalledWorker.IsDone(); }));
        // Well before the stall itself would end the listing.
        EXPECT_LT(sinceAbandoned.elapsed(), 10000);
        EXPECT_TRUE(WaitFor([&] { return otherWorker.IsDone(); }));
    }
    // The block above has joined both threads, so the results are final. The abandoned listing
    // counts as failed but logs no error, and the other connection finds its one file, page.html.
    EXPECT_EQ(stalledResult, 0);
    EXPECT_EQ(otherResult, 1) << other.Client().Dump();
    EXPECT_THAT(stalled.Client().Texts(QB::SDK::LevelError), IsEmpty());
}

TEST(FtpListing, AConnectionReopenedAfterEnteringAFolderStillListsThatFolder)
{
    SScriptedFaults faults;
    faults.dropAfterCwd = true;
    CFtpRig rig(EFtpServer::Scripted, Value::kStandard, faults);
    ASSERT_TRUE(rig.Open());
    // A new session starts in the login folder again. Had the client listed there without a second
    // CWD, the result would show top.txt and sub instead of inner.txt.
    rig.Server().Write("top.txt", "t");
    rig.Server().Write("sub/inner.txt", "i");

    EXPECT_THAT(rig.List(L"/sub"), ElementsAre(L"inner.txt")) << rig.Client().Dump();
    // The server did close the connection in between, and the client logged in again.
    EXPECT_EQ(rig.Server().ReceivedCommands().filter(QRegularExpression("^USER ")).size(), 2);
}

TEST(FtpListing, NamesOutsideAsciiSurviveHoweverTheDataIsSplit)
{
    // Names of three-byte characters, in a listing long enough that its blocks end inside some of them.
    QByteArray text;
    std::vector<std::wstring> expected;
    for (int line = 0; line < 3000; ++line) {
        // Six characters of three bytes, repeated three times, make 54 bytes after the number.
        // With the fixed text and the line end a row has 75 to 78 bytes, depending on the digits,
        // so the block borders fall at shifting places within the rows.
        const QString name = QString::number(line) + QString::fromUtf8("日本語の名前").repeated(3);
        text += "type=file;size=1; " + name.toUtf8() + "\r\n";
        expected.push_back(name.toStdWString());
    }
    CLocalFolder folder;
    SScriptedFaults faults;
    faults.listingFile = WriteListing(folder, text);
    CFtpRig rig(EFtpServer::Scripted, Value::kStandard, faults);
    ASSERT_TRUE(rig.Open());

    const std::vector<std::wstring> names = rig.List(L"/");
    // Has to stop the test when the sizes differ: std::mismatch below is given no end for the
    // expected names and would read past them if more names had come.
    ASSERT_EQ(names.size(), expected.size()) << rig.Client().Dump();
    const auto wrong = std::mismatch(names.begin(), names.end(), expected.begin()).first;
    // Reports the index of the first wrong name instead of printing 3000 names.
    EXPECT_TRUE(wrong == names.end()) << "the name of line " << wrong - names.begin() << " differs";
}

TEST(FtpListing, TwoConnectionsListingAtOnceKeepTheirOwnEntries)
{
    CFtpRig first(EFtpServer::Proftpd, Value::kStandard);
    CFtpRig second(EFtpServer::Vsftpd, Value::kStandard);
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(second.Open());
    first.Server().Write("first.txt", "1");
    second.Server().Write("second.txt", "2");
    // Both roots hold a folder of the same name, but the files beside it differ, so entries that
    // stray from one listing into the other show up in the names.
    first.Server().Write("both/one.txt", "1");
    second.Server().MakeFolder("both");

    // Atomic because both workers add to it; the mismatches are counted and judged once, after the
    // threads have been joined.
    std::atomic<int> wrong{0};
    const auto listOften = [&](CFtpRig& rig, const std::vector<std::wstring>& expected) {
        for (int round = 0; round < 15; ++round) {
            std::vector<std::wstring> names = rig.List(rig.Server().RemoteRoot());
            // The order of a listing is left to the server, so the names are sorted to match the
            // expected lists, which are written in sorted order.
            std::sort(names.begin(), names.end());
            if (names != expected)
                ++wrong;
        }
    };
    {
        CJoinedThread one([&] { listOften(first, {L"both", L"first.txt"}); });
        CJoinedThread two([&] { listOften(second, {L"both", L"second.txt"}); });
        ASSERT_TRUE(WaitFor([&] { return one.IsDone() && two.IsDone(); }));
    }
    EXPECT_EQ(wrong, 0) << first.Client().Dump() << second.Client().Dump();
}

TEST(FtpListing, AListingThatStallsFailsAfterAMinuteAndFreesTheListing)
{
    SScriptedFaults faults;
    faults.stallListing = true;
    CFtpRig stalled(EFtpServer::Scripted, Value::kStandard, faults);
    ASSERT_TRUE(stalled.Open());
    CFtpRig other(EFtpServer::Proftpd, Value::kStandard);
    ASSERT_TRUE(other.Open());

    CFileDataArray entries;
    // Called on the test's own thread, which blocks here until the client gives up by itself;
    // nobody abandons this listing.
    EXPECT_EQ(stalled.Client().ListDir(&entries, L"/"), 0);
    EXPECT_THAT(stalled.Client().Texts(QB::SDK::LevelError), ElementsAre(L"Timeout was reached Path: /"));
    // This call would hang or fail if the timed-out listing still held what connections need for
    // listing.
    EXPECT_EQ(other.Client().ListDir(&entries, other.Server().RemoteRoot()), 1);
}

TEST(FtpTransfer, APermissionChangeFromTheGuiThreadWaitsForTheRunningTransfer)
{
    SScriptedFaults faults;
    faults.throttle = 200000;
    CFtpRig rig(EFtpServer::Scripted, Value::kStandard, faults);
    ASSERT_TRUE(rig.Open());
    rig.Server().Write("page.html", "x");
    // Three times the throttle's value, so that the upload is still running when the permission
    // change is asked for.
    const QByteArray content = SampleBytes(600000, 11);
    const std::wstring local = rig.Local().Write("big.bin", content);

    std::atomic<int> uploaded{-1};
    int changed = -1;
    {
        CJoinedThread worker([&] { uploaded = rig.Upload(local, L"/big.bin"); });
        // Bytes already on the server prove that the transfer has begun; without this wait the
        // change could run first and the test would show nothing.
        ASSERT_TRUE(WaitFor([&] { return rig.Server().Read("big.bin").size() > 0; }));
        // The mode is passed as its decimal digits: 600 means read and write for the owner and
        // nothing for others. The call has to succeed without damaging the running upload, which
        // is compared in full below.
        changed = rig.Client().ChangeMode(L"/page.html", 600, 0);
        ASSERT_TRUE(WaitFor([&] { return worker.IsDone(); }));
    }
    EXPECT_EQ(uploaded, 1) << rig.Client().Dump();
    EXPECT_EQ(changed, 1) << rig.Client().Dump();
    EXPECT_EQ(rig.Server().Read("big.bin"), content);
    // The mask keeps the bits of owner, group and others and drops Qt's separate User bits, which
    // describe the current user and are set alongside the owner's.
    EXPECT_EQ(QFileInfo(rig.Server().DiskPath("page.html")).permissions() & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner);
}

TEST(FtpTransfer, ABatchAnswerDecidesConflictsWithoutAQuestion)
{
    CFtpRig rig(EFtpServer::Proftpd, Value::kStandard);
    ASSERT_TRUE(rig.Open());
    rig.Server().Write("a.txt", "server a");
    rig.Server().Write("b.txt", "server b");
    const std::wstring localA = rig.Local().Write("a.txt", "local a");
    const std::wstring localB = rig.Local().Write("b.txt", "local b");

    // Skip all counts as done and writes nothing, in either direction.
    int batchAnswer = AnswerSkipAll;
    EXPECT_EQ(rig.Client().Transfer(localA, rig.Server().RemotePath("a.txt"), 0, 1, 1, 0, &batchAnswer, 0), 1);
    EXPECT_EQ(rig.Client().Transfer(localB, rig.Server().RemotePath("b.txt"), 0, 0, 1, 0, &batchAnswer, 0), 1);
    EXPECT_EQ(rig.Local().Read("a.txt"), "local a");
    EXPECT_EQ(rig.Server().Read("b.txt"), "server b");
    // The transfers leave the standing answer as it was, so it also holds for the entries that
    // follow.
    EXPECT_EQ(batchAnswer, AnswerSkipAll);

    // The same two transfers with the other answer now replace the target: a.txt on the local
    // side, b.txt on the server.
    batchAnswer = AnswerOverwriteAll;
    EXPECT_EQ(rig.Client().Transfer(localA, rig.Server().RemotePath("a.txt"), 0, 1, 1, 0, &batchAnswer, 0), 1);
    EXPECT_EQ(rig.Client().Transfer(localB, rig.Server().RemotePath("b.txt"), 0, 0, 1, 0, &batchAnswer, 0), 1);
    EXPECT_EQ(rig.Local().Read("a.txt"), "server a");
    EXPECT_EQ(rig.Server().Read("b.txt"), "local b");
}

TEST(FtpTransfer, AFolderUploadGoesOnAfterAFailedEntryAndReportsTheFailure)
{
    CFtpRig rig(EFtpServer::Proftpd, Value::kStandard);
    ASSERT_TRUE(rig.Open());
    rig.Local().Write("site/a.txt", "a");
    // A name that no FTP command can carry.
    const std::wstring unsendable = rig.Local().Write("site/line\nbreak.txt", "x");
    rig.Local().Write("site/z.txt", "z");

    int batchAnswer = 0;
    // One failed entry makes the whole folder count as failed, even though both other files
    // arrive.
    EXPECT_EQ(
        rig.Client().Transfer(rig.Local().WPath("site"), rig.Server().RemotePath("site"), 1, 0, 0, 0, &batchAnswer, 0),
        0);
    EXPECT_EQ(rig.Server().Read("site/a.txt"), "a");
    EXPECT_EQ(rig.Server().Read("site/z.txt"), "z");
    EXPECT_THAT(rig.Client().Texts(QB::SDK::LevelError), ElementsAre(L"failed  Path: " + unsendable));
}

TEST(FtpTransfer, MakeCopyKeepsWhatIsThereAndWritesBesideIt)
{
    CFtpRig rig(EFtpServer::Proftpd, Value::kStandard);
    ASSERT_TRUE(rig.Open());
    rig.Server().Write("index.html", "server page");
    rig.Server().Write("README", "server readme");
    rig.Server().Write("site/a.txt", "server a");
    const std::wstring localPage = rig.Local().Write("index.html", "local page");
    const std::wstring localReadme = rig.Local().Write("README", "local readme");
    rig.Local().Write("site/a.txt", "local a");

    // Must exist before the transfers, as each of them blocks in its question until a button is
    // clicked. The caption includes the ampersand of the shortcut, because the button's text is
    // compared as it stands.
    const CDialogAnswerer answerer("Make &Copy");
    int batchAnswer = 0;
    EXPECT_EQ(rig.Client().Transfer(localPage, rig.Server().RemotePath("index.html"), 0, 1, 1, 0, &batchAnswer, 0), 1);
    EXPECT_EQ(rig.Local().Read("index.html"), "local page");
    // The number goes before the extension; README below has none and takes it at the end.
    EXPECT_EQ(rig.Local().Read("index(1).html"), "server page");

    // Set back to 0 so that each transfer starts without an answer carried over from the one
    // before.
    batchAnswer = 0;
    EXPECT_EQ(rig.Client().Transfer(localReadme, rig.Server().RemotePath("README"), 0, 0, 1, 0, &batchAnswer, 0), 1);
    EXPECT_EQ(rig.Server().Read("README"), "server readme");
    EXPECT_EQ(rig.Server().Read("README(1)"), "local readme");

    batchAnswer = 0;
    EXPECT_EQ(
        rig.Client().Transfer(rig.Local().WPath("site"), rig.Server().RemotePath("site"), 1, 0, 1, 0, &batchAnswer, 0),
        1)
        << rig.Client().Dump();
    EXPECT_EQ(rig.Server().Read("site/a.txt"), "server a");
    // The folder as a whole gets the new name, and its file keeps its own inside it.
    EXPECT_EQ(rig.Server().Read("site(1)/a.txt"), "local a");
    // One question per transfer: the folder is asked about once, and a.txt then meets no conflict
    // in the new site(1).
    EXPECT_EQ(answerer.Answered(), 3);
}

TEST(FtpConnection, AClientThatNeverConnectedDoesNothingButDisconnect)
{
    CRecordingOwner owner;
    CLoggedFtpClient client(&owner);
    CFileDataArray entries;
    int batchAnswer = 0;
    // Each operation returns 0 at once and, as the empty log below shows, without an error line.
    EXPECT_EQ(client.ListDir(&entries, L"/"), 0);
    EXPECT_EQ(client.MakeDir(L"/a", 1, 0, nullptr), 0);
    EXPECT_EQ(client.DeleteEntry(L"/a", 1, 0, &batchAnswer), 0);
    EXPECT_EQ(client.Transfer(L"/tmp/none", L"/a", 0, 1, 0, 0, &batchAnswer, 0), 0);
    EXPECT_THAT(client.Lines(), IsEmpty());

    // Disconnect still reports state 0 and logs its line, although there was no connection to end.
    client.Disconnect();
    EXPECT_THAT(owner.States(), ElementsAre(0));
    ASSERT_EQ(client.Lines().size(), 1u);
    EXPECT_EQ(client.Lines().front().text, L"Disconnected");
    EXPECT_EQ(client.Lines().front().level, QB::SDK::LevelSuccess);
}

TEST(FtpTransfer, AnUploadWhoseFileIsGoneNamesTheLocalPath)
{
    CFtpRig rig(EFtpServer::Proftpd, Value::kStandard);
    ASSERT_TRUE(rig.Open());
    const std::wstring gone = rig.Local().WPath("gone.txt");
    EXPECT_FALSE(rig.Upload(gone, rig.Server().RemotePath("gone.txt")));
    // The failed upload must not leave an empty file on the server either.
    EXPECT_FALSE(rig.Server().Exists("gone.txt"));
    // The error carries the local path, since that is the side where the file is missing.
    EXPECT_THAT(rig.Client().Texts(QB::SDK::LevelError), ElementsAre(L"file not found  Path: " + gone));
}
