/*
 * Checks that a client connects, lists, transfers, makes, renames, deletes and changes permissions
 * alike whatever server and connection type the case names. The fixture has opened a fresh rig
 * before a test body starts, so each test begins connected. A test usually plants files on the
 * server or in the local folder, calls the client, then compares its return value, its log texts
 * and what is now on either side. Where the SFTP and FTP clients differ, the test branches on
 * IsSftp.
 */
#include "tests/ftp/client/AnyServer.h"

#include "Lib/Strings.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

using QB::SDK::LevelError;
using QB::SDK::LevelNote;
using QB::SDK::LevelProgress;
using QB::SDK::LevelSuccess;
using testing::Contains;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::UnorderedElementsAre;

// GoogleTest appends this to the test's name, so it must be unique within one instantiation.
std::string CaseName(const testing::TestParamInfo<SServerCase>& info)
{
    return info.param.name;
}

// SetUp has already connected, so the owner's list starts with a single 1; Disconnect must append
// exactly one 0.
TEST_P(AnyServer, ConnectsAndTellsItsOwner)
{
    EXPECT_EQ(Client().IsConnected(1), 1);
    EXPECT_EQ(m_rig->Owner().States(), std::vector<int>{1});
    const std::vector<std::wstring> notes = Texts(LevelNote);
    // Stops the test here, since front() on an empty vector is undefined.
    ASSERT_FALSE(notes.empty());
    // SFTP names no scheme, and its line of success is spelt as it has always been.
    const std::wstring scheme = IsSftp() ? L"" : IsServer(EFtpServer::ProftpdImplicit) ? L"ftps://" : L"ftp://";
    EXPECT_EQ(notes.front(),
              L"Connecting to " + scheme + L"127.0.0.1:" + Server().Record().GetProperty(Key::kPortNumber));
    EXPECT_THAT(Texts(LevelSuccess), Contains(IsSftp() ? L"Succes" : L"Success"));

    Client().Disconnect();
    EXPECT_EQ(Client().IsConnected(1), 0);
    EXPECT_EQ(m_rig->Owner().States(), (std::vector<int>{1, 0}));
    EXPECT_THAT(Texts(LevelSuccess), Contains(L"Disconnected"));
    // With the connection closed, a listing has to fail with 0.
    CFileDataArray entries;
    EXPECT_EQ(Client().ListDir(&entries, Server().RemoteRoot()), 0);
}

TEST_P(AnyServer, AwkwardNamesSurviveARoundTrip)
{
    // A name that libcurl would read as an escape must not reach this other file.
    Server().Write("aA.txt", "the wrong file");
    // Unescaped, %41 is the letter A, so a%41.txt put into a URL as it stands would name aA.txt.
    // The last line of the test checks that this file was left alone.
    for (const QString name : {"a b.txt", "a#b.txt", "a%41.txt", "x;y", "-rf", "q?.txt", "é日本😀"}) {
        SCOPED_TRACE(name.toStdString());
        // The content holds the name, so a transfer that reached another round's file shows up as
        // a mismatch.
        const QByteArray content = "content of " + name.toUtf8();
        ASSERT_TRUE(Upload(Local().Write("up", content), Remote(name))) << Dump();
        EXPECT_EQ(Server().Read(name), content);
        EXPECT_THAT(List(Server().RemoteRoot()), Contains(name.toStdWString()));
        ASSERT_TRUE(Download(Remote(name), Local().WPath("down"))) << Dump();
        EXPECT_EQ(Local().Read("down"), content);
        // The log shows the path as the user knows it, not as the URL or the server's home folder spell it.
        if (IsSftp()) {
            EXPECT_THAT(Texts(LevelProgress),
                        Contains(L"Starting upload of " + Local().WPath("up") + L" to " + Remote(name)));
            EXPECT_THAT(Texts(LevelProgress),
                        Contains(L"Starting download of " + Remote(name) + L" to " + Local().WPath("down")));
        } else {
            EXPECT_THAT(Texts(LevelNote), Contains(L"Upload complete " + Remote(name)));
            EXPECT_THAT(Texts(LevelNote), Contains(L"Download complete " + Remote(name)));
        }
    }
    EXPECT_EQ(Server().Read("aA.txt"), "the wrong file");
}

// Both folders hold an index.html, so a client that resolved the name against the folder listed
// last would fetch "below" instead of "top", and would put new.txt into sub.
TEST_P(AnyServer, TransfersNameTheirOwnFolderWhateverWasListedBefore)
{
    Server().Write("index.html", "top");
    Server().Write("sub/index.html", "below");
    ASSERT_THAT(List(Remote("sub")), Contains(L"index.html"));

    ASSERT_TRUE(Download(Remote("index.html"), Local().WPath("index.html"))) << Dump();
    EXPECT_EQ(Local().Read("index.html"), "top");
    ASSERT_TRUE(Upload(Local().Write("new.txt", "new"), Remote("new.txt"))) << Dump();
    EXPECT_EQ(Server().Read("new.txt"), "new");
    EXPECT_FALSE(Server().Exists("sub/new.txt"));
}

TEST_P(AnyServer, ListsTheEntriesOfAFolder)
{
    Server().Write("www/page.html", "12345");
    Server().Write("www/empty.txt", "");
    Server().MakeFolder("www/images");

    CFileDataArray entries;
    ASSERT_EQ(Client().ListDir(&entries, Remote("www")), 1) << Dump();
    EXPECT_THAT(NamesOf(entries), UnorderedElementsAre(L"page.html", L"empty.txt", L"images"));
    for (const CFileData& entry : entries) {
        SCOPED_TRACE(ToQString(entry.name).toStdString());
        EXPECT_EQ(entry.path, Remote("www") + L'/' + entry.name);
        EXPECT_EQ(entry.isFolder, entry.name == L"images");
        if (!entry.isFolder) {
            EXPECT_EQ(entry.size, entry.name == L"page.html" ? 5 : 0);
        }
        const QDateTime onDisk = QFileInfo(Server().DiskPath("www/" + ToQString(entry.name))).lastModified();
        // A day of slack lets through listings with coarse times or another time zone, yet still
        // catches a wrong date.
        EXPECT_LE(std::abs(entry.modified.secsTo(onDisk)), 24 * 3600) << entry.modified.toString().toStdString();
    }
    const std::vector<std::wstring> progress = Texts(LevelProgress);
    EXPECT_THAT(progress, Contains(L"Retrieving directory listing " + Remote("www")));
    EXPECT_THAT(Texts(LevelSuccess), Contains(L"Directory listing successfully"));
}

TEST_P(AnyServer, ListingAMissingFolderFailsWithoutEntries)
{
    Server().Write("www/page.html", "x");
    CFileDataArray entries;
    ASSERT_EQ(Client().ListDir(&entries, Remote("www")), 1);
    // The array must hold an entry before the failing call, or the check below could not tell an
    // emptied array from an untouched one.
    ASSERT_EQ(entries.Size(), 1);

    EXPECT_EQ(Client().ListDir(&entries, Remote("missing")), 0);
    // The SFTP client leaves the array alone when the folder does not open; the FTP client empties it first.
    EXPECT_EQ(entries.Size(), IsSftp() ? 1 : 0);
    const std::vector<std::wstring> errors = Texts(LevelError);
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors.back(), testing::EndsWith(L" Path: " + Remote("missing")));
}

TEST_P(AnyServer, MakesFoldersWithTheirParents)
{
    std::wstring made;
    // The 1 as second argument asks for missing parents too, so one call makes a, a/b and a/b/c,
    // and logs each. With 0, as for none/x below, a missing parent makes the call fail and nothing
    // is left behind.
    ASSERT_EQ(Client().MakeDir(Remote("a/b/c"), 1, 0, &made), 1) << Dump();
    // The SFTP client writes a name only when it had to number it.
    EXPECT_EQ(made, IsSftp() ? L"" : L"c");
    EXPECT_TRUE(Server().IsFolder("a/b/c"));
    const std::vector<std::wstring> progress = Texts(LevelProgress);
    for (const QString folder : {"a", "a/b", "a/b/c"})
        EXPECT_THAT(progress, Contains(L"Make dir " + Remote(folder)));

    // A folder that is there counts as made.
    EXPECT_EQ(Client().MakeDir(Remote("a/b"), 0, 0, nullptr), 1);
    EXPECT_EQ(Client().MakeDir(Remote("none/x"), 0, 0, nullptr), 0);
    EXPECT_FALSE(Server().Exists("none"));
}

TEST_P(AnyServer, MakesEmptyFilesWithoutEmptyingOneThatIsThere)
{
    std::wstring made;
    ASSERT_EQ(Client().MakeFile(Remote("new.txt"), 0, &made), 1) << Dump();
    EXPECT_EQ(made, IsSftp() ? L"" : L"new.txt");
    EXPECT_TRUE(Server().Exists("new.txt"));
    EXPECT_EQ(Server().Read("new.txt"), "");

    Server().Write("index.html", "keep me");
    if (IsSftp()) {
        // The SFTP client always makes a file of its own, and numbers the name as it stands, whatever make unique
        // says.
        ASSERT_EQ(Client().MakeFile(Remote("index.html"), 0, &made), 1) << Dump();
        // The number goes after the whole name: index.html is taken, so the result is index.html1.
        // Once index.html2 is planted, the next call passes over 1 and 2 and arrives at
        // index.html3.
        EXPECT_EQ(made, L"index.html1");
        Server().Write("index.html2", "keep me too");
        ASSERT_EQ(Client().MakeFile(Remote("index.html"), 1, &made), 1) << Dump();
        EXPECT_EQ(made, L"index.html3");
        EXPECT_EQ(Server().Read("index.html1"), "");
        EXPECT_EQ(Server().Read("index.html2"), "keep me too");
        EXPECT_TRUE(Server().Exists("index.html3"));
        EXPECT_EQ(Server().Read("index.html"), "keep me");
        // What follows holds for the FTP client alone, which refuses a taken name unless asked to
        // make it unique.
        return;
    }
    EXPECT_EQ(Client().MakeFile(Remote("index.html"), 0, &made), 0);
    EXPECT_EQ(Server().Read("index.html"), "keep me");

    // The FTP client puts its number before the extension. With index.html and index(1).html both
    // taken, the first free name is index(2).html.
    Server().Write("index(1).html", "keep me too");
    ASSERT_EQ(Client().MakeFile(Remote("index.html"), 1, &made), 1) << Dump();
    EXPECT_EQ(made, L"index(2).html");
    EXPECT_TRUE(Server().Exists("index(2).html"));
    EXPECT_EQ(Server().Read("index.html"), "keep me");
    EXPECT_EQ(Server().Read("index(1).html"), "keep me too");
}

TEST_P(AnyServer, RenamesWithinTheFolderButNotOverAnotherFile)
{
    Server().Write("www/a.txt", "a");
    Server().Write("www/c.txt", "c");
    ASSERT_EQ(Client().RenameEntry(Remote("www/a.txt"), L"b.txt"), 1) << Dump();
    EXPECT_EQ(Server().Read("www/b.txt"), "a");
    EXPECT_FALSE(Server().Exists("www/a.txt"));
    EXPECT_THAT(Texts(LevelSuccess), Contains(L"Rename success: " + Remote("www/b.txt")));

    // The second argument is a bare name within the same folder. A plain rename on a POSIX disk
    // would silently replace c.txt, so both files are read back to show that neither was touched.
    EXPECT_EQ(Client().RenameEntry(Remote("www/b.txt"), L"c.txt"), 0);
    EXPECT_EQ(Server().Read("www/b.txt"), "a");
    EXPECT_EQ(Server().Read("www/c.txt"), "c");
    // The two clients' texts differ only in the blanks before "Path:", two for SFTP and three for
    // FTP.
    EXPECT_THAT(Texts(LevelError),
                Contains((IsSftp() ? L"Already exists.  Path: " : L"Already exists.   Path: ") + Remote("www/c.txt")));
}

TEST_P(AnyServer, DeletesFilesAndWholeFolders)
{
    Server().Write("gone.txt", "x");
    Server().Write("tree/a.txt", "a");
    Server().Write("tree/deeper/b.txt", "b");
    // A folder without files, two levels down, so that a deletion that only walks files would
    // leave it and its parents standing.
    Server().MakeFolder("tree/deeper/empty");
    Server().Write("stays.txt", "y");

    int batchAnswer = 0;
    ASSERT_EQ(Client().DeleteEntry(Remote("gone.txt"), 0, 0, &batchAnswer), 1) << Dump();
    EXPECT_FALSE(Server().Exists("gone.txt"));
    ASSERT_EQ(Client().DeleteEntry(Remote("tree"), 1, 0, &batchAnswer), 1) << Dump();
    EXPECT_FALSE(Server().Exists("tree"));
    EXPECT_TRUE(Server().Exists("stays.txt"));

    EXPECT_EQ(Client().DeleteEntry(Remote("missing.txt"), 0, 0, &batchAnswer), 0);
    EXPECT_THAT(Texts(LevelError),
                Contains((IsSftp() ? L"Delete error Path: " : L"failed delete ") + Remote("missing.txt")));
}

TEST_P(AnyServer, ChangesPermissionsWhereTheServerAllowsIt)
{
    Server().Write("www/x.html", "x");
    // The mode is a decimal int whose digits are read as octal ones, so 640 means rw-r-----. The
    // doubled slash is deliberate: the log must show the path with single ones.
    const int changed = Client().ChangeMode(Server().RemoteRoot() + L"/www//x.html", 640, 0);
    if (IsServer(EFtpServer::Vsftpd)) {
        // vsftpd lets no anonymous user change permissions.
        EXPECT_EQ(changed, 0);
        EXPECT_THAT(Texts(LevelError), Contains(L"failed chmod  Path: " + Remote("www/x.html")));
        return;
    }
    ASSERT_EQ(changed, 1) << Dump();
    // Qt gives each class of user one hex digit. The mask drops the second, 0x0700, which
    // describes whoever runs the test. Mode 640 leaves 0x4000, 0x2000 and 0x0040, so 0x6040.
    EXPECT_EQ(QFileInfo(Server().DiskPath("www/x.html")).permissions() & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_THAT(Texts(LevelSuccess), Contains(L"Chmod success: 640 " + Remote("www/x.html")));
}

TEST_P(AnyServer, CopiesFolderTreesBothWays)
{
    Local().Write("site/index.html", "index");
    Local().Write("site/css/style.css", SampleBytes(70000, 1));
    Local().Write("site/css/print/p.css", "p");
    // An empty folder has no file to bring it along, so it arrives only if folders are copied in
    // their own right.
    QDir().mkpath(Local().Path("site/empty"));

    int batchAnswer = 0;
    // The local path comes first in both directions; the fourth argument chooses, 0 for the upload
    // here and 1 for the download below.
    ASSERT_EQ(Client().Transfer(Local().WPath("site"), Remote("site"), 1, 0, 0, 0, &batchAnswer, 0), 1) << Dump();
    EXPECT_EQ(Server().Read("site/index.html"), "index");
    EXPECT_EQ(Server().Read("site/css/style.css"), SampleBytes(70000, 1));
    EXPECT_EQ(Server().Read("site/css/print/p.css"), "p");
    EXPECT_TRUE(Server().IsFolder("site/empty"));

    CFileDataArray all;
    ASSERT_EQ(Client().ListDirRecursive(&all, Remote("site")), 1);
    // Folders count as well: index.html, css, css/style.css, css/print, css/print/p.css and empty
    // make six.
    EXPECT_EQ(all.Size(), 6);

    ASSERT_EQ(Client().Transfer(Local().WPath("copy"), Remote("site"), 1, 1, 0, 0, &batchAnswer, 0), 1) << Dump();
    EXPECT_EQ(Local().Read("copy/index.html"), "index");
    EXPECT_EQ(Local().Read("copy/css/style.css"), SampleBytes(70000, 1));
    EXPECT_EQ(Local().Read("copy/css/print/p.css"), "p");
    EXPECT_TRUE(QFileInfo(Local().Path("copy/empty")).isDir());
}

// The local file must keep its old content when the download fails, and be replaced once one
// succeeds.
TEST_P(AnyServer, AFailedDownloadKeepsTheFileItWasToReplace)
{
    const std::wstring local = Local().Write("page.html", "the old page");
    EXPECT_FALSE(Download(Remote("missing.html"), local));
    EXPECT_EQ(Local().Read("page.html"), "the old page");
    if (IsSftp()) {
        // The library's reason, with both paths.
        ASSERT_THAT(Texts(LevelError), Not(IsEmpty()));
        EXPECT_THAT(Texts(LevelError).back(), HasSubstr(L"No such file"));
        EXPECT_THAT(Texts(LevelError).back(), EndsWith(L" Path: " + local + L' ' + Remote("missing.html")));
    } else {
        EXPECT_THAT(Texts(LevelError), Contains(L"file not found  Path: " + Remote("missing.html")));
    }

    Server().Write("page.html", "the new page");
    ASSERT_TRUE(Download(Remote("page.html"), local)) << Dump();
    EXPECT_EQ(Local().Read("page.html"), "the new page");
    // Hidden files are included so that a temporary file left by either download would be noticed.
    EXPECT_EQ(QDir(Local().Path("")).entryList(QDir::Files | QDir::Hidden), QStringList{"page.html"});
}

TEST_P(AnyServer, RepeatedUploadsArriveWhole)
{
    // TLS 1.3 on libcurl before 8.9 lost the ends of uploads now and then, while reporting success.
    const bool isTls = !IsSftp() && GetParam().ftpType != Value::kStandard;
    const int rounds = isTls ? 24 : 4;
    // The fixed seed gives the same sizes on every run, so a failing round can be repeated.
    QRandomGenerator random(7);
    for (int round = 0; round < rounds; ++round) {
        // The first round covers the empty file; later sizes stay below 2 MiB, as the bound itself
        // is excluded.
        const int size = round == 0 ? 0 : random.bounded(2 * 1024 * 1024);
        SCOPED_TRACE(size);
        const QByteArray content = SampleBytes(size, round);
        ASSERT_TRUE(Upload(Local().Write("up.bin", content), Remote("up.bin"))) << Dump();
        const QByteArray stored = Server().Read("up.bin");
        ASSERT_EQ(stored.size(), content.size());
        // Compared inside ASSERT_TRUE so that a mismatch does not print up to two megabytes of
        // bytes. The sizes are compared first, as they tell a cut-off upload from a garbled one.
        ASSERT_TRUE(stored == content);
    }
}
