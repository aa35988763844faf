/*
 * Checks what the SFTP client makes of folder contents: plain, recursive and tree listings, and
 * the transfers, deletions and renames that rely on them. Tests on ConnectedSftpTest prepare real
 * files, links and pipes in the server's home folder and compare them with what the client
 * reports. Tests on ScriptedSftpTest connect the same client to a scripted server, which can break
 * off a listing, send misleading or repeated names, and records the requests it receives. Files
 * are mostly written and read directly on disk, so that the client is not checked by means of
 * itself.
 */
#include "tests/sftp/SftpFixture.h"
#include "tests/support/main/TestFiles.h"
#include "tests/support/ssh/ScriptedSftpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <map>

#include <sys/stat.h>

using testing::Contains;
using testing::IsEmpty;
using testing::Not;
using testing::UnorderedElementsAre;

namespace {

// Entries of the same name fall together and the last one wins, so a repeated name cannot be
// noticed in the result.
std::map<std::wstring, CFileData> ByName(const std::vector<CFileData>& entries)
{
    std::map<std::wstring, CFileData> byName;
    for (const CFileData& entry : entries)
        byName[entry.name] = entry;
    return byName;
}

// Keeps the order of the listing, which the depth-first test depends on.
std::vector<std::wstring> PathsOf(const CFileDataArray& entries)
{
    std::vector<std::wstring> paths;
    for (const CFileData& entry : entries)
        paths.push_back(entry.path);
    return paths;
}

} // namespace

TEST_F(ConnectedSftpTest, AListingDescribesEachKindOfEntry)
{
    m_server->Write("a b.txt", "12345");
    // Set explicitly, since the mode of a new file depends on the process's umask. These flags are
    // 0644, shown as "-rw-r--r--".
    QFile::setPermissions(m_server->PathOf("a b.txt"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    m_server->Write(QString::fromUtf8("é日本.txt"), "x");
    m_server->Write("sub/inner.txt", "inner");
    // The link's target is relative and is resolved from the folder that holds the link.
    QFile::link("sub", m_server->PathOf("tosub"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_server->PathOf("pipe")).constData(), 0644), 0);
    m_server->HandOver("tosub");
    m_server->HandOver("pipe");

    const auto entries = ByName(List(L""));
    // The two files, the folder, the link and the pipe; "." and ".." must not be among them.
    EXPECT_EQ(entries.size(), 5u);
    const CFileData& file = entries.at(L"a b.txt");
    EXPECT_EQ(file.path, L"/a b.txt");
    EXPECT_EQ(file.isFolder, 0);
    EXPECT_EQ(file.size, 5);
    EXPECT_EQ(file.permissions, L"-rw-r--r--");
    // Compared in whole seconds, because the protocol's time stamps have no finer part.
    EXPECT_EQ(file.modified.toSecsSinceEpoch(),
              QFileInfo(m_server->PathOf("a b.txt")).lastModified().toSecsSinceEpoch());
    EXPECT_EQ(entries.count(W(QString::fromUtf8("é日本.txt"))), 1u);
    // Folders, links and special files all open as folders in the tree.
    for (const wchar_t* folderLike : {L"sub", L"tosub", L"pipe"})
        EXPECT_EQ(entries.at(folderLike).isFolder, 1) << folderLike;
    // Since isFolder is 1 for the link as well, the first letter of the permissions is what still
    // tells it apart.
    EXPECT_EQ(entries.at(L"tosub").permissions.substr(0, 1), L"l");

    // Only a folder path of separators alone is kept as it is.
    EXPECT_EQ(ByName(List(L"/")).at(L"sub").path, L"//sub");
    const std::vector<CFileData> inner = List(L"/sub/");
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].path, L"/sub/inner.txt");
    EXPECT_TRUE(WasLogged(L"Retrieving directory listing /sub", 2));
    EXPECT_TRUE(WasLogged(L"Directory listing successfully", 3));
}

TEST_F(ConnectedSftpTest, AMissingFolderFailsAndAClientWithoutConnectionSaysNothing)
{
    CFileDataArray listed;
    // Put in beforehand to show that a failing ListDir neither clears nor extends the caller's
    // array; its size is checked after the last call.
    listed.Add(CFileData(L"kept", L"/kept", L"", 0, 0, {}));
    EXPECT_EQ(m_client->ListDir(&listed, L"/missing"), 0);
    EXPECT_EQ(LoggedLines().back().level, 1);
    // The searched text has 15 characters, 7 for " Path: " and 8 for "/missing", so this position
    // means that the line ends with it.
    EXPECT_EQ(LoggedLines().back().text.find(L" Path: /missing"), LoggedLines().back().text.size() - 15);

    // Only the home folder itself is left out of the paths shown, not a folder whose name begins like it.
    const std::wstring sibling = W(m_server->Home()) + L"2";
    EXPECT_EQ(m_client->ListDir(&listed, L"/../" + W(QFileInfo(m_server->Home()).fileName()) + L"2"), 0);
    EXPECT_TRUE(WasLogged(L"Retrieving directory listing " + sibling, 2));

    m_client->Disconnect();
    // Without a connection, ListDir has to fail without adding a line.
    const size_t lines = LoggedLines().size();
    EXPECT_EQ(m_client->ListDir(&listed, L"/"), 0);
    EXPECT_EQ(listed.Size(), 1);
    EXPECT_EQ(LoggedLines().size(), lines);
}

TEST_F(ConnectedSftpTest, ARecursiveListingGoesDepthFirstAndNotThroughLinks)
{
    m_server->Write("top/file.txt", "f");
    m_server->Write("top/deeper/x.txt", "x");
    m_server->Write("elsewhere/secret.txt", "s");
    // The target lies outside /top, so following the link would bring secret.txt into the listing.
    QFile::link("../elsewhere", m_server->PathOf("top/link"));
    m_server->HandOver("top/link");

    CFileDataArray listed;
    ASSERT_EQ(m_client->ListDirRecursive(&listed, L"/top/"), 1);
    const std::vector<std::wstring> paths = PathsOf(listed);
    EXPECT_THAT(paths, UnorderedElementsAre(L"/top/deeper", L"/top/deeper/x.txt", L"/top/link", L"/top/file.txt"));
    // A folder is followed by what it holds, and the files come last.
    const auto at = [&](const wchar_t* path) { return std::find(paths.begin(), paths.end(), path) - paths.begin(); };
    // The order of "deeper" and "link" is left open, so only the place next to the parent is
    // checked. With four paths, the last index is 3.
    EXPECT_EQ(at(L"/top/deeper/x.txt"), at(L"/top/deeper") + 1);
    EXPECT_EQ(at(L"/top/file.txt"), 3);
}

// Uses the base fixture's client but connects it to a scripted server of its own. The connection
// is made in SetUp, so each test starts with one state and some log lines already recorded.
class ScriptedSftpTest : public SftpTest {
protected:
    void SetUp() override
    {
        SftpTest::SetUp();
        // The server has to be running before its port goes into the record.
        ASSERT_TRUE(m_scripted.Start()) << m_scripted.Error().toStdString();
        CConnectionRecord record;
        record.SetProperty(Key::kHostName, L"127.0.0.1");
        record.SetProperty(Key::kPortNumber, std::to_wstring(m_scripted.Port()));
        record.SetProperty(Key::kUserName, L"anyone");
        record.SetProperty(Key::kPassword, W(CScriptedSftpServer::Password()));
        ASSERT_EQ(m_client->Connect(&record), 1);
    }

    // Writes into the server's home folder on disk and makes missing parent folders. Because it
    // goes around the client, it adds nothing to the recorded requests.
    void WriteRemote(const QString& relative, const QByteArray& data)
    {
        const QString path = m_scripted.Home() + '/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    CScriptedSftpServer m_scripted;
};

TEST_F(ScriptedSftpTest, AListingThatBreaksOffFailsAndSoDoWhatReadIt)
{
    for (int index = 0; index < 200; ++index)
        WriteRemote(QString("cut/file%1").arg(index), "x");

    CFileDataArray listed;
    EXPECT_EQ(m_client->ListDir(&listed, L"/cut"), 0);
    EXPECT_EQ(LoggedLines().back().level, 1);
    // What was read before the break must not pass for the whole folder: a download would look
    // complete with files missing, and a deletion would work from a partial list. Both have to
    // report failure.
    EXPECT_EQ(Download(LocalPath("cut"), L"/cut", 1), 0);
    int batch = 0;
    EXPECT_EQ(m_client->DeleteEntry(L"/cut", 1, 0, &batch), 0);
    EXPECT_TRUE(QFileInfo(m_scripted.Home() + "/cut").isDir());
}

TEST_F(ScriptedSftpTest, NamesFromTheServerLeadNowhereElse)
{
    WriteRemote("hostile/real.txt", "real");
    // These two files lie beside the folders being worked on, one on each side. They are there to
    // show whether a name sent by the server has led a deletion or a download out of its folder.
    WriteRemote("escape/precious.txt", "precious");
    QDir().mkpath(LocalPath("target"));
    WriteLocal("escape/local.txt", "local");

    CFileDataArray listed;
    EXPECT_EQ(m_client->ListDirRecursive(&listed, L"/hostile"), 1);
    // Names that would lead elsewhere are dropped from the listing, which itself still succeeds.
    EXPECT_THAT(PathsOf(listed), UnorderedElementsAre(L"/hostile/real.txt"));

    // Skipped entries make the folder's transfer fail, but only after the rest has come.
    EXPECT_EQ(Download(LocalPath("target/hostile"), L"/hostile", 1), 0);
    EXPECT_EQ(ReadLocal("target/hostile/real.txt"), "real");
    // Both levels are examined: nothing may appear beside the downloaded folder, nor anything
    // unexpected inside it.
    EXPECT_EQ(QDir(LocalPath("target")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"hostile"});
    EXPECT_EQ(QDir(LocalPath("target/hostile")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"real.txt"});
    EXPECT_EQ(ReadLocal("escape/local.txt"), "local");

    int batch = 0;
    // The result is not checked; what counts is that the file outside the folder is still there.
    m_client->DeleteEntry(L"/hostile", 1, 0, &batch);
    EXPECT_TRUE(QFileInfo(m_scripted.Home() + "/escape/precious.txt").exists());
}

TEST_F(ConnectedSftpTest, AFolderTreeTakesOneLevelOrAllButLinks)
{
    m_server->Write("a/file.txt", "f");
    m_server->Write("a/sub/inner.txt", "i");
    // Points to a folder that does hold a file, so going through the link would show up as an
    // additional path.
    QFile::link("sub", m_server->PathOf("a/link"));
    m_server->HandOver("a/link");

    const auto pathsBelow = [](const CFolderTree::SNode* node) {
        std::vector<std::wstring> paths;
        // Visits each child and then what lies below it, leaving out the starting node. It is a
        // std::function because the lambda has to call itself by name.
        std::function<void(const CFolderTree::SNode*)> walk = [&](const CFolderTree::SNode* parent) {
            for (const CFolderTree::SNode* child = parent->firstChild; child; child = child->nextSibling) {
                paths.push_back(child->data.path);
                walk(child);
            }
        };
        walk(node);
        return paths;
    };
    for (const int recursive : {0, 1}) {
        CFolderTree tree;
        const CFolderTree::iterator root = tree.Insert({}, CFolderTreeEntry(L"a", L"/a", 1, {}));
        // The listing is hung below the given node, so the root has to be in the tree first.
        ASSERT_EQ(m_client->ListDirForTree(&tree, {root.node, false, nullptr}, L"/a", recursive), 1);
        // Without recursion only the three direct children come; with it /a/sub/inner.txt is
        // added, but still nothing below /a/link.
        if (recursive)
            EXPECT_THAT(pathsBelow(root.node),
                        UnorderedElementsAre(L"/a/sub", L"/a/sub/inner.txt", L"/a/link", L"/a/file.txt"));
        else
            EXPECT_THAT(pathsBelow(root.node), UnorderedElementsAre(L"/a/sub", L"/a/link", L"/a/file.txt"));
    }
}

TEST_F(ConnectedSftpTest, OnlyTheLibraryCanSayThatTheConnectionHasGone)
{
    // A name is no error text of libssh.
    CFileDataArray listed;
    // The failure's message includes the path, so a client that searched its text for the
    // library's wording would take this missing folder for a lost connection.
    EXPECT_EQ(m_client->ListDir(&listed, L"/Socket error"), 0);
    EXPECT_FALSE(WasLogged(L"Connection error", 1));
    EXPECT_EQ(m_client->IsConnected(1), 1);
    // Only the fixture's own connection was reported; no 0 has followed it.
    EXPECT_THAT(m_owner.States(), testing::ElementsAre(1));
}

TEST_F(ScriptedSftpTest, AnEntryThatTheServerSendsTwiceIsListedOnce)
{
    WriteRemote("twice/a.txt", "a");
    WriteRemote("twice/sub/b.txt", "b");
    EXPECT_THAT(NamesIn(L"/twice"), UnorderedElementsAre(L"a.txt", L"sub"));
    CFileDataArray listed;
    EXPECT_EQ(m_client->ListDirRecursive(&listed, L"/twice"), 1);
    // The three are a.txt, sub and sub/b.txt. A repeated "sub" would also have its contents listed
    // again.
    EXPECT_EQ(listed.Size(), 3);
}

TEST_F(ScriptedSftpTest, ARenameOntoAnExistingEntryFailsWithItsLineWhereTheServerWouldReplaceIt)
{
    WriteRemote("replacing/old.txt", "old");
    WriteRemote("replacing/kept.txt", "kept");
    WriteRemote("replacing/folder/inside.txt", "inside");

    // An existing file and an existing folder are tried in turn. The client has to refuse by
    // itself, because this server would carry out the rename.
    for (const std::wstring target : {L"kept.txt", L"folder"}) {
        SCOPED_TRACE(target);
        // The second argument is a bare name; the entry stays in its folder.
        EXPECT_EQ(m_client->RenameEntry(L"/replacing/old.txt", target), 0);
        EXPECT_EQ(LoggedLines().back().level, 1);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(LoggedLines().back().text.rfind(L"Already exists. ", 0), 0u) << LoggedLines().back().text;
    }
    const QString folder = m_scripted.Home() + "/replacing/";
    // Both targets and the source have to be unchanged after the two refusals.
    EXPECT_EQ(ReadFile(folder + "kept.txt"), "kept");
    EXPECT_EQ(ReadFile(folder + "folder/inside.txt"), "inside");
    EXPECT_EQ(ReadFile(folder + "old.txt"), "old");

    // The same server renames onto a free name.
    EXPECT_EQ(m_client->RenameEntry(L"/replacing/old.txt", L"new.txt"), 1);
    EXPECT_EQ(ReadFile(folder + "new.txt"), "old");
}

// What a folder's listing and the transfer's own steps have just told is not asked again: a paste with its questions on
// reads each file of a folder without a stat first and without a read only to be told of its end, and writes each
// file of a folder that it has just made without a stat. Each file that it writes is confirmed by the server's word on
// its size once it is closed: by one stat, or, from five files of one folder on, by one listing of that folder after
// them.
TEST_F(ScriptedSftpTest, AFolderTransferAsksNothingThatItKnowsAlready)
{
    // The folder sizes lie on both sides of the limit: "site" holds one file of its own, and
    // "site/sub" holds exactly five with b.txt.
    WriteRemote("site/a.txt", "first");
    WriteRemote("site/sub/b.txt", QByteArray(40000, 'b'));
    for (const char* name : {"c", "d", "e", "f"})
        WriteRemote(QString("site/sub/%1.txt").arg(name), name);
    // Requests are recorded from the connection on, so each transfer is judged only by those after
    // its own mark.
    int before = m_scripted.Requests().size();
    int batch = 0;
    // The fourth argument is the direction: 1 here brings the folder to the local side, and 0 in
    // the second call sends it to the server.
    ASSERT_EQ(m_client->Transfer(W(LocalPath("site")), L"/site", 1, 1, 1, 1, &batch, 0), 1);
    EXPECT_EQ(ReadLocal("site/a.txt"), "first");
    EXPECT_EQ(ReadLocal("site/sub/b.txt"), QByteArray(40000, 'b'));
    EXPECT_EQ(ReadLocal("site/sub/f.txt"), "f");
    QStringList requests = m_scripted.Requests().mid(before);
    EXPECT_EQ(requests.count("STAT"), 0) << requests.join(' ').toStdString();
    // One block for each small file, three for b.txt.
    EXPECT_EQ(requests.count("READ"), 8) << requests.join(' ').toStdString();

    before = m_scripted.Requests().size();
    ASSERT_EQ(m_client->Transfer(W(LocalPath("site")), L"/copy", 1, 0, 1, 1, &batch, 0), 1);
    QFile copied(m_scripted.Home() + "/copy/sub/b.txt");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray(40000, 'b'));
    EXPECT_EQ(ReadFile(m_scripted.Home() + "/copy/sub/f.txt"), "f");
    requests = m_scripted.Requests().mid(before);
    // One stat asks whether /copy is there, the other confirms its one file; the listing of /copy/sub confirms its
    // five.
    EXPECT_EQ(requests.count("STAT"), 2) << requests.join(' ').toStdString();
    // Five single stats would confirm the files of /copy/sub as well, but at the cost of five
    // requests instead of this one listing.
    EXPECT_EQ(requests.count("OPENDIR"), 1) << requests.join(' ').toStdString();
    // One for /copy and one for /copy/sub. Having just made them, the client knows that they are
    // empty and need not ask about the files it puts there.
    EXPECT_EQ(requests.count("MKDIR"), 2) << requests.join(' ').toStdString();
    const std::vector<SLoggedLine> lines = LoggedLines();
    // Each file still gets its own success line, also the five that were confirmed together: 1 + 5
    // = 6. The count runs over the whole log, so the download before must not have added such a
    // line.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const SLoggedLine& line) { return line.text.rfind(L"Upload successful", 0) == 0; }),
              6);
}
