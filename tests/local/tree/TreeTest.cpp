/*
 * Checks how the local tree mirrors the disk: what it lists, how names and loaded paths change on
 * a rename, how reports of a watcher are taken in, and which values come back for entries that are
 * missing. The tests change the disk either through the tree or behind its back. In the second
 * case the tree learns of it only by a refresh or by one of the OnPath calls, and node pointers
 * taken earlier are used to see what was kept.
 */
#include "tests/local/common/DialogScript.h"
#include "tests/local/tree/TreeFixture.h"

#include "Explorer/Common/Exceptions.h"
#include "LocalFS/Disk/LocalFSFactory.h"
#include "LocalFS/LocalFSData.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIcon>

#include <limits>

namespace {

using LocalTree = CTreeFixture;

const QString kOk = "OK";

TEST_F(LocalTree, TheRootShowsDocumentsFirstAndTheDrive)
{
    CFSTreeItem* root = m_manager->GetRoot();
    EXPECT_EQ(root->GetName(), L"Local");
    EXPECT_EQ(root->GetFullPath(), L"") << "the pseudo root has no folder on the disk";
    // The pseudo root and the drive refuse changes, unlike an ordinary file, for which CanModify
    // gives 1.
    EXPECT_EQ(root->CanModify(), 0);
    CFSTreeItem* documents = Documents();
    EXPECT_EQ(documents->GetFullPath(), m_documents.toStdWString());
    EXPECT_EQ(documents->GetItemType(), -1);
    CFSTreeItem* drive = Drive();
    EXPECT_TRUE(LocalDisk().IsDriveRoot(drive->GetFullPath()));
    EXPECT_EQ(drive->CanModify(), 0) << "a drive is never renamed or deleted";
    QIcon icon;
    drive->GetIcon(icon, 0);
    EXPECT_FALSE(icon.isNull());
}

TEST_F(LocalTree, AFolderListsItsEntriesWithLinksAndDotFiles)
{
    Write("site/index.html", "x");
    Write("site/.htaccess", "x");
    Write("site/css/a.css", "x");
    // A link to a folder is listed under its own name, next to the folder that it points to.
    QFile::link(QPath("site/css"), QPath("site/styles"));
    CFSTreeItem* site = Node("site");
    ASSERT_TRUE(site);
    EXPECT_TRUE(site->CanExpand());
    site->Expand();
    EXPECT_EQ(ChildNames(site), (QStringList{".htaccess", "css", "index.html", "styles"}));
    CFSTreeItem* page = FindChild(site, L"index.html");
    EXPECT_EQ(page->GetFullPath(), Path("site/index.html"));
    EXPECT_EQ(page->CanModify(), 1);
    EXPECT_EQ(m_fs->GetSize(page->GetData()), 1);
    QIcon icon;
    page->GetIcon(icon, 0);
    EXPECT_FALSE(icon.isNull());

    // A file made outside the explorer shows after the folder is listed again.
    Write("site/new.txt", "x");
    // Looking up the child expands the folder, but as it is already listed, the disk is not read
    // again.
    EXPECT_FALSE(FindChild(site, L"new.txt"));
    site->RefreshItem();
    EXPECT_TRUE(FindChild(site, L"new.txt"));
}

TEST_F(LocalTree, TheExclusionFilterLeavesOutSuffixesAndFolders)
{
    Write("f/keep.txt", "x");
    Write("f/drop.tmp", "x");
    Write("f/node_modules/x.js", "x");
    Write("f/tmp/x", "x");
    // The filter is given when the file system is built, so this test needs a file system and a
    // manager of its own. The entry "tmp" leaves out both the file drop.tmp, by its suffix, and
    // the folder named tmp.
    CLocalFS* filtered = new CLocalFS(std::wstring(L"|tmp|node_modules|"));
    CRecordingHub hub;
    auto* manager = new CFSManager(&hub, filtered, L"");
    CFSTreeItem* root = manager->GetRoot();
    root->Expand();
    CFSTreeItem* folder = FindChild(dynamic_cast<CFSTreeItem*>(root->GetChildren().at(0)), L"f");
    ASSERT_TRUE(folder);
    folder->Expand();
    EXPECT_EQ(ChildNames(folder), QStringList{"keep.txt"});
    // Root before manager, in the same order as in the fixture's TearDown.
    root->Release();
    manager->Release();
}

TEST_F(LocalTree, NewEntriesTakeTheFirstFreeName)
{
    Write("w/NewFolder/x", "x");
    Write("w/NewFolder1/x", "x");
    Write("w/NewFile", "x");
    CFSTreeItem* folder = Node("w");
    // 1 asks for a folder and 0 for a file. NewFolder and NewFolder1 are taken, so the folder
    // becomes NewFolder2; NewFile is taken, so the file becomes NewFile1.
    m_manager->CreateNew(folder, 1);
    m_manager->CreateNew(folder, 0);
    EXPECT_TRUE(QFileInfo(QPath("w/NewFolder2")).isDir());
    EXPECT_TRUE(QFileInfo(QPath("w/NewFile1")).isFile());
    EXPECT_EQ(m_hub.editorsOpened, (std::vector<std::wstring>{L"NewFolder2", L"NewFile1"}));
    EXPECT_TRUE(FindChild(folder, L"NewFolder2"));

    // A new entry asked for on a file is made beside it.
    m_manager->CreateNew(FindChild(folder, L"NewFile"), 1);
    // NewFolder2 was made above, so the next free number is 3.
    EXPECT_TRUE(QFileInfo(QPath("w/NewFolder3")).isDir());
}

TEST_F(LocalTree, RenamingAFileReplacesItsNode)
{
    Write("r/old.txt", "content");
    CFSTreeItem* folder = Node("r");
    FindChild(folder, L"old.txt")->Rename(L"new.txt");
    EXPECT_EQ(Read("r/new.txt"), "content");
    // The folder is not refreshed here, so the rename itself must have put the new name in place
    // of the old one.
    EXPECT_EQ(ChildNames(folder), QStringList{"new.txt"});
}

TEST_F(LocalTree, RenamingAFolderMovesEveryLoadedPathBelowIt)
{
    Write("a/b/c/d/e.txt", "x");
    // Loads every folder on the way down, so that there are paths at each depth which the rename
    // has to change.
    CFSTreeItem* deepest = Node("a/b/c/d/e.txt");
    ASSERT_TRUE(deepest);
    Node("a")->Rename(L"z");
    EXPECT_TRUE(QFileInfo::exists(QPath("z/b/c/d/e.txt")));
    CFSTreeItem* renamed = FindChild(Documents(), L"z");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->GetFullPath(), Path("z"));
    std::vector<CFSTreeItem*> nodes{renamed};
    int count = 0;
    // Walks the loaded nodes with a stack and does not expand any, so that a path left unchanged
    // cannot be hidden by a new listing.
    while (!nodes.empty()) {
        CFSTreeItem* node = nodes.back();
        nodes.pop_back();
        ++count;
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdWString(node->GetFullPath())))
            << QString::fromStdWString(node->GetFullPath()).toStdString();
        // rfind with position 0 matches only at the start, so this checks that the path begins
        // with the new folder.
        EXPECT_EQ(node->GetFullPath().rfind(Path("z"), 0), 0u);
        for (QB::Explorer::ITreeItem* child : node->GetChildren())
            nodes.push_back(dynamic_cast<CFSTreeItem*>(child));
    }
    // The folders z, b, c and d, and the file e.txt.
    EXPECT_EQ(count, 5);
    // The same pointer as before the rename: the nodes get new paths and are not built again.
    EXPECT_EQ(Node("z/b/c/d/e.txt"), deepest) << "the loaded nodes stay";
}

TEST_F(LocalTree, ARenameThatFailsKeepsTheEntries)
{
    Write("r/a.txt", "a");
    Write("r/b.txt", "b");
    {
        // A name already taken, a name that leads out of the folder, and an empty name. Each must
        // give one warning and change nothing.
        const std::pair<std::wstring, QString> cases[] = {
            {L"b.txt", "Cannot rename " + QPath("r/a.txt") + " to " + QPath("r/b.txt")},
            {L"../escaped.txt", "Cannot rename " + QPath("r/a.txt") + " to " + QPath("r/../escaped.txt")},
            {L"", "Cannot rename " + QPath("r/a.txt") + " to " + QPath("r/")},
        };
        for (const auto& [name, warning] : cases) {
            CDialogScript script({kOk});
            Node("r/a.txt")->Rename(name);
            ASSERT_EQ(script.Shown().size(), 1u);
            EXPECT_EQ(script.Shown()[0].text, warning);
            EXPECT_EQ(Read("r/a.txt"), "a");
            EXPECT_EQ(Read("r/b.txt"), "b");
            // From inside r, "../escaped.txt" would land directly in Documents, so this listing
            // would show it.
            EXPECT_EQ(Names(""), QStringList{"r"});
        }
    }
}

TEST_F(LocalTree, WatcherEventsRelistTheFoldersOfThePath)
{
    Write("w/a.txt", "x");
    CFSTreeItem* viaDocuments = Node("w");
    // The same folder as a second node. One report has to update both, since either may be open in
    // the tree.
    CFSTreeItem* viaDrive = NodeFromDrive("w");
    viaDocuments->Expand();
    viaDrive->Expand();
    Write("w/new.txt", "x");
    m_fs->OnPathAdded(Path("w/new.txt"));
    EXPECT_TRUE(FindChild(viaDocuments, L"new.txt"));
    EXPECT_TRUE(FindChild(viaDrive, L"new.txt"));
    QFile::remove(QPath("w/new.txt"));
    m_fs->OnPathRemoved(Path("w/new.txt"));
    EXPECT_FALSE(FindChild(viaDocuments, L"new.txt"));
    // The folder to list is found from the part before the last slash, so a path without one is
    // refused.
    EXPECT_THROW(m_fs->OnPathAdded(L"no-separator"), CNotFoundSlashInStringException);

    // Nothing was renamed on the disk: a.txt is still there and gone.txt is not. The tree follows
    // the disk and not the report.
    m_fs->OnPathRenamed(Path("w/a.txt"), Path("w/gone.txt"));
    EXPECT_EQ(ChildNames(viaDocuments), QStringList{"a.txt"});
}

TEST_F(LocalTree, OpeningAFileHandsItToTheEditor)
{
    Write("o/page.html", "x");
    Node("o/page.html")->Open();
    EXPECT_EQ(m_hub.openedFiles, std::vector<std::wstring>{Path("o/page.html")});
}

TEST_F(LocalTree, DataObjectsCheckTheirItems)
{
    // An item without a name is refused on construction, while one with a name but no path is
    // accepted and only fails in Validate.
    EXPECT_THROW(CLocalFSData{CLocalFileItem()}, CEmptyStringException);
    CLocalFileItem pathless;
    pathless.SetName(L"x");
    CLocalFSData data(pathless);
    EXPECT_THROW(data.Validate(), CNullException);
    EXPECT_EQ(data.HasChildren(), 0);
    EXPECT_THROW(m_fs->CreateData(Path("missing")), CNotFolderException);
    Write("found.txt", "x");
    QB::Explorer::CAbstractData* found = m_fs->CreateData(Path("found.txt"));
    EXPECT_EQ(found->GetName(), L"found.txt");
    // The object from CreateData belongs to the caller, who has to release it.
    found->Release();
}

} // namespace

namespace {

TEST_F(LocalTree, ARenameReportedByAWatcherMovesTheLoadedPaths)
{
    Write("w/old/sub/a.txt", "x");
    ASSERT_TRUE(Node("w/old/sub/a.txt"));
    // Here the disk is changed first and reported second, the order in which a watcher works. The
    // loaded nodes below the folder must then carry the new path.
    ASSERT_TRUE(QDir().rename(QPath("w/old"), QPath("w/new")));
    m_fs->OnPathRenamed(Path("w/old"), Path("w/new"));
    CFSTreeItem* renamed = Node("w/new");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(Node("w/new/sub/a.txt")->GetFullPath(), Path("w/new/sub/a.txt"));
    EXPECT_EQ(ChildNames(Node("w")), QStringList{"new"});
}

TEST_F(LocalTree, PastedFilePathsAreCopiedIntoTheFolder)
{
    Write("src/a.txt", "a");
    Write("src/f/b.txt", "b");
    QDir().mkpath(QPath("dst"));
    CFSTreeItem* target = Node("dst");
    // Takes plain paths and not nodes; a folder is copied with what is in it.
    m_fs->PasteFiles(target->GetData(), {Path("src/a.txt"), Path("src/f")});
    EXPECT_EQ(Read("dst/a.txt"), "a");
    EXPECT_EQ(Read("dst/f/b.txt"), "b");
    EXPECT_EQ(ChildNames(target), (QStringList{"a.txt", "f"}));

    CDialogScript script({"OK"});
    // src/f lies inside src, so the copy would have no end. It is refused with a warning and does
    // not throw.
    m_fs->PasteFiles(Node("src/f")->GetData(), {Path("src")});
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "Cannot copy directory 'src' into child directory");
}

TEST_F(LocalTree, TimesAndSizesOfEntries)
{
    Write("t/a.txt", "12345");
    CFSTreeItem* file = Node("t/a.txt");
    QDateTime created, modified;
    m_fs->GetCreated(created, file->GetData());
    m_fs->GetModified(modified, file->GetData());
    EXPECT_TRUE(created.isValid());
    EXPECT_EQ(modified, QFileInfo(QPath("t/a.txt")).lastModified());
    EXPECT_EQ(m_fs->GetSize(file->GetData()), 5);
    // Sorting by date reads the time past Qt's local date-time, and must still come to Qt's instant to the millisecond.
    for (const QDateTime& time : {QDateTime::fromMSecsSinceEpoch(1577934245999, Qt::UTC),
                                  QDateTime::fromMSecsSinceEpoch(-152391232000, Qt::UTC)}) {
        // The first time ends in 999 milliseconds, so rounding or cutting to seconds would show.
        // The second lies before 1970 and is therefore negative.
        SCOPED_TRACE(time.toString(Qt::ISODateWithMs).toStdString());
        QFile stamped(QPath("t/a.txt"));
        // Opened for reading and writing because setFileTime needs an open file and write-only
        // mode would cut the content.
        ASSERT_TRUE(stamped.open(QIODevice::ReadWrite));
        ASSERT_TRUE(stamped.setFileTime(time, QFileDevice::FileModificationTime));
        stamped.close();
        EXPECT_EQ(QFileInfo(QPath("t/a.txt")).lastModified(), time);
        EXPECT_EQ(m_fs->GetModifiedMSecs(file->GetData()), time.toMSecsSinceEpoch());
    }
    // The node's data is still there after the file is gone, so each query has to report the
    // missing file by its own value.
    QFile::remove(QPath("t/a.txt"));
    m_fs->GetModified(modified, file->GetData());
    EXPECT_FALSE(modified.isValid());
    EXPECT_EQ(m_fs->GetSize(file->GetData()), -1);
    EXPECT_EQ(m_fs->GetSize(m_manager->GetRoot()->GetData()), -1);
    // The smallest possible number and not -1, because negative values are real times before 1970,
    // as used above.
    EXPECT_EQ(m_fs->GetModifiedMSecs(file->GetData()), std::numeric_limits<qint64>::min());
    EXPECT_EQ(m_fs->GetModifiedMSecs(m_manager->GetRoot()->GetData()), std::numeric_limits<qint64>::min());
    // Comes from the stored path alone, so it still works without the file.
    EXPECT_EQ(m_fs->GetDocumentURL(file->GetData()), Path("t/a.txt"));
}

} // namespace
