/*
 * Stands in for the disk, the views and the host, so that the model can be tested without any of
 * them. The file system keeps entries in a map from path to list, writes down each request as a
 * text line and reports back to the manager, at once or, when deferred, on Deliver. The event
 * recorder and the hub likewise keep what reaches them. The base fixture ties these to a manager,
 * and when a test ends it takes the tree down and checks that no data object is left.
 */
#include "ModelFixture.h"

#include "Explorer/Common/Exceptions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>

using QB::Explorer::CAbstractData;
using QB::Explorer::ITreeItem;

// Raised by the constructor and lowered by the destructor, so objects on the stack of a test count
// as well.
int CTestData::live = 0;
// Overwritten by each destruction, so it holds the thread of the latest one only.
std::thread::id CTestData::lastDestroyedIn;

namespace {

std::wstring Join(const CAbstractItems& items)
{
    std::wstring text;
    for (CAbstractData* item : items)
        text += (text.empty() ? L"" : L",") + item->GetName();
    return text;
}

// Gives the first entry with the same name and kind, or end() if there is none, so a file and a
// folder of one name are kept apart.
std::vector<SEntry>::iterator FindEntry(std::vector<SEntry>& entries, const CAbstractData& data)
{
    return std::find_if(entries.begin(), entries.end(), [&](const SEntry& entry) {
        return entry.name == data.GetName() && entry.isFolder == data.IsFolder();
    });
}

} // namespace

CTestData::CTestData(std::wstring name, int isFolder, int version)
    : CAbstractData(std::move(name), isFolder), version(version)
{
    ++live;
}

CTestData::~CTestData()
{
    --live;
    lastDestroyedIn = std::this_thread::get_id();
}

void CTestData::UpdateFrom(CAbstractData* fresh)
{
    auto* other = static_cast<CTestData*>(fresh);
    // Checked before the assignment, so a failing update leaves the old version in place.
    if (other->failUpdate)
        throw CNullException();
    version = other->version;
}

CTestFS::CTestFS(int type, std::wstring rootName) : CAbstractFS(nullptr), m_type(type), m_rootName(std::move(rootName))
{
}

CTestFS::~CTestFS() = default;

// The flag is set while the member can still be read. The object must come from new, and nothing
// may touch it after this call.
void CTestFS::Release()
{
    if (released)
        *released = true;
    delete this;
}

void CTestFS::Stop()
{
    // Recorded before the callback runs, so that the callback can read its own stop line from
    // calls.
    calls.push_back(L"stop " + m_rootName);
    if (onStop)
        onStop();
}

CAbstractData* CTestFS::CreateData(const std::wstring& path)
{
    if (path.empty())
        return new CTestData(m_rootName, 1);
    // "root/dir" gives "dir". Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    return new CTestData(path.substr(path.find_last_of(L'/') + 1), 1);
}

// Puts the names of the parents in front, one by one: "inner", then "dir/inner", then
// "root/dir/inner". Data without a node has no parents to follow and gives its bare name.
std::wstring CTestFS::GetFullPath(CAbstractData* item)
{
    ValidateItem(item);
    std::wstring path = item->GetName();
    if (CFSTreeItem* node = item->GetTreeItem()) {
        for (CFSTreeItem* parent = node->GetParentNode(); parent; parent = parent->GetParentNode())
            path.insert(0, L"/").insert(0, parent->GetName());
    }
    return path;
}

// The caller owns the new objects. A path that the disk does not know gets an empty list and so
// gives an empty listing.
CAbstractItems CTestFS::Listing(const std::wstring& path)
{
    CAbstractItems fresh;
    for (const SEntry& entry : disk[path])
        fresh.push_back(new CTestData(entry.name, entry.isFolder, entry.version));
    return fresh;
}

void CTestFS::RefreshItems(CAbstractData* folder, int recursive)
{
    const std::wstring path = GetFullPath(folder);
    // Recorded before the check for deferral, so a test sees the request even if the answer is
    // still waiting.
    calls.push_back(L"list " + path + L" " + std::to_wstring(recursive));
    if (deferred) {
        // Keeps the plain pointer, so the folder's data must stay alive until Deliver.
        queued.emplace_back(folder, recursive);
        return;
    }
    CAbstractItems fresh = Listing(path);
    OnItemsRefresh(folder, fresh, recursive);
}

void CTestFS::Deliver()
{
    // The queue is emptied first: a listing requested while these are reported waits for the next
    // Deliver and does not disturb the loop.
    for (const auto& [folder, recursive] : std::exchange(queued, {})) {
        // The disk is read now and not at the time of the request, so changes made in between are
        // delivered.
        CAbstractItems fresh = Listing(GetFullPath(folder));
        if (m_type == QB::Explorer::kConnectionFS)
            QGuiApplication::restoreOverrideCursor();
        // The busy cursor of a connection is undone one step per listing before the report, so a
        // handler that throws does not leave it behind.
        OnItemsRefresh(folder, fresh, recursive);
    }
}

// The item needs a parent node and an entry on the disk, as neither is checked here.
void CTestFS::RenameItem(CAbstractData* item, const std::wstring& newName)
{
    calls.push_back(L"rename " + item->GetName() + L" " + newName);
    CFSTreeItem* parent = item->GetTreeItem()->GetParentNode();
    auto& entries = disk[GetFullPath(parent->GetData())];
    FindEntry(entries, *item)->name = newName;
    if (item->IsFolder()) {
        // The item still has its old name at this point, so this finds the old key. The entries
        // are moved out before the erase, which would otherwise destroy them.
        const auto old = disk.find(GetFullPath(item));
        if (old != disk.end()) {
            auto children = std::move(old->second);
            disk.erase(old);
            disk[GetFullPath(parent->GetData()) + L"/" + newName] = std::move(children);
        }
    }
    OnItemRenamed(item, newName, 0);
}

// The disk changes before the report, because the report makes the manager list the folders again.
// Items without a parent, or missing on the disk, are passed over.
void CTestFS::DeleteItems(CAbstractItems& items)
{
    calls.push_back(L"delete " + Join(items));
    for (CAbstractData* item : items) {
        if (CFSTreeItem* parent = item->GetTreeItem()->GetParentNode()) {
            auto& entries = disk[GetFullPath(parent->GetData())];
            const auto found = FindEntry(entries, *item);
            if (found != entries.end())
                entries.erase(found);
        }
    }
    OnItemsDeleted(items);
}

void CTestFS::CreateNewItem(CAbstractData* folder, int isFolder)
{
    const std::wstring path = GetFullPath(folder);
    calls.push_back(L"create " + path + L" " + std::to_wstring(isFolder));
    disk[path].push_back({L"New", isFolder});
    // The listing has to come before the report of the new entry, which looks for a node that this
    // listing creates.
    RefreshItems(folder, 0);
    OnItemCreateNew(folder, L"New", isFolder);
}

void CTestFS::PasteItems(CAbstractItems& sources, CAbstractData* targetFolder)
{
    calls.push_back(L"paste " + Join(sources) + L" > " + GetFullPath(targetFolder));
}

void CTestFS::OpenItems(CAbstractItems& items)
{
    calls.push_back(L"open " + Join(items));
    // Each item is reported separately with an invented local path, such as "copies/index.html".
    // No file is written.
    for (CAbstractData* item : items)
        OnOpenFile(item, L"copies/" + item->GetName());
}

void CTestFS::RemoveConnection(ITreeItem* root)
{
    calls.push_back(L"remove connection " + root->GetName());
}

void CTestFS::RenameConnection(ITreeItem* root)
{
    calls.push_back(L"rename connection " + root->GetName());
}

void CTestFS::UploadFiles(CAbstractData* folder, const std::vector<std::wstring>& paths, int)
{
    // Only the number of paths is recorded, whereas the upload of a single file records its path.
    calls.push_back(L"upload " + std::to_wstring(paths.size()) + L" > " + GetFullPath(folder));
}

void CTestFS::DownloadTo(CAbstractData* item, const std::wstring& folder, int)
{
    calls.push_back(L"download " + item->GetName() + L" > " + folder);
}

void CTestFS::UploadFile(CAbstractData* folder, const std::wstring& localPath)
{
    calls.push_back(L"upload " + localPath + L" > " + GetFullPath(folder));
}

// One line for the whole batch, so "add a,b" differs from two separate additions.
void CRecordingEvents::OnAddList(const std::vector<ITreeItem*>& items)
{
    std::wstring names;
    for (ITreeItem* item : items)
        names += (names.empty() ? L"" : L",") + item->GetName();
    lines.push_back(L"add " + names);
}

void CRecordingEvents::OnRemoveItem(ITreeItem* item)
{
    Line(L"remove", item);
    // Thrown after the line is recorded, so a test can see the removal that failed.
    if (failRemove)
        throw CNullException();
}

void CRecordingEvents::ExpandITreeItem(ITreeItem* item, int edit, int third)
{
    lines.push_back(L"show " + item->GetName() + L" " + std::to_wstring(edit) + L" " + std::to_wstring(third));
}

QB::SDK::IDocument* CTestHub::AppOpenFile(const std::wstring& path)
{
    // The hub owns the document. Its address stays valid when the vector grows, because only the
    // owning pointers move.
    documents.push_back(std::make_unique<CTestDocument>(path));
    return documents.back().get();
}

void CTestHub::LinkDocument(CFSTreeItem* node, QB::SDK::IDocument*, const std::wstring& localPath)
{
    links.push_back(node->GetFullPath() + L" @ " + localPath);
}

QB::Explorer::CAbstractFS* CTestHub::CreateConnectionFS(CFSManager*, CConnectionRecord* record)
{
    auto* fs = new CTestFS(QB::Explorer::kConnectionFS, record->GetProperty(Key::kConnectionName));
    fs->SetRecord(record);
    // Decides whether listings of the connection arrive at once or wait for Deliver.
    fs->deferred = deferConnections;
    connections.push_back(fs);
    return fs;
}

ModelTest::ModelTest() : fs(new CTestFS), manager(new CFSManager(&hub, fs, L"")) {}

ModelTest::~ModelTest()
{
    // A test that has taken the manager down itself sets the pointer to null to skip this. The
    // root goes first, while its manager still exists.
    if (manager) {
        Root()->Release();
        manager->Release();
    }
    // The cursor stack belongs to the application, so a listing that was not delivered would leave
    // its busy cursor to the next test.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(CTestData::live, 0) << "data objects leaked";
    // Reset after the check, so that a leak fails one test and not those that follow.
    CTestData::live = 0;
}

// A missing child marks the test as failed without ending it, so the caller goes on with a null
// pointer.
CFSTreeItem* ModelTest::Child(CFSTreeItem* node, const std::wstring& name)
{
    for (ITreeItem* child : node->GetChildren()) {
        if (child->GetName() == name)
            return static_cast<CFSTreeItem*>(child);
    }
    ADD_FAILURE() << "no child " << testing::PrintToString(name);
    return nullptr;
}

std::vector<std::wstring> ModelTest::ChildNames(CFSTreeItem* node)
{
    std::vector<std::wstring> names;
    for (ITreeItem* child : node->GetChildren())
        names.push_back(child->GetName());
    return names;
}

void ModelTest::ListRoot()
{
    Root()->Expand();
    ClearRecords();
}

// Takes the new file system over. Pointers to nodes or to the previous file system are invalid
// afterwards.
void ModelTest::Rebuild(CTestFS* newFs)
{
    Root()->Release();
    manager->Release();
    fs = newFs;
    manager = new CFSManager(&hub, fs, L"");
}

// Covers the views and the main file system only; calls recorded by connections have to be cleared
// by the test.
void ModelTest::ClearRecords()
{
    Events().clear();
    fs->calls.clear();
}

// The condition is tested before the deadline, so one that holds already gives true without
// serving any events. After 30 seconds it gives up and returns false.
bool ProcessEventsUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(30000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}
