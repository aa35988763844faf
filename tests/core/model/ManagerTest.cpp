/*
 * Checks how the manager turns operations on tree nodes into file system calls, and file system
 * reports into changes of the tree and the views. The calls, the view events and the hub each
 * leave text lines or objects that the tests compare, so records of the setup are cleared before
 * the step under test. One fixture has a single tree that answers at once. The other has a servers
 * root whose connections bring their own manager and file system, and their listings wait until
 * the test delivers them.
 */
#include "ModelFixture.h"

#include "Explorer/Common/Exceptions.h"
#include "Explorer/Model/ItemGuard.h"

#include <QCursor>
#include <QGuiApplication>

using QB::Explorer::CAbstractData;
using QB::Explorer::ITreeItem;
using Lines = std::vector<std::wstring>;

namespace {

// Compares whole lines. It suits tests where other events may stand around the expected one.
bool Has(const Lines& lines, const std::wstring& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// root / dir / inner, root / other (never listed), root / file.
class ModelManager : public ModelTest {
protected:
    // The folder "other" stays unlisted on purpose: the first operation that needs its content
    // shows up as an additional "list root/other 0" call.
    ModelManager()
    {
        fs->disk[L"root"] = {{L"dir", 1}, {L"other", 1}, {L"file", 0}};
        fs->disk[L"root/dir"] = {{L"inner", 0}};
        ListRoot();
        Dir()->Expand();
        ClearRecords();
    }

    // These helpers search by name on each call, so after a rename the old name fails the test and
    // gives null. Keep the pointer or a handle to follow a renamed node.
    CFSTreeItem* Dir() { return Child(Root(), L"dir"); }
    CFSTreeItem* Inner() { return Child(Dir(), L"inner"); }
    CFSTreeItem* Other() { return Child(Root(), L"other"); }
    CFSTreeItem* File() { return Child(Root(), L"file"); }
};

// The servers root with connections below it, each with a file system of its own.
class ModelServers : public ModelTest {
protected:
    // Replaces the plain tree of the base fixture. The records get their names here because the
    // hub reads the name when it creates the file system of a connection.
    ModelServers()
    {
        Rebuild(new CTestFS(QB::Explorer::kServersFS, L"FTP/SFTP Servers"));
        for (const wchar_t* name : {L"site", L"mirror"})
            records[name].SetProperty(Key::kConnectionName, name);
    }

    /// Has the servers root report the connection, lists its root with the entries and returns it.
    CFSTreeItem* AddConnection(const std::wstring& name, std::vector<SEntry> entries)
    {
        // The report makes the hub create a file system, which it appends to its list; that is why
        // back() is the new one.
        fs->OnAddConnection(Root()->GetData(), &records[name]);
        CTestFS* connection = hub.connections.back();
        // The key is the full path of the node including the servers root, as GetFullPath builds
        // it.
        connection->disk[L"FTP/SFTP Servers/" + name] = std::move(entries);
        CFSTreeItem* root = Child(Root(), name);
        root->Expand();
        // Expand has only queued the listing; the children exist after this call.
        connection->Deliver();
        return root;
    }

    // A map keeps its elements in place when others are added, so the record addresses handed to
    // the file systems stay valid.
    std::map<std::wstring, CConnectionRecord> records;
};

} // namespace

TEST_F(ModelManager, DeleteSkipsRootsAndEntriesInsideOthers)
{
    Dir()->Delete({Root()});
    EXPECT_TRUE(fs->calls.empty());

    // Root is dropped as a root and Inner because Dir, which contains it, is in the list too, even
    // though it comes later. File and Dir remain in the given order.
    Dir()->Delete({Inner(), Root(), File(), Dir()});
    EXPECT_EQ(fs->calls.front(), L"delete file,dir");
    EXPECT_EQ(ChildNames(Root()), Lines{L"other"});
}

// The null is found before anything is passed on, so the valid file in front of it survives as
// well.
TEST_F(ModelManager, DeleteWithANullEntryDeletesNothing)
{
    Dir()->Delete({File(), nullptr});
    EXPECT_TRUE(fs->calls.empty());
    EXPECT_EQ(ChildNames(Root()).size(), 3u);
}

// The nodes are not removed by the delete itself. The parent of each entry is listed again, first
// root/dir for inner and then root for file, and the merge drops what the disk no longer has.
TEST_F(ModelManager, DeletedEntriesLeaveThroughTheListingOfTheirFolders)
{
    Dir()->Delete({Inner(), File()});
    EXPECT_EQ(fs->calls, (Lines{L"delete inner,file", L"list root/dir 0", L"list root 0"}));
    EXPECT_TRUE(Dir()->GetChildren().empty());
    EXPECT_TRUE(Has(Events(), L"remove inner"));
    EXPECT_TRUE(Has(Events(), L"remove file"));
}

// Only a source that follows its own folder is dropped. With Inner first both are passed on. The
// target is listed once, before the first paste, because it had not been listed yet.
TEST_F(ModelManager, PasteCopiesASourceInsideAnEarlierOneWithIt)
{
    Other()->Paste({Dir(), Inner()});
    Other()->Paste({Inner(), Dir()});
    EXPECT_EQ(fs->calls, (Lines{L"list root/other 0", L"paste dir > root/other", L"paste inner,dir > root/other"}));
}

TEST_F(ModelManager, PasteOntoAFileGoesIntoItsFolder)
{
    File()->Paste({Inner()});
    EXPECT_EQ(fs->calls, Lines{L"paste inner > root"});
}

// A renamed folder keeps its node and with it the loaded children. A renamed file is removed and
// added as a new node at the end, so its old pointer must not be used afterwards.
TEST_F(ModelManager, RenamingAFolderKeepsItsNodeAndAFileGetsANewOne)
{
    CFSTreeItem* dir = Dir();
    dir->Rename(L"moved");
    EXPECT_EQ(Child(Root(), L"moved"), dir);
    EXPECT_EQ(ChildNames(dir), Lines{L"inner"});
    EXPECT_TRUE(Has(Events(), L"rename moved"));
    EXPECT_TRUE(Has(Events(), L"image moved"));

    ClearRecords();
    // The handle is taken before the rename, since it turns null when the node goes, where a plain
    // pointer would dangle.
    const CItemHandle file = File()->GetHandle();
    File()->Rename(L"renamed");
    EXPECT_EQ(file.Get(), nullptr);
    EXPECT_EQ(ChildNames(Root()), (Lines{L"moved", L"other", L"renamed"}));
    EXPECT_TRUE(Has(Events(), L"remove file"));
    EXPECT_TRUE(Has(Events(), L"add renamed"));
    EXPECT_FALSE(Has(Events(), L"image renamed"));
}

// The last argument asks for a new listing: the parent is listed plainly, then the folder itself
// with the recursive flag.
TEST_F(ModelManager, RenameWithRelistListsTheFolderRecursively)
{
    fs->OnItemRenamed(Dir()->GetData(), L"dir", 1);
    EXPECT_EQ(fs->calls, (Lines{L"list root 0", L"list root/dir 1"}));
}

// The first listing loads the target, the second comes from the creation, and only then can the
// new node be found and shown. The new folder counts as listed although no call lists it.
TEST_F(ModelManager, ANewEntryIsMarkedListedAndEdited)
{
    manager->CreateNew(Other(), 1);
    EXPECT_EQ(fs->calls, (Lines{L"list root/other 0", L"create root/other 1", L"list root/other 0"}));
    CFSTreeItem* created = Child(Other(), L"New");
    EXPECT_EQ(created->IsListed(), 1);
    EXPECT_EQ(Events().back(), L"show New 1 1");

    ClearRecords();
    // On a file the new entry goes into the folder that holds it, here root/dir.
    manager->CreateNew(Inner(), 0);
    EXPECT_EQ(fs->calls.front(), L"create root/dir 0");

    ClearRecords();
    // No child has this name, so the report is dropped without any view event.
    fs->OnItemCreateNew(Dir()->GetData(), L"missing", 0);
    EXPECT_TRUE(Events().empty());
}

// Matches are appended to the vector, which is why it is cleared in between. A path without a
// loaded node adds nothing, and a trailing slash keeps root/dir from matching.
TEST_F(ModelManager, FindsLoadedNodesByPathInAnyCase)
{
    std::vector<CAbstractData*> found;
    manager->FindItemsByPath(L"ROOT/Dir/INNER", found);
    manager->FindItemsByPath(L"root/never", found);
    EXPECT_EQ(found, std::vector<CAbstractData*>{Inner()->GetData()});
    found.clear();
    manager->FindItemsByPath(L"root/dir/", found);
    EXPECT_TRUE(found.empty());
}

TEST_F(ModelManager, SizesAndExtensionsOfFilesOnly)
{
    EXPECT_EQ(manager->GetSize(Dir()), -1);
    EXPECT_EQ(manager->GetSize(File()), -1);
    EXPECT_EQ(manager->GetExtension(Dir()), L"");
    // The entry is only on the disk until the refresh brings it into the tree. Its extension comes
    // back in the case it was written in, without the dot.
    fs->disk[L"root"].push_back({L"page.HTML", 0});
    Root()->RefreshItem();
    EXPECT_EQ(manager->GetExtension(Child(Root(), L"page.HTML")), L"HTML");
    EXPECT_EQ(manager->GetExtension(File()), L"");
}

TEST_F(ModelManager, ForeignEntriesGetNoMenuAndOpenNothing)
{
    EXPECT_THROW(manager->GetNoItemContextMenu(nullptr, nullptr, {}), CMenuCannotBeShown);
    EXPECT_THROW(manager->GetContextMenu({File(), nullptr}, nullptr, {}), CMenuCannotBeShown);
    // One null stops the whole request, so the valid file is not opened either.
    manager->Open({File(), nullptr});
    EXPECT_TRUE(fs->calls.empty());
    EXPECT_FALSE(ContainsItem(File(), {Dir(), Other()}));
    // The list is searched from the front: here the hit comes before the null, in the next case
    // the null comes first and throws.
    EXPECT_TRUE(ContainsItem(File(), {Dir(), File(), nullptr}));
    EXPECT_THROW(ContainsItem(File(), {Dir(), nullptr, File()}), CNullException);
    EXPECT_THROW(ContainsItem(nullptr, {}), CNullException);
}

// For a file the target is its parent folder, for a folder the folder itself. The empty path
// throws before the file system is called, so only two uploads are recorded.
TEST_F(ModelManager, TheHostsDocumentUploadGoesIntoTheFolderOfAFile)
{
    manager->UploadToItem(Inner(), L"saved/inner");
    manager->UploadToItem(Dir(), L"saved/other");
    EXPECT_THROW(manager->UploadToItem(Dir(), L""), CEmptyStringException);
    EXPECT_EQ(fs->calls, (Lines{L"upload saved/inner > root/dir", L"upload saved/other > root/dir"}));
}

TEST_F(ModelManager, BusyFlag)
{
    EXPECT_EQ(manager->IsBusy(), 0);
    manager->SetBusy();
    EXPECT_EQ(manager->IsBusy(), 1);
    manager->ClearBusy();
    EXPECT_EQ(manager->IsBusy(), 0);
    EXPECT_EQ(manager->IsValid(), 1);
    EXPECT_THROW(manager->GetExplorer(), CNullException);
}

// The root of a connection is a root and still has the servers root as its parent. Full paths
// therefore run through both, while the connection name and root name stop at "site".
TEST_F(ModelServers, AConnectionGetsItsOwnManagerBelowTheServersRoot)
{
    CFSTreeItem* site = AddConnection(L"site", {{L"index.html", 0}});
    EXPECT_TRUE(Has(Events(), L"add item site"));
    EXPECT_NE(site->GetFSManager(), manager);
    EXPECT_EQ(manager->GetConnectionManagers(), std::vector<CFSManager*>{site->GetFSManager()});
    EXPECT_EQ(site->IsRoot(), 1);
    EXPECT_EQ(site->GetParent(), Root());

    CFSTreeItem* page = Child(site, L"index.html");
    EXPECT_EQ(page->GetConnectionName(), L"site");
    EXPECT_EQ(page->GetRootName(), L"site");
    EXPECT_EQ(page->GetFullPath(), L"FTP/SFTP Servers/site/index.html");
    EXPECT_EQ(Root()->GetConnectionName(), L"");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ModelServers, ListingAConnectionShowsTheBusyCursorUntilItArrives)
{
    fs->OnAddConnection(Root()->GetData(), &records[L"site"]);
    Child(Root(), L"site")->Expand();
    // An assertion that ends the test, because the next line reads through the pointer.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    hub.connections[0]->Deliver();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The file system reports its local copy, the hub opens it as a document and then links that
// document to the node, so the line holds the remote path and the local one.
TEST_F(ModelServers, AnOpenedRemoteFileIsLinkedToItsConnection)
{
    CFSTreeItem* site = AddConnection(L"site", {{L"index.html", 0}});
    Child(site, L"index.html")->Open();
    EXPECT_EQ(hub.links, Lines{L"FTP/SFTP Servers/site/index.html @ copies/index.html"});
}

TEST_F(ModelServers, UploadsAndDownloadsBeginNewBatches)
{
    CFSTreeItem* site = AddConnection(L"site", {{L"index.html", 0}});
    CFSManager* connection = site->GetFSManager();
    CTestFS* siteFS = hub.connections[0];
    siteFS->calls.clear();
    // Without paths nothing is recorded, neither an upload nor a new batch.
    connection->UploadFiles(site, {});
    connection->SetBatchStart();
    connection->UploadFiles(Child(site, L"index.html"), {L"a", L"b"});
    connection->UploadFiles(site, {L"c"});
    EXPECT_THROW(connection->DownloadTo(site, L"", 0), CEmptyStringException);
    connection->DownloadTo(site, L"here", 0);
    // One reset covers both uploads that follow SetBatchStart. The download brings a reset of its
    // own, and the refused one with an empty folder brings none.
    EXPECT_EQ(siteFS->calls, (Lines{L"reset batch", L"upload 2 > FTP/SFTP Servers/site",
                                    L"upload 1 > FTP/SFTP Servers/site", L"reset batch", L"download site > here"}));

    // The local tree begins no batch.
    manager->SetBatchStart();
    manager->UploadFiles(Root(), {L"a"});
    EXPECT_FALSE(Has(fs->calls, L"reset batch"));
}

TEST_F(ModelServers, ConnectionStateAndPropertiesReachTheViews)
{
    CFSTreeItem* site = AddConnection(L"site", {{L"index.html", 0}});
    ClearRecords();
    hub.connections[0]->OnConnectionStateChanged(1);
    hub.connections[0]->OnItemPropertyChanged(Child(site, L"index.html")->GetData());
    EXPECT_EQ(Events(), (Lines{L"image site", L"property index.html"}));
}

// The node already has the new name when the file system of the servers root is told, and the
// connection itself is not asked for another listing.
TEST_F(ModelServers, RenamingAConnectionRootTellsTheServersRoot)
{
    CFSTreeItem* site = AddConnection(L"site", {});
    ClearRecords();
    hub.connections[0]->OnItemRenamed(site->GetData(), L"renamed", 0);
    EXPECT_EQ(fs->calls, Lines{L"rename connection renamed"});
    EXPECT_EQ(Events(), Lines{L"rename renamed"});
    EXPECT_TRUE(hub.connections[0]->queued.empty());
}

TEST_F(ModelServers, ADeletedConnectionGoesAtOnceAndItsLaterReportsReachNoNode)
{
    CFSTreeItem* site = AddConnection(L"site", {{L"index.html", 0}});
    CTestFS* siteFS = hub.connections[0];
    // A listing still queued on the worker when the connection goes, with the guard that its command holds.
    CItemGuard queued(site);
    site->RefreshItem();
    ClearRecords();
    // Three objects are alive: the servers root, the site and index.html. After the deletion two
    // are left, because the data of the site must outlast its node for the queued listing, which
    // still reads the folder.
    const int before = CTestData::live;

    site->Delete({site});
    EXPECT_EQ(Events(), Lines{L"remove site"});
    EXPECT_EQ(fs->calls, Lines{L"remove connection site"});
    EXPECT_TRUE(Root()->GetChildren().empty());
    EXPECT_EQ(CTestData::live, before - 1);

    ClearRecords();
    siteFS->disk[L"FTP/SFTP Servers/site"] = {{L"late", 0}};
    // Whatever this late listing creates has to be released again, since no node takes it; the
    // live count stays the same.
    siteFS->Deliver();
    siteFS->OnConnectionStateChanged(0);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(CTestData::live, before - 1);
}

TEST_F(ModelServers, StopThreadsStopsEveryConnectionBeforeTheServersRoot)
{
    AddConnection(L"site", {});
    AddConnection(L"mirror", {});
    Lines order;
    // Stop records its line before it calls onStop, so back() is the stop line of that file
    // system. The shared vector gives the order across all three.
    for (CTestFS* each : {hub.connections[0], hub.connections[1], fs})
        each->onStop = [&order, each] { order.push_back(each->calls.back()); };
    manager->StopThreads();
    EXPECT_EQ(order, (Lines{L"stop site", L"stop mirror", L"stop FTP/SFTP Servers"}));
}

// The requests are recorded when they are made, so the folder below the site shows up although
// neither listing is delivered.
TEST_F(ModelServers, RefreshTreeListsEachNodeByItsOwnFileSystem)
{
    CFSTreeItem* site = AddConnection(L"site", {{L"htdocs", 1}});
    CTestFS* siteFS = hub.connections[0];
    // The servers root lists its connections, so its merge keeps their roots.
    fs->disk[L"FTP/SFTP Servers"] = {{L"site", 1}};
    Root()->Expand();
    ASSERT_EQ(Child(Root(), L"site"), site);
    Child(site, L"htdocs")->Expand();
    siteFS->Deliver();
    ClearRecords();
    siteFS->calls.clear();

    Root()->RefreshTree();
    EXPECT_EQ(fs->calls, Lines{L"list FTP/SFTP Servers 0"});
    EXPECT_EQ(siteFS->calls, (Lines{L"list FTP/SFTP Servers/site 0", L"list FTP/SFTP Servers/site/htdocs 0"}));
}
