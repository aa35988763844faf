/*
 * Checks how connections cope with input at the edges: a record of unknown type, an upload of a
 * missing file, remote paths that climb, a link in the way of a mirror folder and a listing that
 * fails. The fixture's tests start the component with one or more records, expand the tree, act on
 * it and then wait for a tree entry, a document or an output line. The mirror path cases call
 * MirrorPathOf directly and need no server.
 */
#include "ConnectionFixture.h"

#include "../../core/questions/DialogDriver.h"
#include "Components/FTPFS/FTPFS.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Store/Configurations.h"
#include "Explorer/Store/ConfigureLoadSave.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"
#include "Host/OutputPane.h"
#include "Lib/PlatformRules.h"
#include "Lib/Strings.h"
#include "SDK/DocumentManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

namespace {

// Searches for a part of a line, so callers can leave out what follows the text they know. It sees
// only the lines written so far; a message that may come later needs a WaitFor around the call.
bool HasOutputLine(const std::wstring& text)
{
    for (const SOutputLine& line : CHostApplication::Instance()->MainFrame().OutputPane().Lines())
        if (line.text.find(text) != std::wstring::npos)
            return true;
    return false;
}

} // namespace

TEST_F(CConnectionTest, AConnectionOfAnUnknownTypeIsNamedAndKeepsNoOtherFromTheTree)
{
    CConnectionRecord first = m_server->Record();
    first.SetProperty(Key::kConnectionName, L"a first");
    CConnectionRecord unknown = m_server->Record();
    unknown.SetProperty(Key::kConnectionName, L"b unknown");
    // All three records describe the same server, so apart from its name only the type sets this
    // one apart. It stands between two good ones to show that loading goes on past it.
    unknown.SetProperty(Key::kConnectionType, L"ftp");
    CConnectionRecord last = m_server->Record();
    last.SetProperty(Key::kConnectionName, L"c last");

    QString warning;
    // The driver is in place before the component starts, as the warning may come up during the
    // start. The text is read before Return dismisses the box.
    CDialogDriver ok([&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            warning = box->text();
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    StartComponent({first, unknown, last});
    ASSERT_TRUE(WaitFor([&] { return ConnectionRoot(L"c last") != nullptr; }));
    EXPECT_TRUE(ok.HasShown());
    EXPECT_TRUE(warning.contains("b unknown")) << warning.toStdString();

    std::vector<std::wstring> names;
    for (QB::Explorer::ITreeItem* child : ServersRoot()->GetChildren())
        names.push_back(child->GetName());
    const std::vector<std::wstring> expected = {L"<Create new>", L"a first", L"c last"};
    EXPECT_EQ(names, expected);
    ASSERT_TRUE(Expand(ConnectionRoot(L"c last")));

    // It stays stored, for a later version that knows the type or for the person to mend.
    StopComponent();
    // A fresh object loads the records after the component has stopped, so the check concerns what
    // was stored and not what the component held in memory.
    CConfigurations stored(nullptr);
    stored.LoadConfigurations({});
    ASSERT_NE(stored.FindConfig(L"b unknown"), nullptr);
    EXPECT_EQ(stored.FindConfig(L"b unknown")->GetProperty(Key::kConnectionType), L"ftp");
}

TEST_F(CConnectionTest, AMissingPathOfAnUploadIsLoggedAndTheOthersStillGoUp)
{
    StartComponent(m_server->Record());
    ASSERT_TRUE(Expand(ConnectionRoot()));
    const QString missing = m_local.filePath("gone.txt");
    const QString present = m_local.filePath("here.txt");
    QFile file(present);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("here"), 4);
    // Closing flushes QFile's buffer, so the upload finds all four bytes on disk.
    file.close();

    // The missing path comes first: an upload that gave up at its first failure would never reach
    // here.txt.
    ConnectionManager()->UploadFiles(ConnectionRoot(), {ToWString(missing), ToWString(present)});
    ASSERT_TRUE(WaitForChild(ConnectionRoot(), L"here.txt", true));
    EXPECT_EQ(m_server->Read("here.txt"), "here");
    EXPECT_FALSE(m_server->Exists("gone.txt"));
    EXPECT_TRUE(WaitFor([&] { return HasOutputLine(L"file not found " + ToWString(missing)); }));
}

TEST(MirrorPath, NoRemotePathLeadsOutOfTheMirrorFolder)
{
    struct SCase {
        const SPlatformRules& rules;
        std::wstring folder;
        std::wstring remote;
        std::wstring mirror;
    };
    // A ".." drops the name before it, and at the top it has nothing to drop. In
    // /a/../../etc/passwd the first one removes a and the second has no effect, which leaves
    // /m/etc/passwd. Under the Windows rules a backslash separates too: server and share are two
    // names, the three climbs after them end at the top, and x lands in C:/m.
    const SCase cases[] = {
        {kPosixRules, L"/m", L"/site/a.txt", L"/m/site/a.txt"},
        {kPosixRules, L"/m/", L"/site//./a.txt", L"/m/site/a.txt"},
        {kPosixRules, L"/m", L"/a/../../etc/passwd", L"/m/etc/passwd"},
        {kPosixRules, L"/m", L"/../../../x", L"/m/x"},
        {kPosixRules, L"/m", L"../x", L"/m/x"},
        {kPosixRules, L"/m", L"/a/b/../../..", L"/m"},
        {kPosixRules, L"/", L"/../x", L"/x"},
        // Here a backslash is a character of a name, and no name climbs.
        {kPosixRules, L"/m", L"/a/..\\..\\x", L"/m/a/..\\..\\x"},
        {kWindowsRules, L"C:\\m", L"/a/..\\..\\x", L"C:/m/x"},
        {kWindowsRules, L"C:\\m", L"\\\\server\\share\\..\\..\\..\\x", L"C:/m/x"},
        {kWindowsRules, L"C:\\", L"/../b.txt", L"C:/b.txt"},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.remote);
        EXPECT_EQ(MirrorPathOf(test.rules, test.folder, test.remote), test.mirror);
    }
}

TEST_F(CConnectionTest, AMirrorInTheTemporaryFolderIsOwnerOnlyAndALinkInItsWayIsRefused)
{
    ASSERT_TRUE(m_server->Write("docs/page.txt", "remote text"));
    // Without a local folder of its own the connection mirrors into the temporary folder, here one of the test's.
    const QString temporary = m_local.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QByteArray sharedTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", sharedTemporary); });
    CConnectionRecord record = m_server->Record();
    record.SetProperty(Key::kLocalFolder, L"");
    StartComponent(record);
    ASSERT_TRUE(Expand(ConnectionRoot()));
    ASSERT_TRUE(Expand(Child(ConnectionRoot(), L"docs")));
    CFSTreeItem* page = Child(Child(ConnectionRoot(), L"docs"), L"page.txt");
    ASSERT_NE(page, nullptr);
    const QString remote = ToQString(page->GetFullPath());
    // Takes the first name of the remote path, skipping the empty part before a leading slash:
    // /docs/page.txt would give docs, the topmost folder that the mirror needs.
    const QString first = temporary + "/" + remote.section('/', 0, 0, QString::SectionSkipEmpty);

    // Someone else's link where the mirror's first folder goes.
    const QString elsewhere = m_local.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, first));
    page->Open();
    // There is no wait here, so the refusal must have been logged by the time Open returns.
    EXPECT_TRUE(HasOutputLine(L"Can not use the local folder "));
    // Removing a link leaves its target in place, so the check that follows can still show that
    // nothing was written through it.
    ASSERT_TRUE(QFile::remove(first));
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

    page->Open();
    // The remote path may begin with a slash of its own; cleanPath merges the doubled one, so that
    // the path can match the document's.
    const QString mirrored = QDir::cleanPath(temporary + "/" + remote);
    QB::SDK::IDocumentManager& documents = *CHostApplication::Instance()->GetDocumentManager();
    ASSERT_TRUE(WaitFor([&] { return documents.FindDocument(ToWString(mirrored)) != nullptr; }));
    for (const QString& folder : {first, QFileInfo(mirrored).absolutePath()}) {
        SCOPED_TRACE(folder.toStdString());
        struct stat status {};
        ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &status), 0);
        // The mask drops the file type bits. 0700 lets the owner read, write and enter the folder
        // and gives group and others nothing.
        EXPECT_EQ(status.st_mode & 0777, 0700u);
    }
}

TEST_F(CConnectionTest, AFolderWhoseListingFailedIsListedAgainByARefresh)
{
    ASSERT_TRUE(m_server->Write("gone/old.txt", "old"));
    StartComponent(m_server->Record());
    ASSERT_TRUE(Expand(ConnectionRoot()));
    // The root was expanded while the folder still existed, so the tree keeps an item for it whose
    // listing must now fail.
    ASSERT_TRUE(QDir(m_server->DiskPath("gone")).removeRecursively());
    // The listing fails, and the folder counts as listed all the same.
    ASSERT_TRUE(Expand(Child(ConnectionRoot(), L"gone")));

    ASSERT_TRUE(m_server->Write("gone/back.txt", "back"));
    // This file was written after the failed listing, so it can only appear in the tree through a
    // new one.
    ASSERT_TRUE(WaitForChild(Child(ConnectionRoot(), L"gone"), L"back.txt", true));
}
