#include "Explorer/PathView.h"

#include "Explorer/Commands/CommandIds.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Common/ItemHandle.h"
#include "Explorer/Model/AbstractFS.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Model/ItemGroups.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "Lib/PlatformRules.h"
#include "Lib/Strings.h"
#include "LocalFS/Disk/LocalFSFactory.h"
#include "SDK/Command.h"
#include "SDK/Progress.h"

#include <QFileDialog>

#include <map>

using namespace QB::Explorer;
using QB::SDK::ICommandUI;

namespace {

struct SCommandHandler {
    unsigned id;
    void (CPathView::*handler)();
};

constexpr SCommandHandler kCommandHandlers[] = {
    {CmdOptions, &CPathView::OnPVOptions},
    {CmdModify, &CPathView::OnPVModify},
    {CmdRefreshSelected, &CPathView::OnPVRefreshSelected},
    {CmdCopy, &CPathView::OnPVMenuCopy},
    {CmdPaste, &CPathView::OnPVMenuPaste},
    {CmdUploadFolder, &CPathView::OnPVMenuUploadFolderToFolder},
    {CmdUploadFile, &CPathView::OnPVMenuUploadFileToFolder},
    {CmdDownload, &CPathView::OnPVMenuDownLoad},
    {CmdOpen, &CPathView::OnPVMenuOpen},
    {CmdRename, &CPathView::OnPVMenuRename},
    {CmdNewFile, &CPathView::OnPVMenuNewFile},
    {CmdNewFolder, &CPathView::OnPVMenuNewFolder},
    {CmdDelete, &CPathView::OnPVMenuDelete},
    {CmdConnect, &CPathView::OnPVMenuConnect},
    {CmdDisconnect, &CPathView::OnPVMenuDisconnect},
};

CFSTreeItem* AsNode(ITreeItem* item)
{
    return dynamic_cast<CFSTreeItem*>(item);
}

/// The nodes of a selection, remembered across a dialog, which runs the event loop and so may see them go.
class CRememberedNodes {
public:
    explicit CRememberedNodes(const std::vector<ITreeItem*>& items)
    {
        for (ITreeItem* item : items)
            if (CFSTreeItem* node = AsNode(item))
                m_handles.push_back(node->GetHandle());
    }

    /// Calls the action on each node still in the tree when its turn comes.
    template <class Action>
    void ForEach(Action action) const
    {
        for (const CItemHandle& handle : m_handles)
            if (CFSTreeItem* node = AsNode(handle.Get()))
                action(node);
    }

    std::vector<CFSTreeItem*> Alive() const
    {
        std::vector<CFSTreeItem*> nodes;
        for (const CItemHandle& handle : m_handles)
            if (CFSTreeItem* node = AsNode(handle.Get()))
                nodes.push_back(node);
        return nodes;
    }

private:
    std::vector<CItemHandle> m_handles;
};

void UploadInto(CFSTreeItem* target, const std::vector<std::wstring>& localPaths)
{
    CFSManager* manager = target->GetFSManager();
    manager->GetFS()->ResetBatchAnswer();
    manager->UploadFiles(target, localPaths);
    target->RefreshTree();
}

} // namespace

void CPathView::OnCommand(unsigned id)
{
    if (IsSortCommand(id)) {
        SortBy(SortOrderOf(id));
        return;
    }
    for (const SCommandHandler& entry : kCommandHandlers)
        if (entry.id == id) {
            (this->*entry.handler)();
            return;
        }
}

void CPathView::OnUpdateCommandUI(unsigned id, ICommandUI* ui)
{
    if (id == CmdModify || id > kLastCommandId)
        return;
    if (id == CmdPaste) {
        OnUpdatePVMenuPaste(ui);
        return;
    }
    ui->Enable(true);
    if (IsSortCommand(id))
        CheckSortEntry(SortOrderOf(id), ui);
}

void CPathView::OnSortCommand(unsigned id)
{
    if (IsSortCommand(id))
        SortBy(SortOrderOf(id));
}

void CPathView::OnSortCommandUpdateUI(unsigned id, ICommandUI* ui)
{
    if (IsSortCommand(id))
        CheckSortEntry(SortOrderOf(id), ui);
}

void CPathView::SortBy(int order)
{
    m_sortOrder = order;
    OnChangeSortOrder();
}

void CPathView::CheckSortEntry(int order, ICommandUI* ui) const
{
    ui->SetCheck(m_sortOrder == order);
}

void CPathView::OnRefreshCommand()
{
    OnPVRefresh();
}

void CPathView::OnPropertiesCommand()
{
    OnPVOptions();
}

void CPathView::OnRefreshSelectedCommand()
{
    OnPVRefreshSelected();
}

void CPathView::OnModifyCommand()
{
    OnPVModify();
}

void CPathView::OnNewConnectionCmd()
{
    if (m_serversManager)
        m_serversManager->CreateNew(m_serversManager->GetRoot(), 1);
}

void CPathView::OnSetFBView(int table)
{
    if (m_viewHolder)
        m_viewHolder->SetFBView(table != 0);
}

void CPathView::OnOnModifyCommandUpdateUI(ICommandUI* ui)
{
    bool enable = false;
    if (m_viewHolder) {
        std::vector<ITreeItem*> items;
        m_viewHolder->GetSelectedItems(items, 0);
        ITreeItem* serversRoot = GetServersRoot();
        enable = items.size() == 1 && items[0] && serversRoot && items[0]->GetParent() == serversRoot &&
                 items[0]->GetName() != kCreateNewName;
    }
    ui->Enable(enable);
}

std::vector<ITreeItem*> CPathView::SelectedItems() const
{
    std::vector<ITreeItem*> items;
    if (m_viewHolder)
        m_viewHolder->GetSelectedItems(items, 0);
    // A row that shows no node has nothing to act on.
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    return items;
}

std::vector<ITreeItem*> CPathView::SelectedItemsOrFolder() const
{
    std::vector<ITreeItem*> items;
    if (m_viewHolder)
        m_viewHolder->GetSelectedItemsOrFolder(items, 0);
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    return items;
}

void CPathView::OnPVOptions()
{
    const std::vector<ITreeItem*> items = SelectedItemsOrFolder();
    if (items.empty())
        return;
    items.front()->ShowProperties();
    m_propertyManager.ShowOptions();
}

void CPathView::OnPVModify()
{
    if (!m_viewHolder)
        return;
    const CRememberedNodes nodes(SelectedItems());
    if (nodes.Alive().empty())
        return;
    // Each connection dialog runs the event loop, so every node is looked up again before its turn.
    nodes.ForEach([](CFSTreeItem* node) { node->ModifyConnection(); });
    if (m_serversManager)
        m_serversManager->SaveConnections();
}

void CPathView::OnPVRefreshSelected()
{
    // A listing may take later entries of the selection away.
    CRememberedNodes(SelectedItemsOrFolder()).ForEach([](CFSTreeItem* node) { node->RefreshItem(); });
}

void CPathView::OnPVRefresh()
{
    std::vector<ITreeItem*> roots;
    GetRootItems(roots);
    for (ITreeItem* root : roots)
        root->RefreshTree();
}

void CPathView::OnPVMenuCopy()
{
    const std::vector<ITreeItem*> items = SelectedItems();
    if (items.empty())
        return;
    std::vector<std::wstring> paths;
    std::map<std::wstring, CItemHandle> known;
    for (ITreeItem* item : items) {
        CFSTreeItem* node = AsNode(item);
        if (!node)
            continue;
        const std::wstring url = node->GetFSManager()->GetDocumentURL(node);
        if (url.empty())
            continue;
        paths.push_back(url);
        known[url] = node->GetHandle();
    }
    ILocalFileSystem& disk = LocalDisk();
    disk.RemoveNestedPaths(paths);
    disk.CopyToClipboard(paths, known);
}

void CPathView::OnPVMenuPaste()
{
    const CRememberedNodes targets(SelectedItemsOrFolder());
    if (targets.Alive().empty())
        return;
    std::vector<std::wstring> paths;
    std::vector<ITreeItem*> known;
    LocalDisk().GetClipboardFiles(paths, known);
    // Uploads and copies may ask questions, and a question runs the event loop: the copied nodes are looked up again
    // for each target, and one that has gone meanwhile is passed as null, which the paste refuses with a warning.
    std::vector<CItemHandle> copied;
    copied.reserve(known.size());
    for (ITreeItem* item : known)
        copied.push_back(MakeItemHandle(item));
    const std::vector<CFSTreeItem*> alive = targets.Alive();
    if (alive.empty())
        return;
    alive.front()->GetFSManager()->SetBatchStart();
    targets.ForEach([&](CFSTreeItem* target) { target->GetFSManager()->UploadFiles(target, paths); });
    targets.ForEach([&](CFSTreeItem* target) {
        std::vector<ITreeItem*> sources;
        sources.reserve(copied.size());
        for (const CItemHandle& handle : copied)
            sources.push_back(handle.Get());
        target->Paste(sources);
    });
}

void CPathView::OnPVMenuUploadFolderToFolder()
{
    if (!m_viewHolder)
        return;
    const CRememberedNodes target({m_viewHolder->GetCurrentItem()});
    if (target.Alive().empty())
        return;
    const QString folder =
        QFileDialog::getExistingDirectory(HostMainWindow(), QString(), QString(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    const std::vector<CFSTreeItem*> alive = target.Alive();
    if (!alive.empty())
        UploadInto(alive.front(), {ToWString(QDir::toNativeSeparators(folder))});
}

void CPathView::OnPVMenuUploadFileToFolder()
{
    if (!m_viewHolder)
        return;
    const CRememberedNodes target({m_viewHolder->GetCurrentItem()});
    if (target.Alive().empty())
        return;
    const QStringList files = QFileDialog::getOpenFileNames(HostMainWindow(), QStringLiteral("Files"));
    if (files.isEmpty())
        return;
    std::vector<std::wstring> paths;
    for (const QString& file : files)
        paths.push_back(ToWString(QDir::toNativeSeparators(file)));
    const std::vector<CFSTreeItem*> alive = target.Alive();
    if (!alive.empty())
        UploadInto(alive.front(), paths);
}

void CPathView::OnPVMenuDownLoad()
{
    if (!m_viewHolder)
        return;
    const CRememberedNodes items(SelectedItems());
    if (items.Alive().empty())
        return;
    const QString chosen =
        QFileDialog::getExistingDirectory(HostMainWindow(), QString(), QString(), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return;
    std::wstring folder = Platform().WithNativeSeparators(ToWString(chosen));
    // A drive's root keeps its separator.
    if (ToQString(folder).size() > 3)
        folder = Platform().WithoutTrailingSeparators(folder);

    const CRememberedNodes target({GetItemByPath(folder, nullptr)});
    bool first = true;
    for (CFSTreeItem* item : items.Alive()) {
        try {
            CFSManager* manager = item->GetFSManager();
            if (std::exchange(first, false))
                manager->GetFS()->ResetBatchAnswer();
            const std::vector<CFSTreeItem*> local = target.Alive();
            if (!local.empty())
                manager->CopyToLocal(local.front(), item);
            else
                manager->DownloadTo(item, folder, 0);
        } catch (const CBaseException&) {
            // One entry that cannot be fetched does not hold up the others.
        }
    }
    for (CFSTreeItem* local : target.Alive())
        local->RefreshTree();
}

void CPathView::OnPVMenuOpen()
{
    // Opening may run the event loop, and a listing may take later entries of the selection away.
    CRememberedNodes(SelectedItems()).ForEach([](CFSTreeItem* node) {
        if (node->GetChildren().empty())
            node->Open();
        else
            node->Expand();
    });
}

void CPathView::OnPVMenuRename()
{
    if (!m_viewHolder)
        return;
    if (CFSTreeItem* node = AsNode(m_viewHolder->GetSelectedItem()))
        OnInitRenameItem(node);
}

void CPathView::OnPVMenuNewFile()
{
    if (!m_viewHolder)
        return;
    if (CFSTreeItem* node = AsNode(m_viewHolder->GetCurrentItem()))
        node->GetFSManager()->CreateNew(node, 0);
}

void CPathView::OnPVMenuNewFolder()
{
    if (!m_viewHolder)
        return;
    if (CFSTreeItem* node = AsNode(m_viewHolder->GetCurrentItem()))
        node->GetFSManager()->CreateNew(node, 1);
}

void CPathView::OnPVMenuDelete()
{
    const std::vector<ITreeItem*> items = SelectedItems();
    if (items.empty())
        return;
    // Every group is gathered before the first delete, which may take nodes of the others away.
    const CItemGroups groups(items);
    std::vector<std::pair<CFSManager*, CRememberedNodes>> byManager;
    for (int index = 0; index < groups.GetCount(); ++index) {
        CFSManager* manager = groups.GetManager(index);
        std::vector<ITreeItem*> group;
        for (ITreeItem* item : items)
            if (CFSTreeItem* node = AsNode(item); node && node->GetFSManager() == manager)
                group.push_back(item);
        byManager.emplace_back(manager, CRememberedNodes(group));
    }
    for (const auto& [manager, group] : byManager) {
        std::vector<ITreeItem*> alive;
        group.ForEach([&](CFSTreeItem* node) { alive.push_back(node); });
        if (!alive.empty())
            manager->Delete(alive);
    }
}

void CPathView::OnPVMenuConnect()
{
    if (!m_viewHolder)
        return;
    if (CFSTreeItem* node = AsNode(m_viewHolder->GetSelectedItem()))
        node->GetFSManager()->Connect();
}

void CPathView::OnPVMenuDisconnect()
{
    if (!m_viewHolder)
        return;
    if (CFSTreeItem* node = AsNode(m_viewHolder->GetSelectedItem()))
        node->GetFSManager()->GetFS()->Disconnect();
}

void CPathView::OnPVMenuSortByName(bool ascending)
{
    SortBy(ascending ? 0 : 4);
}

void CPathView::OnPVMenuSortByType(bool ascending)
{
    SortBy(ascending ? 1 : 5);
}

void CPathView::OnPVMenuSortBySize(bool ascending)
{
    SortBy(ascending ? 2 : 6);
}

void CPathView::OnPVMenuSortByDate(bool ascending)
{
    SortBy(ascending ? 3 : 7);
}

void CPathView::OnUpdatePVMenuSortByName(ICommandUI* ui)
{
    ui->Enable(true);
    CheckSortEntry(0, ui);
}

void CPathView::OnUpdatePVMenuSortByType(ICommandUI* ui)
{
    ui->Enable(true);
    CheckSortEntry(1, ui);
}

void CPathView::OnUpdatePVMenuSortBySize(ICommandUI* ui)
{
    ui->Enable(true);
    CheckSortEntry(2, ui);
}

void CPathView::OnUpdatePVMenuSortByDate(ICommandUI* ui)
{
    ui->Enable(true);
    CheckSortEntry(3, ui);
}

void CPathView::OnUpdatePVMenuPaste(ICommandUI* ui)
{
    ui->Enable(LocalDisk().CanPaste());
}

#define QB_ALWAYS_ENABLED(name)                                                                                        \
    void CPathView::name(ICommandUI* ui)                                                                               \
    {                                                                                                                  \
        ui->Enable(true);                                                                                              \
    }
QB_ALWAYS_ENABLED(OnUpdatePVMenuConnect)
QB_ALWAYS_ENABLED(OnUpdatePVMenuCopy)
QB_ALWAYS_ENABLED(OnUpdatePVMenuDelete)
QB_ALWAYS_ENABLED(OnUpdatePVMenuDisconnect)
QB_ALWAYS_ENABLED(OnUpdatePVMenuDownLoad)
QB_ALWAYS_ENABLED(OnUpdatePVMenuNewFile)
QB_ALWAYS_ENABLED(OnUpdatePVMenuNewFolder)
QB_ALWAYS_ENABLED(OnUpdatePVMenuOpen)
QB_ALWAYS_ENABLED(OnUpdatePVMenuRename)
QB_ALWAYS_ENABLED(OnUpdatePVMenuUploadFileToFolder)
QB_ALWAYS_ENABLED(OnUpdatePVMenuUploadFolderToFolder)
QB_ALWAYS_ENABLED(OnUpdatePVOptions)
QB_ALWAYS_ENABLED(OnUpdatePVPreview)
QB_ALWAYS_ENABLED(OnUpdatePVRefresh)
#undef QB_ALWAYS_ENABLED
