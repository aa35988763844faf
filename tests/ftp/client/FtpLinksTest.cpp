#include "tests/ftp/client/FtpClientHarness.h"

#include "Clients/FolderTree.h"
#include "Lib/Strings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

/// A chosen folder with links to a sibling folder, to its parent and to the server's root, one of them below a real
/// folder; and the sibling, whose file no walk of the chosen folder may reach.
void MakeLinkedTree(const CFtpTestServer& server)
{
    ASSERT_TRUE(server.Write("victim/keep.txt", "keep"));
    ASSERT_TRUE(server.Write("outside.txt", "outside"));
    ASSERT_TRUE(server.Write("chosen/a.txt", "a"));
    ASSERT_TRUE(server.Write("chosen/real/b.txt", "b"));
    ASSERT_TRUE(QFile::link("../victim", server.DiskPath("chosen/sib")));
    ASSERT_TRUE(QFile::link("..", server.DiskPath("chosen/up")));
    ASSERT_TRUE(QFile::link(QDir(server.Folder()).canonicalPath(), server.DiskPath("chosen/top")));
    ASSERT_TRUE(QFile::link("../../victim", server.DiskPath("chosen/real/sib")));
}

/// The paths of the entries below the folder, relative to it.
QStringList EntriesBelow(const QString& folder)
{
    QStringList entries;
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        entries << QDir(folder).relativeFilePath(walk.next());
    return entries;
}

bool IsLinkOnDisk(const CFtpTestServer& server, const QString& relative)
{
    return QFileInfo(server.DiskPath(relative)).isSymLink();
}

/// Nothing outside the chosen folder has changed.
void ExpectOutsideOf(const CFtpTestServer& server)
{
    EXPECT_EQ(server.Read("victim/keep.txt"), "keep");
    EXPECT_EQ(server.Read("outside.txt"), "outside");
    EXPECT_EQ(EntriesBelow(server.DiskPath("victim")), QStringList{"keep.txt"});
}

/// The folders of the tree below the node, as paths relative to the chosen folder.
void CollectFolders(const CFolderTree::SNode* node, const std::wstring& chosen, std::vector<std::wstring>& out)
{
    for (const CFolderTree::SNode* child = node->firstChild; child; child = child->nextSibling) {
        if (child->data.isFolder)
            out.push_back(child->data.path.substr(chosen.size()));
        CollectFolders(child, chosen, out);
    }
}

} // namespace

struct SLinkServer {
    const char* name;
    EFtpServer kind;
    /// ProFTPD's "ShowSymlinks off".
    bool linksAsTargets;
};

/// pyftpdlib lists a link to a folder as a folder in MLSD, and as a link in its long listing; ProFTPD, told to show
/// links as what they point to, lists it as a folder in both, with the rights of a file. ProFTPD as it comes lists it
/// as a link, and vsftpd, which has no MLSD, as a link in its long listing. On none of them may a walk enter a link.
class FtpLinks : public testing::TestWithParam<SLinkServer> {
protected:
    void SetUp() override
    {
        if (GetParam().linksAsTargets)
            m_rig.Server().ShowLinksAsTargets();
        ASSERT_TRUE(m_rig.Open());
        MakeLinkedTree(m_rig.Server());
    }

    std::wstring Remote(const QString& relative) { return m_rig.Server().RemotePath(relative); }
    CFtpTestServer& Server() { return m_rig.Server(); }
    CLoggedFtpClient& Client() { return m_rig.Client(); }

    void ExpectOutsideUntouched() { ExpectOutsideOf(Server()); }

    CFtpRig m_rig{GetParam().kind, Value::kStandard};
};

INSTANTIATE_TEST_SUITE_P(Servers, FtpLinks,
                         testing::Values(SLinkServer{"Pyftpdlib", EFtpServer::Scripted, false},
                                         SLinkServer{"ProftpdLinksAsTargets", EFtpServer::Proftpd, true},
                                         SLinkServer{"Proftpd", EFtpServer::Proftpd, false},
                                         SLinkServer{"Vsftpd", EFtpServer::Vsftpd, false}),
                         [](const testing::TestParamInfo<SLinkServer>& info) { return info.param.name; });

TEST_P(FtpLinks, DeletingAFolderRemovesItsLinksAndNothingTheyPointTo)
{
    int batchAnswer = 0;
    ASSERT_EQ(Client().DeleteEntry(Remote("chosen"), 1, 0, &batchAnswer), 1) << Client().Dump();
    EXPECT_FALSE(Server().Exists("chosen"));
    EXPECT_FALSE(IsLinkOnDisk(Server(), "chosen/sib"));
    ExpectOutsideUntouched();
    EXPECT_THAT(Client().Texts(QB::SDK::LevelError), IsEmpty()) << Client().Dump();
}

TEST_P(FtpLinks, DeletingALinkShownAsAFolderRemovesOnlyTheLink)
{
    int batchAnswer = 0;
    for (const QString link : {"chosen/sib", "chosen/up", "chosen/top"}) {
        SCOPED_TRACE(link.toStdString());
        ASSERT_EQ(Client().DeleteEntry(Remote(link), 1, 0, &batchAnswer), 1) << Client().Dump();
        EXPECT_FALSE(IsLinkOnDisk(Server(), link));
    }
    EXPECT_EQ(Server().Read("chosen/a.txt"), "a");
    EXPECT_EQ(Server().Read("chosen/real/b.txt"), "b");
    EXPECT_TRUE(IsLinkOnDisk(Server(), "chosen/real/sib"));
    ExpectOutsideUntouched();
}

TEST_P(FtpLinks, WalksOfAFolderEndAndEnterNoLink)
{
    CFileDataArray all;
    ASSERT_EQ(Client().ListDirRecursive(&all, Remote("chosen")), 1) << Client().Dump();
    std::vector<std::wstring> listedFolders;
    std::vector<std::wstring> listed;
    for (const CFileData& entry : all) {
        const std::wstring relative = entry.path.substr(Remote("chosen").size());
        listed.push_back(relative);
        if (entry.isFolder)
            listedFolders.push_back(relative);
    }
    EXPECT_THAT(listedFolders, UnorderedElementsAre(L"/real"));
    // ProFTPD leaves a link to ".." out of its long listing.
    for (const wchar_t* path : {L"/a.txt", L"/real/b.txt", L"/real/sib", L"/sib", L"/top"})
        EXPECT_THAT(listed, testing::Contains(path));

    CFolderTree tree;
    const std::wstring chosen = Remote("chosen");
    const CFolderTree::iterator root = tree.Insert({tree.head->nextSibling, false}, {chosen, chosen, 1, QIcon()});
    ASSERT_EQ(Client().ListDirForTree(&tree, {root.node, false, nullptr}, chosen, 1), 1) << Client().Dump();
    std::vector<std::wstring> treeFolders;
    CollectFolders(root.node, chosen, treeFolders);
    EXPECT_THAT(treeFolders, UnorderedElementsAre(L"/real"));

    // A link travels as the file it stands for: one to a folder cannot, and says that there is no such file, although
    // its listing was taken at its word and no look at the file came first.
    int batchAnswer = 0;
    const QString copy = m_rig.Local().Path("copy");
    Client().Transfer(copy.toStdWString(), chosen, 1, 1, 0, 0, &batchAnswer, 0);
    for (const wchar_t* link : {L"/sib", L"/top", L"/real/sib"}) {
        EXPECT_THAT(Client().Texts(QB::SDK::LevelError), testing::Contains(L"file not found  Path: " + chosen + link));
        EXPECT_THAT(Client().Texts(QB::SDK::LevelError),
                    testing::Not(testing::Contains(L"failed  Path: " + chosen + link)));
    }
    EXPECT_EQ(m_rig.Local().Read("copy/a.txt"), "a");
    EXPECT_EQ(m_rig.Local().Read("copy/real/b.txt"), "b");
    for (const QString& entry : EntriesBelow(copy)) {
        SCOPED_TRACE(entry.toStdString());
        EXPECT_FALSE(entry.contains("keep.txt"));
        EXPECT_TRUE(entry == "real" || !QFileInfo(copy + '/' + entry).isDir());
    }
    ExpectOutsideUntouched();
}

TEST_P(FtpLinks, AChosenLinkIsNotEntered)
{
    // The person may choose a link that the server lists as a folder: it is looked up in its parent's listing first.
    int batchAnswer = 0;
    for (const QString link : {"chosen/sib", "chosen/up", "chosen/top"}) {
        SCOPED_TRACE(link.toStdString());
        const std::wstring remote = Remote(link);
        Client().ForgetLines();
        CFileDataArray all;
        EXPECT_EQ(Client().ListDirRecursive(&all, remote), 1) << Client().Dump();
        EXPECT_THAT(NamesOf(all), IsEmpty());

        CFolderTree tree;
        const CFolderTree::iterator root = tree.Insert({tree.head->nextSibling, false}, {remote, remote, 1, QIcon()});
        EXPECT_EQ(Client().ListDirForTree(&tree, {root.node, false, nullptr}, remote, 1), 1) << Client().Dump();
        EXPECT_EQ(root.node->firstChild, nullptr);
        EXPECT_THAT(
            Client().Texts(QB::SDK::LevelError),
            testing::Each(L"Not entered: the server shows no folder of its own here, as for a link Path: " + remote))
            << Client().Dump();
        EXPECT_EQ(Client().Texts(QB::SDK::LevelError).size(), 2u) << Client().Dump();

        const QString copy = m_rig.Local().Path("copy");
        EXPECT_EQ(Client().Transfer(copy.toStdWString(), remote, 1, 1, 0, 0, &batchAnswer, 0), 0);
        EXPECT_THAT(Client().Texts(QB::SDK::LevelError), testing::Contains(L"file not found  Path: " + remote))
            << Client().Dump();
        EXPECT_FALSE(QFileInfo::exists(copy));
    }
    ExpectOutsideUntouched();
}

/// pyftpdlib without MLSD, made to show a link in its long listing as what it points to: nothing tells a link to a
/// folder from a folder, so a walk may follow one, but it never leads round for ever, and a delete enters none.
class FtpLinksListedAsFolders : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_rig.Open());
        MakeLinkedTree(Server());
        m_before = EntriesBelow(Server().Folder());
    }

    CFtpTestServer& Server() { return m_rig.Server(); }
    CLoggedFtpClient& Client() { return m_rig.Client(); }
    static SScriptedFaults Faults()
    {
        SScriptedFaults faults;
        faults.longListsLinkTargets = true;
        return faults;
    }
    /// The error lines of the folders that lead back to the chosen one, which were not entered.
    static std::vector<std::wstring> LeadingBack()
    {
        std::vector<std::wstring> lines;
        for (const wchar_t* link : {L"/chosen/top/chosen", L"/chosen/up/chosen"})
            lines.push_back(L"Not entered: it lists as /chosen does, which holds it, so it is taken for a link Path: " +
                            std::wstring(link));
        return lines;
    }

    CFtpRig m_rig{EFtpServer::Scripted, Value::kStandard, Faults()};
    QStringList m_before;
};

TEST_F(FtpLinksListedAsFolders, WalksEndWhereALinkLeadsBack)
{
    CFileDataArray all;
    ASSERT_EQ(Client().ListDirRecursive(&all, L"/chosen"), 1) << Client().Dump();
    std::vector<std::wstring> listed;
    for (const CFileData& entry : all)
        listed.push_back(entry.path);
    for (const wchar_t* path :
         {L"/chosen/a.txt", L"/chosen/real/b.txt", L"/chosen/up/outside.txt", L"/chosen/top/chosen"})
        EXPECT_THAT(listed, testing::Contains(path));
    for (const std::wstring& path : listed)
        EXPECT_EQ(path.find(L"/chosen/", 1), std::wstring::npos) << ToQString(path).toStdString();
    EXPECT_THAT(Client().Texts(QB::SDK::LevelError), testing::IsSupersetOf(LeadingBack())) << Client().Dump();

    Client().ForgetLines();
    CFolderTree tree;
    const CFolderTree::iterator root = tree.Insert({tree.head->nextSibling, false}, {L"/chosen", L"/chosen", 1, {}});
    ASSERT_EQ(Client().ListDirForTree(&tree, {root.node, false, nullptr}, L"/chosen", 1), 1) << Client().Dump();
    std::vector<std::wstring> folders;
    CollectFolders(root.node, L"/chosen", folders);
    EXPECT_THAT(folders, testing::IsSupersetOf({L"/real", L"/sib", L"/top/chosen", L"/up/victim"}));
    for (const std::wstring& folder : folders)
        EXPECT_EQ(folder.find(L"/chosen/"), std::wstring::npos) << ToQString(folder).toStdString();
    EXPECT_THAT(Client().Texts(QB::SDK::LevelError), testing::IsSupersetOf(LeadingBack())) << Client().Dump();

    // The download says that it is not whole, and holds nothing of the folders that were not entered.
    Client().ForgetLines();
    int batchAnswer = 0;
    const QString copy = m_rig.Local().Path("copy");
    EXPECT_EQ(Client().Transfer(copy.toStdWString(), L"/chosen", 1, 1, 0, 0, &batchAnswer, 0), 0);
    EXPECT_EQ(m_rig.Local().Read("copy/a.txt"), "a");
    EXPECT_EQ(m_rig.Local().Read("copy/real/b.txt"), "b");
    EXPECT_THAT(EntriesBelow(copy + "/top/chosen"), IsEmpty());
    EXPECT_THAT(EntriesBelow(copy + "/up/chosen"), IsEmpty());
    EXPECT_THAT(Client().Texts(QB::SDK::LevelError), testing::IsSupersetOf(LeadingBack())) << Client().Dump();
    EXPECT_EQ(EntriesBelow(Server().Folder()), m_before);
}

TEST_F(FtpLinksListedAsFolders, DeletesRemoveLinksAndNothingTheyPointTo)
{
    int batchAnswer = 0;
    ASSERT_EQ(Client().DeleteEntry(L"/chosen/up", 1, 0, &batchAnswer), 1) << Client().Dump();
    EXPECT_FALSE(IsLinkOnDisk(Server(), "chosen/up"));
    EXPECT_EQ(Server().Read("chosen/a.txt"), "a");
    ASSERT_EQ(Client().DeleteEntry(L"/chosen", 1, 0, &batchAnswer), 1) << Client().Dump();
    EXPECT_FALSE(Server().Exists("chosen"));
    ExpectOutsideOf(Server());
    EXPECT_THAT(Client().Texts(QB::SDK::LevelError), IsEmpty()) << Client().Dump();
}
