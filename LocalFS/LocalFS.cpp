#include "LocalFS/LocalFS.h"

#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Common/MessageBoxes.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Model/ItemGuard.h"
#include "Lib/Paths.h"
#include "Lib/PlatformRules.h"
#include "Lib/Strings.h"
#include "LocalFS/Disk/LocalFSFactory.h"
#include "LocalFS/LocalFSData.h"
#include "LocalFS/LocalViewCalls.h"
#include "SDK/FileServices.h"
#include "SDK/MainFrame.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QScopeGuard>

using QB::Explorer::CAbstractData;

namespace {

QB::Explorer::ISystemWatcher& Watcher()
{
    return *CLocalFSFactory::Instance().GetSystemWatcher();
}

QFileInfo Info(const std::wstring& path)
{
    return QFileInfo(ToQString(path));
}

/// Keeps the nodes of the objects readable while a question runs the event loop, and tells afterwards which of them
/// are still in the tree.
class CNodesKept {
public:
    void Keep(CAbstractData* data) { m_guards.emplace_back(data); }

    static bool InTree(CAbstractData* data)
    {
        return data && (!data->GetTreeItem() || data->GetTreeItem()->IsInTree());
    }

private:
    std::vector<CItemGuard> m_guards;
};

/// The folder as the part before a separator and a name: without its separators at the end, also for the root "/".
std::wstring FolderBeforeName(const std::wstring& folder)
{
    const std::wstring joined = Platform().Join(folder, L"");
    return joined.substr(0, joined.size() - 1);
}

} // namespace

QDateTime CreationTime(const QFileInfo& info)
{
    // Not every file system records a birth time; the time of the last change of the entry itself stands in for it.
    return info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
}

CLocalFS::CLocalFS(CPathView* owner) : CAbstractFS(nullptr), m_owner(owner)
{
    Watcher().AddEventsHandler(this);
    m_menusConnection = HostMainFrame().sigCreateContextMenus.connect(
        [this](QB::SDK::IContextMenuManager* manager) { CreateContextMenus(manager); });
}

CLocalFS::CLocalFS(const std::wstring& exclusionFilter) : CAbstractFS(nullptr), m_exclusionFilter(exclusionFilter)
{
    Watcher().AddEventsHandler(this);
}

CLocalFS::~CLocalFS()
{
    Watcher().RemoveEventsHandler(this);
}

int CLocalFS::GetFSType()
{
    return QB::Explorer::kLocalFS;
}

void CLocalFS::Stop()
{
    Watcher().RemoveEventsHandler(this);
}

void CLocalFS::Release()
{
    delete this;
}

CLocalFSData& CLocalFS::Local(CAbstractData* item)
{
    ValidateItem(item);
    return *NotNull(dynamic_cast<CLocalFSData*>(item));
}

bool CLocalFS::HasManager() const
{
    try {
        Manager();
        return true;
    } catch (const CNullException&) {
        return false;
    }
}

CAbstractData* CLocalFS::CreateData(const std::wstring& path)
{
    if (path.empty())
        return new CLocalFSData(LocalDisk().GetLocalRootItem());
    CLocalFileItem item;
    if (!LocalDisk().FindFileItem(path, &item))
        throw CNotFolderException(path);
    return new CLocalFSData(item);
}

std::wstring CLocalFS::GetFullPath(CAbstractData* item)
{
    const CLocalFileItem file = Local(item).GetFileItem();
    return file.IsLocalRoot() ? std::wstring() : file.GetAbsolutePath();
}

qint64 CLocalFS::GetSize(CAbstractData* item)
{
    // One look at the disk per entry: sorting a large folder asks this of every row.
    const std::wstring path = GetFullPath(item);
    const QFileInfo info = Info(path);
    return path.empty() || !info.exists() ? -1 : info.size();
}

void CLocalFS::GetCreated(QDateTime& out, CAbstractData* item)
{
    const std::wstring path = GetFullPath(item);
    const QFileInfo info = Info(path);
    out = !path.empty() && info.exists() ? CreationTime(info) : QDateTime();
}

void CLocalFS::GetModified(QDateTime& out, CAbstractData* item)
{
    const std::wstring path = GetFullPath(item);
    const QFileInfo info = Info(path);
    out = !path.empty() && info.exists() ? info.lastModified() : QDateTime();
}

qint64 CLocalFS::GetModifiedMSecs(CAbstractData* item)
{
    // Sorting a large folder by date asks this of every row, and a local date-time costs more than the look at the
    // disk itself.
    const std::wstring path = GetFullPath(item);
    qint64 msecs = 0;
    if (!path.empty() && ReadModifiedMSecs(path, msecs))
        return msecs;
    return CAbstractFS::GetModifiedMSecs(item);
}

std::wstring CLocalFS::GetDocumentURL(CAbstractData* item)
{
    return GetFullPath(item);
}

void CLocalFS::GetIcon(QIcon& out, CAbstractData* item)
{
    const CLocalFileItem file = Local(item).GetFileItem();
    const CFSTreeItem* node = item->GetTreeItem();
    // Below Documents and the drives one icon serves each extension; the few entries above them have their own.
    if (node && node->GetParentNode() && node->GetParentNode()->GetParentNode())
        out = LocalDisk().GetFileIcon(file.GetAbsolutePath(), item->IsFolder());
    else
        out = LocalDisk().GetItemIcon(file, item->GetName(), item->IsFolder());
}

void CLocalFS::RefreshItems(CAbstractData* folder, int recursive)
{
    CLocalFileItemList items;
    LocalDisk().GetChildItems(Local(folder).GetFileItem(), &items, true);
    CAbstractItems fresh;
    auto releaseUnadopted = qScopeGuard([&] {
        for (CAbstractData* data : fresh)
            data->Release();
    });
    for (int index = 0; index < items.GetCount(); ++index) {
        const CLocalFileItem item = items.GetAt(index);
        const auto excluded = [this](const std::wstring& word) {
            return !word.empty() && m_exclusionFilter.find(L'|' + word + L'|') != std::wstring::npos;
        };
        if (excluded(item.GetSuffix()) || (item.IsDir() && excluded(item.GetName())))
            continue;
        try {
            fresh.push_back(new CLocalFSData(item));
        } catch (const CBaseException&) {
            // An entry that cannot be shown, such as one without a name, is left out.
        }
    }
    releaseUnadopted.dismiss();
    OnItemsRefresh(folder, fresh, recursive);
}

std::wstring CLocalFS::FreeName(const std::wstring& folder, const std::wstring& base, const std::wstring& suffix)
{
    std::wstring name = base + suffix;
    for (int number = 1;
         Info(Platform().Join(folder, name)).exists() || Info(Platform().Join(folder, name)).isSymLink(); ++number)
        name.assign(base).append(IntToWString(number)).append(suffix);
    return name;
}

void CLocalFS::CreateNewItem(CAbstractData* folder, int isFolder)
{
    const std::wstring path = GetFullPath(folder);
    if (!folder->IsFolder())
        throw CNotFolderException(path);
    if (path.empty())
        return;
    const std::wstring name = FreeName(path, isFolder ? L"NewFolder" : L"NewFile", L"");
    const std::wstring candidate = Platform().Join(path, name);
    Watcher().SuspendPath(candidate);
    const auto resume = qScopeGuard([&] { Watcher().ResumePath(candidate); });
    if (!LocalDisk().CreatePath(candidate, isFolder)) {
        ShowWarning(L"Cannot create " + name);
        return;
    }
    RefreshItems(folder, 0);
    OnItemCreateNew(folder, name, isFolder);
}

void CLocalFS::CreateFileFromTemplate(CAbstractData* folder, const std::wstring& templateName)
{
    const std::wstring path = GetFullPath(folder);
    if (path.empty())
        return;
    QB::SDK::IFileTemplates& templates = *NotNull(HostMainFrame().GetFileTemplates());
    const std::wstring extension = templates.GetExtension(templateName);
    const std::wstring text = templates.GetText(templateName);
    const std::wstring name = FreeName(path, L"NewFile", L"." + extension);
    const std::wstring candidate = Platform().Join(path, name);
    Watcher().SuspendPath(candidate);
    const auto resume = qScopeGuard([&] { Watcher().ResumePath(candidate); });
    if (!LocalDisk().CreatePath(candidate, false)) {
        ShowWarning(L"Cannot create " + name);
        return;
    }
    // The text is stored in the local 8-bit encoding, but the path is the file system's own: a path converted to that
    // encoding could name another file.
    const std::string bytes = ToEncoded8Bit(text, kLocal8Bit);
    QFile file(ToQString(candidate));
    const bool written =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) &&
        file.flush();
    file.close();
    // A file that would hold less than the template is no new file from it.
    if (!written || file.error() != QFileDevice::NoError) {
        QFile::remove(ToQString(candidate));
        ShowWarning(L"Cannot create " + name);
        RefreshItems(folder, 0);
        return;
    }
    RefreshItems(folder, 0);
    OnItemCreateNew(folder, name, 0);
}

void CLocalFS::DeleteItems(CAbstractItems& items)
{
    if (items.empty())
        throw CListIsEmptyException();
    std::vector<std::wstring> paths;
    CNodesKept kept;
    for (CAbstractData* item : items) {
        const std::wstring path = GetFullPath(item);
        if (!path.empty())
            paths.push_back(path);
        kept.Keep(item);
    }
    Watcher().SuspendPaths(paths);
    const auto resume = qScopeGuard([&] { Watcher().ResumePaths(paths); });
    LocalDisk().DeletePaths(paths, true);
    // The questions ran the event loop: a node may have left the tree meanwhile, and its folder has been listed then.
    CAbstractItems stillShown;
    std::copy_if(items.begin(), items.end(), std::back_inserter(stillShown), &CNodesKept::InTree);
    if (!stillShown.empty())
        OnItemsDeleted(stillShown);
}

void CLocalFS::PasteItems(CAbstractItems& sources, CAbstractData* targetFolder)
{
    const std::wstring targetPath = GetFullPath(targetFolder);
    if (targetPath.empty())
        return;
    CFSTreeItem* targetNode = targetFolder->GetTreeItem();
    CFSManager* targetManager = targetNode ? targetNode->GetFSManager() : nullptr;
    std::vector<std::wstring> localPaths;
    std::vector<CFSTreeItem*> foreignNodes;
    std::vector<std::wstring> watched;
    CNodesKept kept;
    kept.Keep(targetFolder);
    for (CAbstractData* source : sources) {
        ValidateItem(source);
        CFSTreeItem* node = source->GetTreeItem();
        if (node && node->GetFSManager() == targetManager) {
            const std::wstring path = GetFullPath(source);
            if (path.empty())
                continue;
            // The tree sees one node of a folder; a link or a second node can lead into it all the same.
            if (const std::wstring refusal = CopyIntoItselfWarning(path, targetPath, source->GetName());
                !refusal.empty()) {
                ShowWarning(refusal);
                return;
            }
            localPaths.push_back(path);
        } else if (node) {
            foreignNodes.push_back(node);
        }
        watched.push_back(Platform().Join(targetPath, source->GetName()));
        kept.Keep(source);
    }
    Watcher().SuspendPaths(watched);
    const auto resume = qScopeGuard([&] { Watcher().ResumePaths(watched); });
    int batchAnswer = 0;
    if (!localPaths.empty())
        LocalDisk().CopyPaths(localPaths, FolderBeforeName(targetPath), true, &batchAnswer);
    bool first = true;
    for (CFSTreeItem* node : foreignNodes) {
        if (!node->IsInTree() || !CNodesKept::InTree(targetFolder))
            continue;
        if (first && node->GetFSManager()->GetFS()->GetFSType() == QB::Explorer::kConnectionFS)
            node->GetFSManager()->GetFS()->ResetBatchAnswer();
        first = false;
        node->GetFSManager()->CopyToLocal(targetNode, node);
    }
    if (CNodesKept::InTree(targetFolder))
        RefreshItems(targetFolder, 0);
}

void CLocalFS::PasteFiles(CAbstractData* folder, const std::vector<std::wstring>& paths)
{
    const std::wstring folderPath = GetFullPath(folder);
    if (folderPath.empty())
        return;
    for (const std::wstring& path : paths) {
        if (const std::wstring refusal = CopyIntoItselfWarning(path, folderPath, Platform().FileName(path));
            !refusal.empty()) {
            ShowWarning(refusal);
            return;
        }
    }
    CNodesKept kept;
    kept.Keep(folder);
    Watcher().SuspendPaths(paths);
    const auto resume = qScopeGuard([&] { Watcher().ResumePaths(paths); });
    int batchAnswer = 0;
    LocalDisk().CopyPaths(paths, FolderBeforeName(folderPath), true, &batchAnswer);
    if (CNodesKept::InTree(folder))
        RefreshItems(folder, 0);
}

void CLocalFS::CopyToRemote(CAbstractData* remoteFolder, CAbstractData* item)
{
    const std::wstring path = GetFullPath(item);
    ValidateItem(remoteFolder);
    CFSTreeItem* node = NotNull(remoteFolder->GetTreeItem());
    if (!path.empty())
        node->GetFSManager()->UploadFiles(node, {path});
}

void CLocalFS::OpenItems(CAbstractItems& items)
{
    for (CAbstractData* item : items) {
        const std::wstring path = GetFullPath(item);
        if (path.empty())
            continue;
        if (LocalDisk().IsDriveRoot(path) || Info(path).isDir())
            ShowInSystemExplorer(path);
        else
            OnOpenFile(item, path);
    }
}

void CLocalFS::MoveSubtree(CAbstractData* folder, const std::wstring& oldPath, const std::wstring& newPath)
{
    std::vector<CFSTreeItem*> pending;
    if (folder->GetTreeItem())
        pending.push_back(folder->GetTreeItem());
    else
        Local(folder).MoveBelow(oldPath, newPath);
    while (!pending.empty()) {
        CFSTreeItem* node = pending.back();
        pending.pop_back();
        if (auto* data = dynamic_cast<CLocalFSData*>(node->GetData()))
            data->MoveBelow(oldPath, newPath);
        for (QB::Explorer::ITreeItem* child : node->GetChildren())
            if (auto* childNode = dynamic_cast<CFSTreeItem*>(child))
                pending.push_back(childNode);
    }
}

void CLocalFS::RenameItem(CAbstractData* item, const std::wstring& newName)
{
    const std::wstring oldPath = GetFullPath(item);
    if (!Platform().CanRenameInFolder(oldPath)) {
        RestoreRowText(m_owner, item->GetTreeItem(), item->GetName());
        throw CEmptyStringException();
    }
    const size_t separator = Platform().FindLastSeparator(oldPath);
    const std::wstring oldName = oldPath.substr(separator + 1);
    std::wstring newPath = oldPath.substr(0, separator + 1) + newName;
    if (!item->IsFolder() && item->GetName() != oldName) {
        const std::wstring extension = LocalDisk().GetExtension(oldName, false);
        if (!extension.empty())
            newPath += L"." + extension;
    }
    Watcher().SuspendPath(newPath);
    const auto resume = qScopeGuard([&] { Watcher().ResumePath(newPath); });

    // A name with a separator in it would move the entry into another folder.
    const bool renamed = newName.find_first_of(Platform().separators) == std::wstring::npos &&
                         QDir().rename(ToQString(oldPath), ToQString(newPath));
    if (!renamed) {
        ShowWarning(L"Cannot rename " + oldPath + L" to " + newPath);
        RestoreRowText(m_owner, item->GetTreeItem(), item->GetName());
        return;
    }
    if (item->IsFolder()) {
        MoveSubtree(item, oldPath, newPath);
        OnItemRenamed(item, newName, 1);
        return;
    }
    // The listing that follows releases the file's node, so its folder is held on to now.
    CFSTreeItem* node = item->GetTreeItem();
    const std::shared_ptr<CFSTreeItem> folder =
        node && node->GetParentNode() ? node->GetParentNode()->GetKeeper() : nullptr;
    OnItemRenamed(item, newName, 1);
    if (!folder || !folder->IsInTree())
        return;
    const std::wstring shownName = Platform().FileName(newPath);
    for (QB::Explorer::ITreeItem* child : folder->GetChildren()) {
        if (child->GetName() == shownName) {
            SelectInView(m_owner, child);
            break;
        }
    }
}

void ShowInSystemExplorer(const std::wstring& path)
{
    const SCommandLine command = Platform().ShowInFileManager(path);
    QProcess::startDetached(command.program, command.arguments);
}
