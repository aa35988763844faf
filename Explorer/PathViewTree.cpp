#include "Explorer/PathView.h"

#include "Components/ServersFS.h"

#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Model/ItemGroups.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "Lib/Strings.h"
#include "SDK/Application.h"
#include "SDK/DockManager.h"
#include "SDK/Document.h"
#include "SDK/DocumentManager.h"
#include "SDK/MainFrame.h"

#include <algorithm>
#include <iterator>

using namespace QB::Explorer;

namespace {

enum ESortKey { ByName = 0, ByType = 1, BySize = 2, ByDate = 3 };
constexpr int kSortOrders = 8;

int Sign(qint64 a, qint64 b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// The views register themselves and leave again when they are destroyed, so every handler here is alive.

void CPathView::AddEventsHandler(IExplorerEvents* handler)
{
    m_handlers.Add(handler);
}

bool CPathView::RemoveEventsHandler(IExplorerEvents* handler)
{
    return m_handlers.Remove(handler);
}

void CPathView::OnImagesChanged() {}

void CPathView::OnItemImageChanged(ITreeItem* item)
{
    m_handlers.Notify(&IExplorerEvents::OnItemImageChanged, item);
}

void CPathView::OnAddItem(ITreeItem* item)
{
    m_handlers.Notify(&IExplorerEvents::OnAddItem, item);
}

void CPathView::OnAddList(const std::vector<ITreeItem*>& items)
{
    m_handlers.Notify(&IExplorerEvents::OnAddList, items);
}

void CPathView::OnRemoveItem(ITreeItem* item)
{
    m_handlers.Notify(&IExplorerEvents::OnRemoveItem, item);
}

void CPathView::OnRemoveList(const std::vector<ITreeItem*>& items)
{
    m_handlers.Notify(&IExplorerEvents::OnRemoveList, items);
}

void CPathView::OnRenameItem(ITreeItem* item)
{
    m_handlers.Notify(&IExplorerEvents::OnRenameItem, item);
}

void CPathView::OnInitRenameItem(ITreeItem* item)
{
    if (m_viewHolder)
        m_viewHolder->InitRenameItem(item);
}

void CPathView::OnChangeCanExpand(ITreeItem* item)
{
    m_handlers.Notify(&IExplorerEvents::OnChangeCanExpand, item);
}

void CPathView::OnEnableUpdate(int enable)
{
    m_handlers.Notify(&IExplorerEvents::OnEnableUpdate, enable);
}

void CPathView::OnChangeProperty(ITreeItem* item)
{
    m_handlers.Notify(&IExplorerEvents::OnChangeProperty, item);
}

void CPathView::OnChangeSortOrder()
{
    m_handlers.Notify(&IExplorerEvents::OnChangeSortOrder);
}

void CPathView::ExpandITreeItem(ITreeItem* item, int edit, int unused)
{
    if (m_viewHolder)
        m_viewHolder->ExpandITreeItem(item, edit, unused);
}

void CPathView::SetCompareType(int order)
{
    m_sortOrder = order;
    OnChangeSortOrder();
}

void CPathView::GetRootItems(std::vector<ITreeItem*>& out)
{
    for (CFSManager* manager : m_managers)
        out.push_back(NotNull(manager)->GetRoot());
}

ITreeItem* CPathView::GetServersRoot() const
{
    return m_serversManager ? m_serversManager->GetRoot() : nullptr;
}

SSortKey CPathView::GetSortKey(ITreeItem* item) const
{
    SSortKey key;
    key.itemType = item->GetItemType();
    key.name = ToQString(item->GetName());
    auto* node = dynamic_cast<CFSTreeItem*>(item);
    if (!node || m_sortOrder < 0 || m_sortOrder >= kSortOrders)
        return key;
    CFSManager* manager = node->GetFSManager();
    switch (m_sortOrder % 4) {
    case ByType:
        key.extension = ToQString(manager->GetExtension(node));
        break;
    case BySize:
        key.size = manager->GetSize(node);
        break;
    case ByDate:
        key.modified = manager->GetModifiedMSecs(node);
        break;
    default:
        break;
    }
    return key;
}

int CPathView::CompareSortKeys(const SSortKey& a, const SSortKey& b) const
{
    if (m_sortOrder < 0 || m_sortOrder >= kSortOrders)
        return 0;
    int result = 0;
    switch (m_sortOrder % 4) {
    case ByType:
        result = a.extension.compare(b.extension, Qt::CaseInsensitive);
        break;
    case BySize:
        result = Sign(a.size, b.size);
        break;
    case ByDate:
        result = Sign(a.modified, b.modified);
        break;
    default:
        break;
    }
    if (result == 0)
        result = a.name.compare(b.name, Qt::CaseInsensitive);
    // The descending orders turn the tie-break round as well.
    return m_sortOrder >= 4 ? -result : result;
}

int CPathView::CompareItems(ITreeItem* a, ITreeItem* b)
{
    return CompareSortKeys(GetSortKey(NotNull(a)), GetSortKey(NotNull(b)));
}

ITreeItem* CPathView::GetItemByPath(const std::wstring& path, ITreeItem* start)
{
    if (!start) {
        std::vector<ITreeItem*> roots;
        GetRootItems(roots);
        for (ITreeItem* root : roots)
            if (root->GetName() != kServersRootName) {
                start = root;
                break;
            }
        if (!start)
            return nullptr;
    }
    return FindLoadedItem(path, start);
}

ITreeItem* CPathView::FindLoadedItem(const std::wstring& path, ITreeItem* start) const
{
    if (start->GetFullPath() == path)
        return start;
    for (ITreeItem* child : start->GetChildren())
        if (ITreeItem* found = FindLoadedItem(path, child))
            return found;
    return nullptr;
}

void CPathView::GetServersStringList(std::vector<std::wstring>& out)
{
    if (ITreeItem* serversRoot = GetServersRoot())
        for (ITreeItem* child : serversRoot->GetChildren())
            out.push_back(child->GetName());
}

ITreeItem* CPathView::FindServerByName(const std::wstring& name)
{
    if (ITreeItem* serversRoot = GetServersRoot())
        for (ITreeItem* child : serversRoot->GetChildren())
            if (child->GetConnectionName() == name)
                return child;
    return nullptr;
}

std::vector<IFSManager*> CPathView::GetFtpFsManagers()
{
    std::vector<IFSManager*> managers;
    if (m_serversManager)
        for (CFSManager* manager : m_serversManager->GetConnectionManagers())
            if (manager)
                managers.push_back(manager);
    return managers;
}

CServersFS* CPathView::GetServersFS()
{
    return m_serversManager ? dynamic_cast<CServersFS*>(m_serversManager->GetFS()) : nullptr;
}

int CPathView::CanRenameRoot(const std::wstring& oldName, const std::wstring& newName)
{
    CServersFS* servers = GetServersFS();
    return servers ? servers->CanRenameRoot(oldName, newName) : 0;
}

QMenu* CPathView::ProcessContextMenu(std::vector<ITreeItem*>& items, QWidget* widget, const QPoint& point)
{
    if (items.empty())
        return nullptr;
    CItemGroups groups(items);
    if (groups.GetCount() != 1)
        return nullptr;
    // A row that shows no node is left out of the selection, as the grouping leaves it out.
    std::vector<ITreeItem*> nodes;
    std::copy_if(items.begin(), items.end(), std::back_inserter(nodes), [](ITreeItem* item) { return item; });
    return groups.GetManager(0)->GetContextMenu(nodes, widget, point);
}

QMenu* CPathView::ProcessNoItemContextMenu(ITreeItem* item, QWidget* widget, const QPoint& point)
{
    auto* node = dynamic_cast<CFSTreeItem*>(NotNull(item));
    if (!node)
        return nullptr;
    return node->GetFSManager()->GetNoItemContextMenu(item, widget, point);
}

void CPathView::ShowFileInTree(const std::wstring& localPath, const std::wstring& remoteLink)
{
    if (!m_viewHolder)
        return;
    if (m_panel)
        HostMainFrame().GetDockManager()->ShowPanel(m_panel, 1);
    m_viewHolder->ShowFileInTree(localPath, remoteLink);
}

void CPathView::NavigateToFtpServers()
{
    if (!m_panel || !m_viewHolder)
        return;
    HostMainFrame().GetDockManager()->ShowPanel(m_panel, 1);
    std::vector<ITreeItem*> roots;
    GetRootItems(roots);
    for (ITreeItem* root : roots)
        if (root->GetName() == kServersRootName) {
            m_viewHolder->SelectItem(root, 1);
            return;
        }
}

void CPathView::ShowCurrFileInTree()
{
    try {
        QB::SDK::IApplication* application = m_application ? m_application : &HostApplication();
        if (QB::SDK::IStandartDocument* document = application->GetDocumentManager()->GetActiveDocument())
            ShowFileInTree(document->GetPath(), document->GetRemoteLink());
    } catch (...) {
        // Finding the file is a convenience; when it fails the tree simply stays as it was.
    }
}
