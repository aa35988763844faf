/*
 * Turns the tree nodes that callers name into the data objects of one file system and passes the
 * request on, so most methods are a check followed by one forwarded call. Tree changes come back
 * the other way, through the event handlers for which both constructors register this object.
 * Missing nodes, file systems or roots are answered with exceptions, not with return codes. A
 * manager's life ends with Release, which detaches it, lets go of what it owns and deletes it. The
 * handlers and accessors test m_root and m_fs, which are nulled on the way down.
 */
#include "Explorer/Model/FSManager.h"

#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/ExplorerEvents.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Model/ModelHub.h"
#include "Lib/Paths.h"
#include "SDK/Application.h"
#include "SDK/Base.h"
#include "SDK/FileServices.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QScopeGuard>

using QB::Explorer::CAbstractData;
using QB::Explorer::CAbstractFS;
using QB::Explorer::ITreeItem;

namespace {

/// The node itself when it is a folder, else its nearest folder ancestor.
CFSTreeItem* NearestFolder(CFSTreeItem* node)
{
    // The null check sits in the loop's initialiser, so it runs once and tests only the starting
    // node. For a file in folder A the first pass fails, the second returns A; a folder returns
    // itself on the first pass.
    for (NotNull(node); node; node = node->GetParentNode()) {
        if (node->IsFolder())
            return node;
    }
    // Reached when the walk runs past the topmost node without meeting a folder, so callers never
    // get null back.
    throw CNullException();
}

} // namespace

CFSManager::CFSManager(QB::Explorer::IModelHub* explorer, CAbstractFS* fs, const std::wstring& rootName)
{
    m_explorer = NotNull(explorer);
    m_fs = NotNull(fs);
    m_alive = QB::Base::kAlive;
    m_fs->AddEventsHandler(this);
    try {
        m_root = CFSTreeItem::Create(this, nullptr, m_fs->CreateData(rootName));
        m_fs->SetManager(this);
    } catch (...) {
        // The root exists here only if SetManager was the call that threw; a failure in CreateData
        // or Create leaves m_root null. The destructor does not run for a constructor that throws,
        // so the handler must be removed here or the file system would keep a pointer to a dead
        // object.
        if (m_root)
            m_root->Release();
        m_fs->RemoveEventsHandler(this);
        throw;
    }
}

CFSManager::CFSManager(QB::Explorer::IModelHub* explorer, CFSTreeItem* parentNode, CConnectionRecord* record)
{
    m_explorer = NotNull(explorer);
    NotNull(parentNode);
    NotNull(record);
    m_alive = QB::Base::kAlive;
    m_fs = NotNull(Hub().CreateConnectionFS(this, record));
    try {
        m_fs->SetManager(this);
        m_fs->AddEventsHandler(this);
        m_root = CFSTreeItem::Create(this, parentNode, m_fs->CreateData(std::wstring()));
    } catch (...) {
        // Unlike the other constructor, this one obtained the file system itself and so must
        // release it on failure. No root needs releasing, because creating it is the last step
        // that can throw.
        m_fs->RemoveEventsHandler(this);
        m_fs->Release();
        throw;
    }
}

CFSManager::~CFSManager()
{
    m_alive = QB::Base::kDestroyed;
}

void CFSManager::Release()
{
    // A null root is accepted only after OnRootReleased has reported it gone.
    if (!m_fs || (!m_root && !m_rootReleased))
        throw CNullException();
    // Unregistering comes first, so that the file system has no handler here to report to while it
    // is being released.
    m_fs->RemoveEventsHandler(this);
    // Nulling the member before the release makes GetFS throw for any call that arrives meanwhile,
    // instead of handing out an object that is going away.
    CAbstractFS* fs = std::exchange(m_fs, nullptr);
    fs->Release();
    // The list is emptied before the loop, so ReleaseConnectionManager would find no entry during
    // it and could not release a sub-manager twice.
    for (CFSManager* manager : std::exchange(m_connectionManagers, {}))
        manager->Release();
    // Parked nodes are owned here; the guards of commands that never ran keep what they still need.
    for (CFSTreeItem* node : std::exchange(m_parked, {}))
        node->Release();
    delete this;
}

void CFSManager::OnRootReleased()
{
    m_root = nullptr;
    m_rootReleased = true;
}

QB::Explorer::IModelHub& CFSManager::Hub()
{
    return *NotNull(m_explorer);
}

QB::Explorer::IExplorerEvents& CFSManager::Events()
{
    return Hub().GetTreeEvents();
}

CFSTreeItem* CFSManager::NodeOf(CAbstractData* data)
{
    ValidateItem(data);
    return NotNull(data->GetTreeItem());
}

void CFSManager::CopyToLocal(CFSTreeItem* target, CFSTreeItem* source)
{
    NotNull(source);
    GetFS()->CopyToLocal(NearestFolder(target)->GetData(), source->GetData());
}

void CFSManager::CopyToRemote(CFSTreeItem* target, CFSTreeItem* source)
{
    NotNull(source);
    GetFS()->CopyToRemote(NearestFolder(target)->GetData(), source->GetData());
}

void CFSManager::QueueRefresh(CFSTreeItem* folder)
{
    GetFS()->QueueRefresh(NotNull(folder)->GetData());
}

void CFSManager::UploadFiles(CFSTreeItem* folder, const std::vector<std::wstring>& localPaths)
{
    if (localPaths.empty())
        return;
    // The mark is used up by one upload: after SetBatchStart, the first call on a connection
    // resets the answer and a second call keeps it. An empty path list returns earlier and leaves
    // the mark set for the next upload.
    if (m_batchStart && GetFS()->GetFSType() == QB::Explorer::kConnectionFS) {
        GetFS()->ResetBatchAnswer();
        m_batchStart = 0;
    }
    GetFS()->UploadFiles(NearestFolder(folder)->GetData(), localPaths, 0);
}

void CFSManager::DownloadTo(CFSTreeItem* node, const std::wstring& localFolder, int flag)
{
    CheckNotEmpty(localFolder);
    NotNull(node);
    // Reset on each download, without the mark that uploads use, but only after both checks, so a
    // rejected call leaves the previous answer as it was.
    GetFS()->ResetBatchAnswer();
    GetFS()->DownloadTo(node->GetData(), localFolder, flag);
}

void CFSManager::AssignPath(const std::wstring& path, CFSTreeItem* node)
{
    GetFS()->AssignPath(path, NotNull(node)->GetData());
}

std::wstring CFSManager::GetDocumentURL(CFSTreeItem* node)
{
    return GetFS()->GetDocumentURL(NotNull(node)->GetData());
}

CPathView* CFSManager::GetExplorer()
{
    return NotNull(Hub().GetPathView());
}

CAbstractFS* CFSManager::GetFS()
{
    return NotNull(m_fs);
}

CConnectionRecord* CFSManager::GetConnection()
{
    return GetFS()->GetConnection();
}

void CFSManager::SaveConnections()
{
    GetFS()->SaveConnections();
}

std::wstring CFSManager::GetExtension(CFSTreeItem* node)
{
    // The disk service's rule for a file's type, which is the extension of its name whichever file system it is on.
    if (NotNull(node)->IsFolder())
        return {};
    return ExtractExtension(node->GetFullPath());
}

qint64 CFSManager::GetSize(CFSTreeItem* node)
{
    if (NotNull(node)->IsFolder())
        return -1;
    return GetFS()->GetSize(node->GetData());
}

void CFSManager::GetModified(QDateTime& out, CFSTreeItem* node)
{
    GetFS()->GetModified(out, NotNull(node)->GetData());
}

qint64 CFSManager::GetModifiedMSecs(CFSTreeItem* node)
{
    return GetFS()->GetModifiedMSecs(NotNull(node)->GetData());
}

QB::Explorer::IAbstractFS* CFSManager::GetAbstractFS()
{
    // Returns the member directly because GetFS would throw on null, while callers of this
    // interface are promised a null result.
    return m_fs;
}

CFSTreeItem* CFSManager::GetRoot()
{
    return NotNull(m_root);
}

void CFSManager::Initialize()
{
    GetFS()->Initialize();
}

void CFSManager::Connect()
{
    GetFS()->Connect();
}

void CFSManager::Rename(CFSTreeItem* node, const std::wstring& newName)
{
    GetFS()->RenameItem(NotNull(node)->GetData(), newName);
}

void CFSManager::DownloadFile(const std::wstring& remotePath, const std::wstring& localPath, int flag)
{
    CheckNotEmpty(remotePath);
    CheckNotEmpty(localPath);
    GetFS()->DownloadFile(remotePath, localPath, flag);
}

void CFSManager::GetIcon(QIcon& out, CFSTreeItem* node)
{
    GetFS()->GetIcon(out, NotNull(node)->GetData());
}

QMenu* CFSManager::GetContextMenu(const std::vector<ITreeItem*>& items, QWidget* parent, const QPoint& point)
{
    CAbstractItems data;
    data.reserve(items.size());
    for (ITreeItem* item : items) {
        auto* node = dynamic_cast<CFSTreeItem*>(item);
        // The cast gives null for a null entry as well as for a foreign one. The file system is
        // called only after the whole list has been converted, so one such entry among three means
        // no menu at all.
        if (!node)
            throw CMenuCannotBeShown();
        data.push_back(node->GetData());
    }
    return GetFS()->ShowContextMenu(data, parent, point);
}

QMenu* CFSManager::GetNoItemContextMenu(ITreeItem* folder, QWidget* parent, const QPoint& point)
{
    auto* node = dynamic_cast<CFSTreeItem*>(folder);
    if (!node)
        throw CMenuCannotBeShown();
    return GetFS()->ShowNoItemContextMenu(node->GetData(), parent, point);
}

void CFSManager::SetBusy()
{
    QMutexLocker lock(&m_mutex);
    // This is a flag and not a counter: after two SetBusy calls a single ClearBusy makes it 0.
    m_busy = 1;
}

void CFSManager::ClearBusy()
{
    QMutexLocker lock(&m_mutex);
    m_busy = 0;
}

int CFSManager::IsBusy()
{
    QMutexLocker lock(&m_mutex);
    return m_busy;
}

CFtpToDocLinker* CFSManager::GetLinker()
{
    return Hub().GetLinker();
}

QB::Explorer::IPVPropertyManager* CFSManager::GetPropertyManager()
{
    return Hub().GetPropertyManager();
}

void CFSManager::LockPutThreads()
{
    Hub().LockPutThreads();
}

void CFSManager::UnlockPutThreads()
{
    Hub().UnlockPutThreads();
}

int CFSManager::IsPutThreadsLocked()
{
    return Hub().IsPutThreadsLocked();
}

std::vector<CFSManager*> CFSManager::GetConnectionManagers()
{
    // The caller gets a copy of the list, so connections may be added or removed while it
    // iterates. The pointers still belong to this manager and dangle once their sub-manager is
    // released.
    return m_connectionManagers;
}

int CFSManager::IsValid()
{
    return m_alive == QB::Base::kAlive ? 1 : 0;
}

void CFSManager::UploadToItem(CFSTreeItem* node, const std::wstring& localPath)
{
    // The host leaves the file alone between the two calls, so every Begin gets its End: one pair for a file as for a
    // folder, none for an empty path, and the End also when the upload throws.
    CFSTreeItem* folder = NearestFolder(node);
    CheckNotEmpty(localPath);
    QB::SDK::IFileMonitor* monitor = NotNull(HostApplication().GetFileMonitor());
    monitor->BeginFileOperation(localPath);
    // Created only after BeginFileOperation has returned, so a Begin that throws sends no End. The
    // folder and path checks stand above both calls for the same reason: their exceptions leave no
    // operation open.
    const auto end = qScopeGuard([&] { monitor->EndFileUpload(localPath); });
    GetFS()->UploadFile(folder->GetData(), localPath);
}

bool ContainsItem(ITreeItem* key, const std::vector<ITreeItem*>& items)
{
    NotNull(key);
    for (ITreeItem* item : items) {
        // Entries are compared by address, and the scan stops at the first match. In the list a,
        // null, b, looking for a returns true, while looking for b throws at the null. An empty
        // list gives false for a key that is not null.
        if (NotNull(item) == key)
            return true;
    }
    return false;
}
