#include "Components/FTPFS/FTPFS.h"

#include "Clients/FTP/FtpClient.h"
#include "Clients/LogLine.h"
#include "Clients/SFTP/SFtpClient.h"
#include "Components/FTPFS/FTPFSData.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Common/MessageBoxes.h"
#include "Explorer/Common/Permissions.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/PVThreadManager.h"
#include "Explorer/PathView.h"
#include "Explorer/Properties/PVPropertyManager.h"
#include "Lib/PlatformRules.h"
#include "Lib/Strings.h"
#include "LocalFS/Disk/LocalFSFactory.h"
#include "SDK/Application.h"
#include "SDK/Lexicore.h"
#include "SDK/MainFrame.h"
#include "SDK/Progress.h"
#include "SDK/StopHold.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>

#include <boost/bind/bind.hpp>

using namespace QB::Explorer;
using namespace QB::SDK;

Q_DECLARE_METATYPE(std::wstring)
Q_DECLARE_METATYPE(QB::Explorer::CAbstractData*)
Q_DECLARE_METATYPE(CFSTreeItem*)

namespace {

std::unique_ptr<IInetClient> MakeClient(const std::wstring& type, IClientOwner* owner)
{
    if (type == Value::kFtp)
        return std::make_unique<CFtpClient>(owner);
    if (type == Value::kSftp)
        return std::make_unique<CSFtpClient>(owner);
    throw CUnknownClientTypeException();
}

void RegisterQueuedTypes()
{
    qRegisterMetaType<std::wstring>("std::wstring");
    qRegisterMetaType<QB::Explorer::CAbstractData*>("QB::Explorer::CAbstractData*");
    qRegisterMetaType<CAbstractItems*>("CAbstractItems*");
    qRegisterMetaType<CFSTreeItem*>("CFSTreeItem*");
}

} // namespace

CFtpDownloadEvent::CFtpDownloadEvent(int kind, std::wstring localPath, CAbstractData* item, CItemGuard guard)
    : QEvent(EventType), item(item), localPath(std::move(localPath)), kind(kind), guard(std::move(guard))
{
}

bool CFtpMessageTransmitterWnd::event(QEvent* event)
{
    if (event->type() != CFtpDownloadEvent::EventType)
        return QObject::event(event);
    const auto& download = static_cast<CFtpDownloadEvent&>(*event);
    RunUserAction([&] {
        if (download.kind == CFtpDownloadEvent::KindListDone)
            m_owner->GetFSManager()->GetExplorer()->sigListDownloaded();
        else if (download.kind == CFtpDownloadEvent::KindOpenFile && download.guard.Get() &&
                 download.guard.Get()->IsInTree())
            m_owner->OnFileDownloaded(download.item, download.localPath);
    });
    return true;
}

void CFTPFSThread::run()
{
    m_owner->RunCommandLoop();
}

CFTPFS::CFTPFS(CFSManager* manager, CConnectionRecord* record)
    : CAbstractFS(manager), m_record(NotNull(record)), m_application(&HostApplication()), m_messageWnd(this)
{
    RegisterQueuedTypes();
    m_client = MakeClient(record->GetProperty(Key::kConnectionType), this);
    m_application->GetStopHoldManager()->AddStopHoldReason(&m_transferReason);
    // Bound to a trackable object, the slot goes with the file system.
    m_application->GetMainFrame()->sigCreateContextMenus.connect(
        boost::bind(&CFTPFS::CreateContextMenus, this, boost::placeholders::_1));

    connect(this, &CFTPFS::sigDoItemRefresh, this, &CFTPFS::OnDoItemRefresh, Qt::BlockingQueuedConnection);
    connect(this, &CFTPFS::sigOnItemsRefresh, this, &CFTPFS::OnDoItemsRefresh, Qt::BlockingQueuedConnection);
    connect(this, &CFTPFS::sigRestoreCursor, this, &CFTPFS::RestoreCursor, Qt::BlockingQueuedConnection);
    connect(this, &CFTPFS::sigOnItemRenamed, this, &CFTPFS::OnDoItemRenamed, Qt::BlockingQueuedConnection);
    connect(this, &CFTPFS::sigOnItemsDeleted, this, &CFTPFS::OnDoItemsDeleted, Qt::BlockingQueuedConnection);
    connect(this, &CFTPFS::sigOnItemCreateNew, this, &CFTPFS::OnDoItemCreateNew, Qt::BlockingQueuedConnection);

    StartWorkerThread();
}

CFTPFS::~CFTPFS()
{
    m_application->GetStopHoldManager()->RemoveStopHoldReason(&m_transferReason);
}

void CFTPFS::Detach()
{
    if (m_releasing.exchange(true))
        return;
    if (CPathView* explorer = GetFSManager()->GetExplorer())
        if (IPVThreadManager* threads = explorer->GetThreadManager())
            static_cast<CPVThreadManager*>(threads)->Unregister(this);
    Stop();
    // From here on the worker reaches nothing of the GUI thread: its hops and results are dropped, the client gives
    // up its network waits and its questions, and its own waits look at the releasing flag.
    m_client->Abandon();
    m_hop.Close();
    DropBlockingCalls(*this);
}

void CFTPFS::Release()
{
    Detach();
    m_hop.Join(*m_thread, [this] {
        DropBlockingCalls(*this);
        m_client->Abandon();
        m_queue.WakeAll();
    });
    m_thread.reset();
    // The busy cursors of the listings that never reported, whether they were dropped under way or never ran, go
    // with the file system: nothing else would restore them.
    int cursors = m_cursorsToRestore.exchange(0);
    for (const SFTPFSCommand& record : m_queue.TakeAll())
        cursors += record.command == EFTPFSCommand::CmdListFolder ? 1 : 0;
    for (; cursors > 0; --cursors)
        QGuiApplication::restoreOverrideCursor();
    delete this;
}

void CFTPFS::StartWorkerThread()
{
    GetFSManager()->GetExplorer()->GetThreadManager()->Register(this);
    m_thread = std::make_unique<CFTPFSThread>(this);
    m_stop = 0;
    m_thread->start(QThread::InheritPriority);
}

void CFTPFS::Stop()
{
    if (!m_thread)
        return;
    m_stop = 1;
    m_queue.WakeAll();
    m_client->Abort();
}

void CFTPFS::StopThread()
{
    Push(SFTPFSCommand(EFTPFSCommand::CmdQuit));
}

void CFTPFS::Push(SFTPFSCommand record)
{
    if (!m_releasing)
        m_queue.Push(std::move(record));
    else if (record.command == EFTPFSCommand::CmdListFolder)
        ++m_cursorsToRestore;
}

bool CFTPFS::InGui(const std::function<void()>& work)
{
    return !m_releasing && m_hop.Run(work);
}

bool CFTPFS::IsRoot(CAbstractData* item)
{
    CFSTreeItem* node = item->GetTreeItem();
    return !node || !node->GetParentNode() || node->IsRoot();
}

CFTPFSData& CFTPFS::FtpData(CAbstractData* item)
{
    ValidateItem(item);
    auto* data = dynamic_cast<CFTPFSData*>(item);
    if (!data)
        throw CNullException();
    return *data;
}

CConnectionRecord* CFTPFS::GetConnection()
{
    return NotNull(m_record);
}

CFSManager* CFTPFS::GetFSManager()
{
    return &Manager();
}

CAbstractData* CFTPFS::CreateData(const std::wstring& /*path*/)
{
    return new CFTPFSData(CFileData(m_record->GetProperty(Key::kConnectionName), {}, kNoPermissions, 1, 0, {}));
}

std::wstring CFTPFS::GetFullPath(CAbstractData* item)
{
    ValidateItem(item);
    if (IsRoot(item))
        return m_record->GetProperty(Key::kRemoteFolder);
    return item->GetTreeItem()->GetParentNode()->GetFullPath() + L"/" + item->GetName();
}

qint64 CFTPFS::GetSize(CAbstractData* item)
{
    return FtpData(item).GetFileData().size;
}

void CFTPFS::GetCreated(QDateTime& out, CAbstractData* item)
{
    out = FtpData(item).GetFileData().modified;
}

void CFTPFS::GetModified(QDateTime& out, CAbstractData* item)
{
    GetCreated(out, item);
}

void CFTPFS::RefreshItems(CAbstractData* folder, int recursive)
{
    ValidateItem(folder);
    SFTPFSCommand record(EFTPFSCommand::CmdListFolder);
    record.first = folder;
    record.c = recursive;
    record.Guard(folder);
    Push(std::move(record));
}

void CFTPFS::RenameItem(CAbstractData* item, const std::wstring& typedName)
{
    ValidateItem(item);
    const bool isRoot = IsRoot(item);
    // A connection's name is the first segment of its documents' links, so it follows the dialog's rules.
    const std::wstring name = isRoot ? CleanConnectionName(typedName) : typedName;
    if (isRoot && name.empty())
        return;
    if (isRoot && !GetFSManager()->GetExplorer()->CanRenameRoot(item->GetName(), name)) {
        ShowWarning(Localised("The connection with the same name already exists"));
        return;
    }
    SFTPFSCommand record(isRoot ? EFTPFSCommand::CmdRenameConnection : EFTPFSCommand::CmdRenameItem);
    record.first = item;
    record.firstText = name;
    record.Guard(item);
    Push(std::move(record));
}

void CFTPFS::DeleteItems(CAbstractItems& items)
{
    // The questions run the event loop. Guarded from the start, an item that a listing merged meanwhile drops is parked
    // rather than released, and one that has left the tree by then is deleted no more.
    std::vector<CItemGuard> keep;
    for (CAbstractData* item : items) {
        ValidateItem(item);
        keep.emplace_back(item);
    }
    const auto inTree = [](CAbstractData* item) { return item->GetTreeItem() && item->GetTreeItem()->IsInTree(); };
    CAbstractItems roots;
    for (CAbstractData* item : items) {
        if (!IsRoot(item) || !inTree(item))
            continue;
        roots.push_back(item);
        if (!AskYesNo("Warning", Localised("Do you really want to delete a connection?")))
            return;
    }
    CAbstractItems entries;
    for (CAbstractData* item : items)
        if (!IsRoot(item) && inTree(item))
            entries.push_back(item);
    roots.erase(std::remove_if(roots.begin(), roots.end(), [&](CAbstractData* root) { return !inTree(root); }),
                roots.end());
    if (!entries.empty()) {
        SFTPFSCommand record(EFTPFSCommand::CmdDeleteItems);
        for (CAbstractData* item : entries)
            record.Guard(item);
        record.items = std::move(entries);
        Push(std::move(record));
    }
    // A connection goes with its node, which no guard may hold up.
    keep.clear();
    OnItemsDeleted(roots);
}

void CFTPFS::CreateNewItem(CAbstractData* folder, int isFolder)
{
    ValidateItem(folder);
    SFTPFSCommand record(EFTPFSCommand::CmdCreateItem);
    record.first = folder;
    record.a = isFolder;
    record.Guard(folder);
    Push(std::move(record));
}

void CFTPFS::ResetBatchAnswer()
{
    Push(SFTPFSCommand(EFTPFSCommand::CmdResetBatchAnswer));
}

void CFTPFS::PasteItems(CAbstractItems& sources, CAbstractData* targetFolder)
{
    ValidateItem(targetFolder);
    Push(SFTPFSCommand(EFTPFSCommand::CmdResetBatchAnswer));

    CFSTreeItem* target = targetFolder->GetTreeItem();
    bool remoteSourceMet = false;
    // A Cancel of an earlier paste, kept in a source connection's batch answer, must not drop this one.
    std::set<CFSManager*> freshSources;
    size_t left = sources.size();
    for (const int pass : {1, 0}) {
        for (CAbstractData* source : sources) {
            ValidateItem(source);
            if (source->IsFolder() != pass)
                continue;
            CFSTreeItem* node = NotNull(source->GetTreeItem());
            CFSManager* sourceManager = node->GetFSManager();
            if (sourceManager->GetFS()->GetFSType() == kConnectionFS) {
                remoteSourceMet = true;
                if (freshSources.insert(sourceManager).second)
                    sourceManager->GetFS()->ResetBatchAnswer();
            }
            sourceManager->CopyToRemote(target, node);
            if (--left == 0 && remoteSourceMet)
                sourceManager->QueueRefresh(target);
        }
    }
    if (!remoteSourceMet)
        target->RefreshItem();
}

void CFTPFS::OpenItems(CAbstractItems& items)
{
    // The direct connect tells the tree of the new state, which may merge listings: each item is known by its handle,
    // and one that has gone or holds another entry by then is not opened.
    std::vector<std::pair<CItemHandle, CAbstractData*>> entries;
    for (CAbstractData* item : items) {
        FtpData(item);
        entries.emplace_back(NotNull(item->GetTreeItem())->GetHandle(), item);
    }
    const auto stillThere = [](const CItemHandle& handle, CAbstractData* item) {
        auto* node = dynamic_cast<CFSTreeItem*>(handle.Get());
        return node && node->IsInTree() && node->GetData() == item;
    };
    for (const auto& [handle, item] : entries) {
        if (!stillThere(handle, item))
            continue;
        CFTPFSData& data = FtpData(item);
        if (IsRoot(item)) {
            Connect();
            continue;
        }
        if (!m_client->IsConnected(1)) {
            ConnectDirect();
            if (!stillThere(handle, item))
                continue;
        }
        if (item->IsFolder()) {
            GetFSManager()->GetExplorer()->ExpandITreeItem(item->GetTreeItem(), 0, 1);
            return;
        }
        const std::wstring mirrorPath = MirrorPathOf(Platform(), GetLocalFolder(), GetFullPath(item));
        const QString targetFolder = QFileInfo(ToQString(mirrorPath)).absolutePath();
        // The mirror may lie in the temporary folder, where another user could have put a link in the way.
        if (!Platform().MakePrivatePath(ToWString(targetFolder))) {
            WriteLogLine(L"Can not use the local folder " + ToWString(targetFolder), QB::SDK::LevelError);
            continue;
        }

        ISystemWatcher* watcher = CLocalFSFactory::Instance().GetSystemWatcher();
        watcher->SuspendPath(mirrorPath);
        const auto resume = qScopeGuard([&] { watcher->ResumePath(mirrorPath); });
        SFTPFSCommand record(EFTPFSCommand::CmdOpenFile);
        record.first = &data;
        record.secondText = ToWString(targetFolder);
        record.value = 1;
        record.Guard(item);
        Push(std::move(record));
    }
}

void CFTPFS::UploadFile(CAbstractData* folder, const std::wstring& localPath)
{
    UploadFiles(folder, {localPath}, 0);
}

void CFTPFS::CopyToLocal(CAbstractData* localFolder, CAbstractData* item)
{
    ValidateItem(localFolder);
    const std::wstring folder = NotNull(localFolder->GetTreeItem())->GetFullPath();
    if (!folder.empty())
        DownloadTo(item, folder, 0);
}

void CFTPFS::CopyToRemote(CAbstractData* remoteFolder, CAbstractData* item)
{
    ValidateItem(remoteFolder);
    ValidateItem(item);
    SFTPFSCommand record(EFTPFSCommand::CmdCopyRemote);
    record.first = remoteFolder;
    record.second = item;
    record.Guard(remoteFolder);
    record.Guard(item);
    Push(std::move(record));
}

void CFTPFS::QueueRefresh(CAbstractData* folder)
{
    ValidateItem(folder);
    SFTPFSCommand record(EFTPFSCommand::CmdRefreshItemView);
    record.first = folder;
    record.Guard(folder);
    Push(std::move(record));
}

void CFTPFS::UploadFiles(CAbstractData* folder, const std::vector<std::wstring>& localPaths, int /*flag*/)
{
    ValidateItem(folder);
    SFTPFSCommand record(EFTPFSCommand::CmdUploadPaths);
    record.first = folder;
    record.paths = localPaths;
    record.Guard(folder);
    record.hold = std::move(m_stageOfNextUpload);
    Push(std::move(record));
}

void CFTPFS::DownloadTo(CAbstractData* item, const std::wstring& localFolder, int flag)
{
    ValidateItem(item);
    SFTPFSCommand record(EFTPFSCommand::CmdDownloadItem);
    record.first = item;
    record.secondText = localFolder;
    record.value = flag;
    // Unlike the other commands this one raised no count, and so could name a released item.
    record.Guard(item);
    Push(std::move(record));
}

void CFTPFS::DownloadFile(const std::wstring& remotePath, const std::wstring& localPath, int flag)
{
    // Set before the push, so that a fast worker cannot clear it first.
    GetFSManager()->SetBusy();
    SFTPFSCommand record(EFTPFSCommand::CmdTransferFile);
    record.firstText = remotePath;
    record.secondText = localPath;
    record.value = flag;
    Push(std::move(record));
}

std::shared_future<int> CFTPFS::FetchFile(const std::wstring& remotePath, const std::wstring& localPath)
{
    GetFSManager()->SetBusy();
    SFTPFSCommand record(EFTPFSCommand::CmdTransferFile);
    record.firstText = remotePath;
    record.secondText = localPath;
    record.result = std::make_shared<std::promise<int>>();
    std::shared_future<int> fetched = record.result->get_future().share();
    Push(std::move(record));
    return fetched;
}

std::wstring CFTPFS::GetDocumentURL(CAbstractData* item)
{
    ValidateItem(item);
    return IsRoot(item) ? std::wstring() : L"EXPLORERFTP://" + GetFullPath(item);
}

void CFTPFS::ShowProperties(CAbstractData* item, IPVPropertyManager* propertyManager)
{
    ValidateItem(item);
    m_propertiesItem = NotNull(item->GetTreeItem())->GetHandle();
    auto* manager = static_cast<CPVPropertyManager*>(NotNull(propertyManager));
    if (IsRoot(item))
        manager->FillConnectionSet(item, m_record);
    else
        manager->FillFTPFileSet(item, m_record, m_client.get(), this);
}

void CFTPFS::Connect()
{
    Push(SFTPFSCommand(EFTPFSCommand::CmdConnect));
}

void CFTPFS::Disconnect()
{
    Push(SFTPFSCommand(EFTPFSCommand::CmdDisconnect));
}

void CFTPFS::UploadList(const std::list<STransferItem>& items)
{
    SFTPFSCommand record(EFTPFSCommand::CmdUploadList);
    record.transfers = items;
    Push(std::move(record));
}

void CFTPFS::DownloadList(const std::list<STransferItem>& items)
{
    SFTPFSCommand record(EFTPFSCommand::CmdDownloadList);
    record.transfers = items;
    Push(std::move(record));
}

void CFTPFS::FillFolderTree(const std::wstring& path, CFolderTree* tree, int recursive)
{
    // Held across the connect and the listing. A caller in the GUI thread would otherwise wait, with input shut out,
    // for whatever the worker runs; while the worker holds the client the tree stays empty and the line says why.
    const IInetClient::CReservation free = m_client->TryReserve();
    if (!free) {
        WriteLogLine(
            ComposeLogText(L"The connection is busy: its folder tree was not listed", QB::SDK::LevelError, path),
            QB::SDK::LevelError);
        return;
    }
    if (!m_client->IsConnected(0)) {
        CConnectionRecord record = *m_record;
        m_client->Connect(&record);
    }
    if (!m_client->IsConnected(0)) {
        OnConnectionStateChanged(0);
        return;
    }
    const CFolderTreeEntry entry(path, path, 1, LocalDisk().GetFileIcon(path, true));
    CFolderTree::iterator root = tree->Insert(CFolderTree::iterator{tree->feet}, entry);
    m_client->ListDirForTree(tree, CFolderTree::sibling_iterator{root.node, false, root.node->parent}, path, recursive);
}

std::wstring CFTPFS::GetLocalFolder()
{
    QString folder = ToQString(m_record->GetProperty(Key::kLocalFolder));
    if (folder.isEmpty())
        folder = QDir::tempPath();
    if (!QFileInfo::exists(folder))
        Platform().MakePrivatePath(ToWString(folder));
    return ToWString(folder);
}

std::wstring MirrorPathOf(const SPlatformRules& rules, const std::wstring& folder, const std::wstring& remotePath)
{
    // Segment by segment, as QDir::cleanPath keeps a ".." that climbs above the start of an absolute path: a ".." of
    // the remote path never goes above the folder.
    QStringList inside;
    for (const QString& segment : ToQString(rules.WithSlashes(remotePath)).split('/', Qt::SkipEmptyParts)) {
        if (segment == "..") {
            if (!inside.isEmpty())
                inside.removeLast();
        } else if (segment != ".") {
            inside.append(segment);
        }
    }
    const QString base = QDir::cleanPath(ToQString(rules.WithSlashes(folder)));
    if (inside.isEmpty())
        return ToWString(base);
    return ToWString(base + (base.endsWith('/') ? "" : "/") + inside.join('/'));
}

void CFTPFS::OnConnectionStateChanged(int connected)
{
    if (IsGuiThread())
        CAbstractFS::OnConnectionStateChanged(connected);
    else
        InGui([&] { CAbstractFS::OnConnectionStateChanged(connected); });
}

std::weak_ptr<void> CFTPFS::UploadDocument(const std::wstring& remotePath, const std::wstring& localPath)
{
    // One hold for every upload that is still to end, so that a second save is not lost when the host quits after
    // the first.
    m_transferReason.AddHold();
    SFTPFSCommand record(EFTPFSCommand::CmdUploadDocument);
    record.firstText = remotePath;
    record.secondText = localPath;
    // Ends with the record, whether the upload ran, failed, threw or was never run; one that never ran is reported.
    auto upload =
        std::shared_ptr<SDocumentUpload>(new SDocumentUpload{localPath, remotePath}, [this](SDocumentUpload* ended) {
            if (!ended->ran)
                ReportUploadFailed(ended->local, ended->remote);
            delete ended;
            m_transferReason.ReleaseHold();
        });
    record.hold = upload;
    Push(std::move(record));
    return upload;
}

void CFTPFS::ReportUploadFailed(const std::wstring& localPath, const std::wstring& remotePath)
{
    WriteLogLine(L"The saved file " + localPath + L" did not reach " + remotePath +
                     L" whole: the server's copy is not the saved one.",
                 QB::SDK::LevelError);
}

namespace {

/// How the set of local copies with unsent saves knows a path.
std::wstring UnsentKey(const std::wstring& localPath)
{
    const QString path = QDir::cleanPath(QFileInfo(ToQString(Platform().WithSlashes(localPath))).absoluteFilePath());
    return ToWString(Platform().pathCase == Qt::CaseInsensitive ? path.toLower() : path);
}

} // namespace

void CFTPFS::MarkUnsent(const std::wstring& localPath)
{
    const QMutexLocker lock(&m_unsentMutex);
    m_unsent.insert(UnsentKey(localPath));
}

void CFTPFS::ClearUnsent(const std::wstring& localPath)
{
    const QMutexLocker lock(&m_unsentMutex);
    m_unsent.erase(UnsentKey(localPath));
}

bool CFTPFS::IsUnsent(const std::wstring& localPath)
{
    const QMutexLocker lock(&m_unsentMutex);
    return m_unsent.count(UnsentKey(localPath)) != 0;
}

int CFTPFS::IsConnected()
{
    return m_client->IsConnected(1);
}

int CFTPFS::ConnectDirect(bool* busy)
{
    // Held across the connect, so that the worker cannot take the client in between and make the connect wait for it.
    const IInetClient::CReservation free = m_client->TryReserve();
    if (busy)
        *busy = !free;
    if (!free)
        return 0;
    CConnectionRecord record = *m_record;
    return m_client->Connect(&record);
}

int CFTPFS::GetTransferType(const std::wstring& fileName)
{
    std::wstring type;
    if (IsGuiThread())
        type = m_record->GetProperty(Key::kTransferType);
    else
        InGui([&] { type = m_record->GetProperty(Key::kTransferType); });
    // A stored connection whose list lacks the key loads it empty, and the grid offers no choice for SFTP; neither
    // client converts anything, so such a connection transfers as binary instead of having every transfer dropped.
    if (type == Value::kBinary || type.empty())
        return 2;
    if (type == Value::kAscii)
        return 1;
    if (CompareNoCase(type, L"AUTO") == 0)
        return GetFSManager()->GetPropertyManager()->IsAsciiExtension(fileName) ? 1 : 2;
    throw QB::Base::CCriticalError("Undefined TransferFilesType", 278, "Components/FTPFS");
}

void CFTPFS::OnFileDownloaded(CAbstractData* item, const std::wstring& localPath)
{
    OnOpenFile(item, localPath);
}

std::wstring CFTPFS::NormalizeWithLeadingChar(const std::wstring& text, wchar_t character)
{
    std::wstring trimmed = text;
    const std::wstring characters(1, character);
    TrimLeft(trimmed, characters);
    TrimRight(trimmed, characters);
    if (trimmed.find_first_not_of(character) == std::wstring::npos)
        return {};
    return character + trimmed;
}

void CFTPFS::OnDoItemRefresh(CFSTreeItem* node, int expand)
{
    // A guarded node that has left the tree meanwhile has nothing to show.
    if (m_releasing || !node || !node->IsInTree())
        return;
    RunUserAction([&] {
        node->RefreshItem();
        if (expand)
            node->Expand();
    });
}

void CFTPFS::OnDoItemsRefresh(CAbstractData* folder, CAbstractItems* items, int recursive)
{
    if (!m_releasing)
        RunUserAction([&] { OnItemsRefresh(folder, *items, recursive); });
    // What the tree adopted is the tree's from now on: the worker, which releases the rest, must not even look at it.
    items->erase(
        std::remove_if(items->begin(), items->end(), [](CAbstractData* item) { return !item || item->GetTreeItem(); }),
        items->end());
}

void CFTPFS::RestoreCursor()
{
    --m_cursorsToRestore;
    QGuiApplication::restoreOverrideCursor();
}

void CFTPFS::OnDoItemRenamed(CAbstractData* item, std::wstring name, int relist)
{
    if (m_releasing)
        return;
    RunUserAction([&] { OnItemRenamed(item, name, relist); });
}

void CFTPFS::OnDoItemsDeleted(CAbstractItems* items)
{
    if (m_releasing)
        return;
    RunUserAction([&] { OnItemsDeleted(*items); });
}

void CFTPFS::OnDoItemCreateNew(CAbstractData* folder, std::wstring name, int isFolder)
{
    if (m_releasing)
        return;
    RunUserAction([&] { OnItemCreateNew(folder, name, isFolder); });
}
