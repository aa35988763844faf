/*
 * Checks that a link to a folder on the source server is entered neither when a folder tree is
 * read nor when entries are copied to a second server. The fixture starts both servers, lays out
 * real folders and links on the source and records its entries. Each test then pastes through the
 * "to" connection, waits for the messages about the links and for the staging folder to vanish,
 * and only then looks at both disks. The comparison with the recorded entries shows whether the
 * copy added or removed anything at the source.
 */
#include "ConnectionFixture.h"

#include "Clients/FolderTree.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"
#include "Host/OutputPane.h"
#include "Lib/Strings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>

namespace {

/// The paths of the entries below the folder, relative to it, sorted.
QStringList EntriesBelow(const QString& folder)
{
    QStringList entries;
    // Without the FollowSymlinks flag the iterator lists a link but does not descend into it. The
    // walk of the source therefore ends, although chosen/up and chosen/top lead back to a folder
    // that holds chosen.
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        entries << QDir(folder).relativeFilePath(walk.next());
    // The iterator promises no order, so two lists can only be compared once sorted.
    entries.sort();
    return entries;
}

bool HasOutputLine(const std::wstring& text)
{
    for (const SOutputLine& line : CHostApplication::Instance()->MainFrame().OutputPane().Lines()) {
        if (line.text.find(text) != std::wstring::npos)
            return true;
    }
    return false;
}

std::string OutputText()
{
    std::wstring text;
    for (const SOutputLine& line : CHostApplication::Instance()->MainFrame().OutputPane().Lines())
        text += line.text + L'\n';
    return ToQString(text).toStdString();
}

// Appends the folders below the node in preorder, a parent before its children; the node itself is
// left out. Siblings are taken by the loop and deeper levels by the recursion. The node must not
// be null.
void CollectFolders(const CFolderTree::SNode* node, std::vector<std::wstring>& out)
{
    for (const CFolderTree::SNode* child = node->firstChild; child; child = child->nextSibling) {
        if (child->data.isFolder)
            out.push_back(child->data.path);
        CollectFolders(child, out);
    }
}

} // namespace

/// pyftpdlib, which lists a link to a folder as a folder in MLSD, as the source; ProFTPD as the target of copies.
class CLinksTest : public CConnectionTest {
protected:
    std::unique_ptr<CFtpTestServer> MakeServer() override
    {
        return std::make_unique<CFtpTestServer>(EFtpServer::Scripted, Value::kStandard);
    }
    void SetUp() override
    {
        CConnectionTest::SetUp();
        m_target = std::make_unique<CFtpTestServer>(EFtpServer::Proftpd, Value::kStandard);
        ASSERT_TRUE(m_target->Start()) << m_target->Error().toStdString();
        // Links to a sibling folder, to the parent and to the server's root, one of them below a real folder.
        ASSERT_TRUE(m_server->Write("victim/keep.txt", "keep"));
        ASSERT_TRUE(m_server->Write("chosen/a.txt", "a"));
        ASSERT_TRUE(m_server->Write("chosen/real/b.txt", "b"));
        // A relative target is resolved from the folder that holds the link: ../victim in chosen
        // means victim in the server's root, while the link in chosen/real needs ../../victim for
        // the same folder.
        ASSERT_TRUE(QFile::link("../victim", m_server->DiskPath("chosen/sib")));
        ASSERT_TRUE(QFile::link("..", m_server->DiskPath("chosen/up")));
        ASSERT_TRUE(QFile::link(QDir(m_server->Folder()).canonicalPath(), m_server->DiskPath("chosen/top")));
        ASSERT_TRUE(QFile::link("../../victim", m_server->DiskPath("chosen/real/sib")));
        m_sourceBefore = EntriesBelow(m_server->Folder());
    }
    void TearDown() override
    {
        // The base fixture is torn down first, while the target server still exists.
        CConnectionTest::TearDown();
        m_target.reset();
    }

    CConnectionRecord Named(const CFtpTestServer& server, const std::wstring& name)
    {
        CConnectionRecord record = server.Record();
        record.SetProperty(Key::kConnectionName, name);
        return record;
    }

    std::unique_ptr<CFtpTestServer> m_target;
    QStringList m_sourceBefore;
};

TEST_F(CLinksTest, TheFolderTreeAndACopyBetweenServersEnterNoLink)
{
    const QString temporary = m_local.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QByteArray sharedTemporary = qgetenv("TMPDIR");
    // With a temporary folder of the test's own, the later wait for quillbrook-copy-* to disappear
    // concerns this copy alone. The guard puts the old value back even when an ASSERT leaves the
    // test early.
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", sharedTemporary); });
    StartComponent({Named(*m_server, L"from"), Named(*m_target, L"to")});

    CFSManager* const source = ConnectionManager(L"from");
    ASSERT_NE(source, nullptr);
    CFolderTree tree;
    const std::wstring chosen = m_server->RemotePath("chosen");
    source->GetAbstractFS()->FillFolderTree(chosen, &tree, 1);
    // The top level lies between head and feet, so a first sibling equal to feet would mean an
    // empty tree.
    const CFolderTree::SNode* const root = tree.head->nextSibling;
    ASSERT_NE(root, tree.feet);
    std::vector<std::wstring> folders;
    CollectFolders(root, folders);
    EXPECT_EQ(folders, std::vector<std::wstring>{chosen + L"/real"});

    ASSERT_TRUE(Expand(ConnectionRoot(L"from")));
    ASSERT_TRUE(Expand(ConnectionRoot(L"to")));
    CFSTreeItem* const item = Child(ConnectionRoot(L"from"), L"chosen");
    ASSERT_NE(item, nullptr);
    ConnectionManager(L"to")->Paste({item}, ConnectionRoot(L"to"));

    // A link travels as the file that it stands for, which a folder is not: each says so, and the walk ends.
    for (const wchar_t* link : {L"/sib", L"/up", L"/top", L"/real/sib"}) {
        EXPECT_TRUE(WaitFor([&] { return HasOutputLine(L"file not found  Path: " + chosen + link); })) << OutputText();
        // The two spaces after the link end the path, so a failure reported for a longer path that
        // starts the same way does not match.
        EXPECT_FALSE(HasOutputLine(L"failed  Path: " + chosen + link + L"  ")) << OutputText();
    }
    // The checks below look for things that must be absent, and made too early they would pass
    // merely because nothing had arrived yet.
    ASSERT_TRUE(WaitFor([&] { return QDir(temporary).entryList({"quillbrook-copy-*"}).isEmpty(); }));
    for (const QString& entry : EntriesBelow(m_target->Folder())) {
        SCOPED_TRACE(entry.toStdString());
        EXPECT_FALSE(entry.contains("keep.txt"));
        // Only chosen and chosen/real may be folders on the target; an entry named after a link,
        // such as chosen/sib, must not be one.
        EXPECT_TRUE(entry == "chosen" || entry == "chosen/real" || !QFileInfo(m_target->DiskPath(entry)).isDir());
    }
    EXPECT_EQ(EntriesBelow(m_server->Folder()), m_sourceBefore);
}

TEST_F(CLinksTest, ACopyOfAChosenLinkBetweenServersEntersNothing)
{
    const QString temporary = m_local.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QByteArray sharedTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", sharedTemporary); });
    StartComponent({Named(*m_server, L"from"), Named(*m_target, L"to")});

    // The source's plain listing shows the link as the folder that it points to, as the person sees it.
    ASSERT_TRUE(Expand(ConnectionRoot(L"from")));
    ASSERT_TRUE(Expand(ConnectionRoot(L"to")));
    CFSTreeItem* const chosen = Child(ConnectionRoot(L"from"), L"chosen");
    ASSERT_NE(chosen, nullptr);
    ASSERT_TRUE(Expand(chosen));
    CFSTreeItem* const link = Child(chosen, L"sib");
    ASSERT_NE(link, nullptr);
    ConnectionManager(L"to")->Paste({link}, ConnectionRoot(L"to"));

    const std::wstring remote = m_server->RemotePath("chosen/sib");
    EXPECT_TRUE(WaitFor([&] { return HasOutputLine(L"file not found  Path: " + remote); })) << OutputText();
    ASSERT_TRUE(WaitFor([&] { return QDir(temporary).entryList({"quillbrook-copy-*"}).isEmpty(); }));
    // Here the link itself was pasted, so unlike in the test above not even a parent folder may
    // appear on the target.
    EXPECT_EQ(EntriesBelow(m_target->Folder()), QStringList{});
    EXPECT_EQ(EntriesBelow(m_server->Folder()), m_sourceBefore);
}
