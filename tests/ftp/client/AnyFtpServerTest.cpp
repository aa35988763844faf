#include "tests/ftp/client/FtpClientHarness.h"

#include "Lib/Strings.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

using testing::Contains;
using testing::IsEmpty;
using testing::Not;
using testing::UnorderedElementsAre;

namespace {

struct SServerCase {
    EFtpServer kind;
    const wchar_t* ftpType;
};

std::string CaseName(const testing::TestParamInfo<SServerCase>& info)
{
    static const char* const kKinds[] = {"Vsftpd", "Proftpd", "ProftpdImplicit", "Pyftpdlib"};
    QString type = QString::fromWCharArray(info.param.ftpType);
    type.remove(' ');
    return std::string(kKinds[static_cast<int>(info.param.kind)]) + "_" + type.toStdString();
}

bool IsTls(const SServerCase& serverCase)
{
    return std::wstring(serverCase.ftpType) != Value::kStandard;
}

} // namespace

/// One suite of behaviours for every FTP server and every FTP type; the outcomes are checked on the server's disk.
class AnyFtpServer : public testing::TestWithParam<SServerCase> {
protected:
    void SetUp() override { ASSERT_TRUE(m_rig.Open()); }

    CFtpTestServer& Server() { return m_rig.Server(); }
    CLoggedFtpClient& Client() { return m_rig.Client(); }
    const CLocalFolder& Local() const { return m_rig.Local(); }
    std::wstring Remote(const QString& relative) { return Server().RemotePath(relative); }
    bool Upload(const std::wstring& local, const std::wstring& remote) { return m_rig.Upload(local, remote); }
    bool Download(const std::wstring& remote, const std::wstring& local) { return m_rig.Download(remote, local); }
    std::vector<std::wstring> List(const std::wstring& folder) { return m_rig.List(folder); }

    CFtpRig m_rig{GetParam().kind, GetParam().ftpType};
};

INSTANTIATE_TEST_SUITE_P(Servers, AnyFtpServer,
                         testing::Values(SServerCase{EFtpServer::Vsftpd, Value::kStandard},
                                         SServerCase{EFtpServer::Vsftpd, Value::kSslExplicit},
                                         SServerCase{EFtpServer::Vsftpd, Value::kTlsExplicit},
                                         SServerCase{EFtpServer::Proftpd, Value::kStandard},
                                         SServerCase{EFtpServer::Proftpd, Value::kSslExplicit},
                                         SServerCase{EFtpServer::Proftpd, Value::kTlsExplicit},
                                         SServerCase{EFtpServer::ProftpdImplicit, Value::kSslImplicit},
                                         SServerCase{EFtpServer::Scripted, Value::kStandard},
                                         SServerCase{EFtpServer::Scripted, Value::kTlsExplicit}),
                         CaseName);

TEST_P(AnyFtpServer, ConnectsAndTellsItsOwner)
{
    EXPECT_EQ(Client().IsConnected(1), 1);
    EXPECT_EQ(m_rig.Owner().States(), std::vector<int>{1});
    const std::vector<std::wstring> notes = Client().Texts(QB::SDK::LevelNote);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front(), L"Connecting to " +
                                 std::wstring(GetParam().kind == EFtpServer::ProftpdImplicit ? L"ftps://127.0.0.1:"
                                                                                             : L"ftp://127.0.0.1:") +
                                 IntToWString(Server().Port()));
    EXPECT_THAT(Client().Texts(QB::SDK::LevelSuccess), Contains(L"Success"));

    Client().Disconnect();
    EXPECT_EQ(Client().IsConnected(1), 0);
    EXPECT_EQ(m_rig.Owner().States(), (std::vector<int>{1, 0}));
    EXPECT_THAT(Client().Texts(QB::SDK::LevelSuccess), Contains(L"Disconnected"));
    CFileDataArray entries;
    EXPECT_EQ(Client().ListDir(&entries, Server().RemoteRoot()), 0);
}

TEST_P(AnyFtpServer, AwkwardNamesSurviveARoundTrip)
{
    // A name that libcurl would read as an escape must not reach this other file.
    Server().Write("aA.txt", "the wrong file");
    for (const QString name : {"a b.txt", "a#b.txt", "a%41.txt", "x;y", "-rf", "q?.txt", "é日本😀"}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray content = "content of " + name.toUtf8();
        ASSERT_TRUE(Upload(Local().Write("up", content), Remote(name))) << Client().Dump();
        EXPECT_EQ(Server().Read(name), content);
        EXPECT_THAT(List(Server().RemoteRoot()), Contains(name.toStdWString()));
        ASSERT_TRUE(Download(Remote(name), Local().WPath("down"))) << Client().Dump();
        EXPECT_EQ(Local().Read("down"), content);
    }
    EXPECT_EQ(Server().Read("aA.txt"), "the wrong file");
}

TEST_P(AnyFtpServer, TransfersNameTheirOwnFolderWhateverWasListedBefore)
{
    Server().Write("index.html", "top");
    Server().Write("sub/index.html", "below");
    ASSERT_THAT(List(Remote("sub")), Contains(L"index.html"));

    ASSERT_TRUE(Download(Remote("index.html"), Local().WPath("index.html"))) << Client().Dump();
    EXPECT_EQ(Local().Read("index.html"), "top");
    ASSERT_TRUE(Upload(Local().Write("new.txt", "new"), Remote("new.txt"))) << Client().Dump();
    EXPECT_EQ(Server().Read("new.txt"), "new");
    EXPECT_FALSE(Server().Exists("sub/new.txt"));
}

TEST_P(AnyFtpServer, ListsTheEntriesOfAFolder)
{
    Server().Write("www/page.html", "12345");
    Server().Write("www/empty.txt", "");
    Server().MakeFolder("www/images");

    CFileDataArray entries;
    ASSERT_EQ(Client().ListDir(&entries, Remote("www")), 1) << Client().Dump();
    EXPECT_THAT(NamesOf(entries), UnorderedElementsAre(L"page.html", L"empty.txt", L"images"));
    for (const CFileData& entry : entries) {
        SCOPED_TRACE(ToQString(entry.name).toStdString());
        EXPECT_EQ(entry.path, Remote("www") + L'/' + entry.name);
        EXPECT_EQ(entry.isFolder, entry.name == L"images");
        if (!entry.isFolder) {
            EXPECT_EQ(entry.size, entry.name == L"page.html" ? 5 : 0);
        }
        const QDateTime onDisk = QFileInfo(Server().DiskPath("www/" + ToQString(entry.name))).lastModified();
        EXPECT_LE(std::abs(entry.modified.secsTo(onDisk)), 24 * 3600) << entry.modified.toString().toStdString();
    }
    const std::vector<std::wstring> progress = Client().Texts(QB::SDK::LevelProgress);
    EXPECT_THAT(progress, Contains(L"Retrieving directory listing " + Remote("www")));
    EXPECT_THAT(Client().Texts(QB::SDK::LevelSuccess), Contains(L"Directory listing successfully"));
}

TEST_P(AnyFtpServer, ListingAMissingFolderFailsWithoutEntries)
{
    Server().Write("www/page.html", "x");
    CFileDataArray entries;
    ASSERT_EQ(Client().ListDir(&entries, Remote("www")), 1);
    ASSERT_EQ(entries.Size(), 1);

    EXPECT_EQ(Client().ListDir(&entries, Remote("missing")), 0);
    EXPECT_EQ(entries.Size(), 0);
    const std::vector<std::wstring> errors = Client().Texts(QB::SDK::LevelError);
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors.back(), testing::EndsWith(L" Path: " + Remote("missing")));
}

TEST_P(AnyFtpServer, MakesFoldersWithTheirParents)
{
    std::wstring made;
    ASSERT_EQ(Client().MakeDir(Remote("a/b/c"), 1, 0, &made), 1) << Client().Dump();
    EXPECT_EQ(made, L"c");
    EXPECT_TRUE(Server().IsFolder("a/b/c"));
    const std::vector<std::wstring> progress = Client().Texts(QB::SDK::LevelProgress);
    for (const QString folder : {"a", "a/b", "a/b/c"})
        EXPECT_THAT(progress, Contains(L"Make dir " + Remote(folder)));

    // A folder that is there counts as made.
    EXPECT_EQ(Client().MakeDir(Remote("a/b"), 0, 0, nullptr), 1);
    EXPECT_EQ(Client().MakeDir(Remote("none/x"), 0, 0, nullptr), 0);
    EXPECT_FALSE(Server().Exists("none"));
}

TEST_P(AnyFtpServer, MakesEmptyFilesWithoutEmptyingOneThatIsThere)
{
    std::wstring made;
    ASSERT_EQ(Client().MakeFile(Remote("new.txt"), 0, &made), 1) << Client().Dump();
    EXPECT_EQ(made, L"new.txt");
    EXPECT_TRUE(Server().Exists("new.txt"));
    EXPECT_EQ(Server().Read("new.txt"), "");

    Server().Write("index.html", "keep me");
    EXPECT_EQ(Client().MakeFile(Remote("index.html"), 0, &made), 0);
    EXPECT_EQ(Server().Read("index.html"), "keep me");

    Server().Write("index(1).html", "keep me too");
    ASSERT_EQ(Client().MakeFile(Remote("index.html"), 1, &made), 1) << Client().Dump();
    EXPECT_EQ(made, L"index(2).html");
    EXPECT_TRUE(Server().Exists("index(2).html"));
    EXPECT_EQ(Server().Read("index.html"), "keep me");
    EXPECT_EQ(Server().Read("index(1).html"), "keep me too");
}

TEST_P(AnyFtpServer, RenamesWithinTheFolderButNotOverAnotherFile)
{
    Server().Write("www/a.txt", "a");
    Server().Write("www/c.txt", "c");
    ASSERT_EQ(Client().RenameEntry(Remote("www/a.txt"), L"b.txt"), 1) << Client().Dump();
    EXPECT_EQ(Server().Read("www/b.txt"), "a");
    EXPECT_FALSE(Server().Exists("www/a.txt"));
    EXPECT_THAT(Client().Texts(QB::SDK::LevelSuccess), Contains(L"Rename success: " + Remote("www/b.txt")));

    EXPECT_EQ(Client().RenameEntry(Remote("www/b.txt"), L"c.txt"), 0);
    EXPECT_EQ(Server().Read("www/b.txt"), "a");
    EXPECT_EQ(Server().Read("www/c.txt"), "c");
    EXPECT_THAT(Client().Texts(QB::SDK::LevelError), Contains(L"Already exists.   Path: " + Remote("www/c.txt")));
}

TEST_P(AnyFtpServer, DeletesFilesAndWholeFolders)
{
    Server().Write("gone.txt", "x");
    Server().Write("tree/a.txt", "a");
    Server().Write("tree/deeper/b.txt", "b");
    Server().MakeFolder("tree/deeper/empty");
    Server().Write("stays.txt", "y");

    int batchAnswer = 0;
    ASSERT_EQ(Client().DeleteEntry(Remote("gone.txt"), 0, 0, &batchAnswer), 1) << Client().Dump();
    EXPECT_FALSE(Server().Exists("gone.txt"));
    ASSERT_EQ(Client().DeleteEntry(Remote("tree"), 1, 0, &batchAnswer), 1) << Client().Dump();
    EXPECT_FALSE(Server().Exists("tree"));
    EXPECT_TRUE(Server().Exists("stays.txt"));

    EXPECT_EQ(Client().DeleteEntry(Remote("missing.txt"), 0, 0, &batchAnswer), 0);
    EXPECT_THAT(Client().Texts(QB::SDK::LevelError), Contains(L"failed delete " + Remote("missing.txt")));
}

TEST_P(AnyFtpServer, ChangesPermissionsWhereTheServerAllowsIt)
{
    Server().Write("www/x.html", "x");
    const int changed = Client().ChangeMode(Server().RemoteRoot() + L"/www//x.html", 640, 0);
    if (GetParam().kind == EFtpServer::Vsftpd) {
        // vsftpd lets no anonymous user change permissions.
        EXPECT_EQ(changed, 0);
        EXPECT_THAT(Client().Texts(QB::SDK::LevelError), Contains(L"failed chmod  Path: " + Remote("www/x.html")));
        return;
    }
    ASSERT_EQ(changed, 1) << Client().Dump();
    EXPECT_EQ(QFileInfo(Server().DiskPath("www/x.html")).permissions() & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_THAT(Client().Texts(QB::SDK::LevelSuccess), Contains(L"Chmod success: 640 " + Remote("www/x.html")));
}

TEST_P(AnyFtpServer, CopiesFolderTreesBothWays)
{
    Local().Write("site/index.html", "index");
    Local().Write("site/css/style.css", SampleBytes(70000, 1));
    Local().Write("site/css/print/p.css", "p");
    QDir().mkpath(Local().Path("site/empty"));

    int batchAnswer = 0;
    ASSERT_EQ(Client().Transfer(Local().WPath("site"), Remote("site"), 1, 0, 0, 0, &batchAnswer, 0), 1)
        << Client().Dump();
    EXPECT_EQ(Server().Read("site/index.html"), "index");
    EXPECT_EQ(Server().Read("site/css/style.css"), SampleBytes(70000, 1));
    EXPECT_EQ(Server().Read("site/css/print/p.css"), "p");
    EXPECT_TRUE(Server().IsFolder("site/empty"));

    CFileDataArray all;
    ASSERT_EQ(Client().ListDirRecursive(&all, Remote("site")), 1);
    EXPECT_EQ(all.Size(), 6);

    ASSERT_EQ(Client().Transfer(Local().WPath("copy"), Remote("site"), 1, 1, 0, 0, &batchAnswer, 0), 1)
        << Client().Dump();
    EXPECT_EQ(Local().Read("copy/index.html"), "index");
    EXPECT_EQ(Local().Read("copy/css/style.css"), SampleBytes(70000, 1));
    EXPECT_EQ(Local().Read("copy/css/print/p.css"), "p");
    EXPECT_TRUE(QFileInfo(Local().Path("copy/empty")).isDir());
}

TEST_P(AnyFtpServer, PathsWithLineBreaksAreRefusedUnsent)
{
    Server().Write("victim.txt", "x");
    Server().Write("a.txt", "a");
    int batchAnswer = 0;
    const std::wstring injected = Remote("a.txt") + L"\r\nDELE " + Remote("victim.txt");
    EXPECT_EQ(Client().DeleteEntry(injected, 0, 0, &batchAnswer), 0);
    EXPECT_EQ(Client().ChangeMode(injected, 777, 0), 0);
    EXPECT_EQ(Client().RenameEntry(Remote("a.txt"), L"b\nDELE " + Remote("victim.txt")), 0);
    EXPECT_EQ(Client().MakeDir(Remote("d\nDELE ") + Remote("victim.txt"), 0, 0, nullptr), 0);
    EXPECT_EQ(Client().MakeFile(Remote(QString("f") + QChar(0) + "x"), 0, nullptr), 0);
    EXPECT_TRUE(Server().Exists("victim.txt"));
    EXPECT_TRUE(Server().Exists("a.txt"));
    EXPECT_EQ(Client().Texts(QB::SDK::LevelError).size(), 5u) << Client().Dump();
    for (const QString& command : Server().ReceivedCommands())
        EXPECT_FALSE(command.contains("DELE")) << command.toStdString();
}

TEST_P(AnyFtpServer, AFailedDownloadKeepsTheFileItWasToReplace)
{
    const std::wstring local = Local().Write("page.html", "the old page");
    EXPECT_FALSE(Download(Remote("missing.html"), local));
    EXPECT_EQ(Local().Read("page.html"), "the old page");
    EXPECT_THAT(Client().Texts(QB::SDK::LevelError), Contains(L"file not found  Path: " + Remote("missing.html")));

    Server().Write("page.html", "the new page");
    ASSERT_TRUE(Download(Remote("page.html"), local)) << Client().Dump();
    EXPECT_EQ(Local().Read("page.html"), "the new page");
    EXPECT_EQ(QDir(Local().Path("")).entryList(QDir::Files | QDir::Hidden), QStringList{"page.html"});
}

TEST_P(AnyFtpServer, RepeatedUploadsArriveWhole)
{
    // TLS 1.3 on libcurl before 8.9 lost the ends of uploads now and then, while reporting success.
    const int rounds = IsTls(GetParam()) ? 24 : 4;
    QRandomGenerator random(7);
    for (int round = 0; round < rounds; ++round) {
        const int size = round == 0 ? 0 : random.bounded(2 * 1024 * 1024);
        SCOPED_TRACE(size);
        const QByteArray content = SampleBytes(size, round);
        ASSERT_TRUE(Upload(Local().Write("up.bin", content), Remote("up.bin"))) << Client().Dump();
        const QByteArray stored = Server().Read("up.bin");
        ASSERT_EQ(stored.size(), content.size());
        ASSERT_TRUE(stored == content);
    }
}
