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

    /// Nothing outside the chosen folder has changed.
    void ExpectOutsideUntouched()
    {
        EXPECT_EQ(Server().Read("victim/keep.txt"), "keep");
        EXPECT_EQ(Server().Read("outside.txt"), "outside");
        EXPECT_EQ(EntriesBelow(Server().DiskPath("victim")), QStringList{"keep.txt"});
    }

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
