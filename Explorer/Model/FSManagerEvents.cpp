#include "Explorer/Model/FSManager.h"

#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/ExplorerEvents.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Model/ModelHub.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <unordered_map>
#include <unordered_set>

using QB::Explorer::CAbstractData;
using QB::Explorer::ITreeItem;

namespace {

/// What tells two entries of one folder apart: the folder flag and the exact name.
struct SEntryKey {
    int isFolder;
    std::wstring name;

    bool operator==(const SEntryKey& other) const { return isFolder == other.isFolder && name == other.name; }
};

struct SEntryKeyHash {
    size_t operator()(const SEntryKey& key) const
    {
        return std::hash<std::wstring>()(key.name) * 31 + std::hash<int>()(key.isFolder);
    }
};

/// The fresh entries by key, each key's entries in listing order, so that every existing child takes the first fresh
/// entry of its key that is still free, as a scan of the fresh list from the front would.
class CFreshIndex {
public:
    explicit CFreshIndex(const CAbstractItems& fresh)
    {
        m_entries.reserve(fresh.size());
        for (size_t index = 0; index < fresh.size(); ++index) {
            ValidateItem(fresh[index]);
            m_entries[{fresh[index]->IsFolder(), fresh[index]->GetName()}].push_back(index);
        }
    }

    /// The index of the fresh entry for the object, taken out of the index; -1 when there is none.
    long long Take(const CAbstractData& data)
    {
        const auto found = m_entries.find({data.IsFolder(), data.GetName()});
        if (found == m_entries.end() || found->second.empty())
            return -1;
        const size_t index = found->second.front();
        found->second.pop_front();
        return static_cast<long long>(index);
    }

private:
    std::unordered_map<SEntryKey, std::deque<size_t>, SEntryKeyHash> m_entries;
};

void ReleaseAll(CAbstractItems& items)
{
    for (CAbstractData*& item : items) {
        if (item)
            std::exchange(item, nullptr)->Release();
    }
    items.clear();
}

} // namespace

bool CFSManager::IsLocalRoot(CFSTreeItem* node)
{
    return !node->GetParentNode() && node->GetName() == QB::Explorer::kLocalRootName;
}

void CFSManager::LetGo(CFSTreeItem* node)
{
    if (node->IsPendingInSubtree()) {
        node->LeaveTree();
        m_parked.push_back(node);
    } else {
        node->Release();
    }
}

void CFSManager::ReleaseIdleParkedNodes()
{
    // A parked node keeps its whole subtree, so it waits for the last command below it as well as for its own.
    std::vector<CFSTreeItem*> idle;
    const auto busy = std::stable_partition(m_parked.begin(), m_parked.end(),
                                            [](CFSTreeItem* node) { return node->IsPendingInSubtree(); });
    idle.assign(busy, m_parked.end());
    m_parked.erase(busy, m_parked.end());
    for (CFSTreeItem* node : idle)
        node->Release();
}

void CFSManager::OnItemsRefresh(CAbstractData* folderData, CAbstractItems& fresh, int recursive)
{
    Q_ASSERT(IsGuiThread());
    // Reports that arrive after a connection's root was deleted find no node to change.
    if (!m_root) {
        ReleaseAll(fresh);
        return;
    }
    // The folder may itself be parked and go with the idle parked nodes; its listing then finds it out of the tree.
    const std::shared_ptr<CFSTreeItem> keepFolder =
        folderData && folderData->GetTreeItem() ? folderData->GetTreeItem()->GetKeeper() : nullptr;
    ReleaseIdleParkedNodes();
    QB::Explorer::IExplorerEvents& events = Events();
    events.OnEnableUpdate(0);
    try {
        CFSTreeItem* folder = nullptr;
        try {
            folder = NodeOf(folderData);
        } catch (...) {
            ReleaseAll(fresh);
            throw;
        }
        // A folder that left the tree while its listing was on the way gets no children: nothing would show them or
        // ever release them with the tree.
        if (!folder->IsInTree()) {
            ReleaseAll(fresh);
        } else {
            MergeListing(folder, fresh);
        }
        if (recursive && folder->IsInTree()) {
            std::vector<std::shared_ptr<CFSTreeItem>> children;
            for (ITreeItem* child : folder->GetChildren())
                children.push_back(static_cast<CFSTreeItem*>(child)->GetKeeper());
            for (const std::shared_ptr<CFSTreeItem>& child : children) {
                if (child->IsInTree())
                    child->GetFSManager()->LoadChildren(child.get(), 0, 0);
            }
        }
    } catch (...) {
        events.OnEnableUpdate(1);
        throw;
    }
    events.OnEnableUpdate(1);
}

void CFSManager::MergeListing(CFSTreeItem* folder, CAbstractItems& fresh)
{
    QB::Explorer::IExplorerEvents& events = Events();
    std::unique_ptr<CFreshIndex> index;
    try {
        index = std::make_unique<CFreshIndex>(fresh);
    } catch (...) {
        ReleaseAll(fresh);
        throw;
    }

    // The children are rebuilt from the old list in one pass; until the pass ends the list holds the children kept so
    // far. When anything throws, the children not yet looked at go back and unused fresh objects are released.
    std::vector<ITreeItem*> old = std::move(folder->m_children);
    folder->m_children.clear();
    folder->m_children.reserve(old.size());
    const bool reportChildren = !IsLocalRoot(folder);
    size_t next = 0;
    CFSTreeItem* leaving = nullptr;
    try {
        for (; next < old.size(); ++next) {
            auto* child = static_cast<CFSTreeItem*>(old[next]);
            ValidateItem(child->GetData());
            if (reportChildren)
                events.OnChangeCanExpand(child);
            const long long found = index->Take(*child->GetData());
            if (found >= 0) {
                child->GetData()->UpdateFrom(fresh[found]);
                std::exchange(fresh[found], nullptr)->Release();
                folder->m_children.push_back(child);
            } else {
                leaving = child;
                events.OnRemoveItem(child);
                leaving = nullptr;
                LetGo(child);
            }
        }
    } catch (...) {
        if (leaving) {
            LetGo(leaving);
            ++next;
        }
        folder->m_children.insert(folder->m_children.end(), old.begin() + static_cast<std::ptrdiff_t>(next), old.end());
        ReleaseAll(fresh);
        throw;
    }

    CAbstractItems adopted;
    std::vector<ITreeItem*> added;
    try {
        for (CAbstractData*& data : fresh) {
            if (!data)
                continue;
            added.push_back(CFSTreeItem::Create(this, folder, data));
            adopted.push_back(std::exchange(data, nullptr));
        }
    } catch (...) {
        ReleaseAll(fresh);
        fresh = std::move(adopted);
        throw;
    }
    fresh = std::move(adopted);
    if (!added.empty())
        events.OnAddList(added);
    events.OnChangeCanExpand(folder);
}

void CFSManager::OnItemRenamed(CAbstractData* data, std::wstring newName, int relist)
{
    if (!m_root)
        return;
    CFSTreeItem* node = NodeOf(data);
    // A listing below may release the node; its data stays readable while it is kept.
    const std::shared_ptr<CFSTreeItem> keep = node->GetKeeper();
    const CItemHandle handle = node->GetHandle();
    const bool isFolder = data->IsFolder() != 0;
    const bool nameChanged = data->GetName() != newName;
    if (isFolder) {
        data->SetName(newName);
        Events().OnRenameItem(node);
    }
    const bool isRoot = node->IsRoot() != 0;
    if (isRoot) {
        if (CFSTreeItem* parent = node->GetParentNode())
            parent->GetFSManager()->GetFS()->RenameConnection(node);
        // The grid may still show the connection under its old name, which its next edit would give back. It is
        // shown again once the rename is done, outside the edit or key press that led here.
        if (nameChanged)
            QTimer::singleShot(0, QCoreApplication::instance(), [handle] {
                if (auto* renamed = dynamic_cast<CFSTreeItem*>(handle.Get()))
                    renamed->GetFSManager()->OnItemPropertyChanged(renamed->GetData());
            });
    } else if (CFSTreeItem* parent = node->GetParentNode()) {
        const std::shared_ptr<CFSTreeItem> keepParent = parent->GetKeeper();
        GetFS()->RefreshItems(parent->GetData(), 0);
        const std::vector<ITreeItem*>& siblings = parent->GetChildren();
        if (handle.Get() && std::find(siblings.begin(), siblings.end(), node) != siblings.end())
            Events().OnItemImageChanged(node);
    }
    if (relist && isFolder && !isRoot && handle.Get())
        GetFS()->RefreshItems(data, 1);
}

void CFSManager::OnItemsDeleted(CAbstractItems& items)
{
    if (!m_root)
        return;
    std::vector<CItemHandle> parents;
    std::unordered_set<CFSTreeItem*> seen;
    for (CAbstractData* data : items) {
        CFSTreeItem* node = NodeOf(data);
        if (node->IsRoot()) {
            CFSManager* connection = node->GetFSManager();
            CFSTreeItem* serversRoot = node->GetParentNode();
            CFSManager* servers = serversRoot ? serversRoot->GetFSManager() : nullptr;
            // A connection root goes at once with everything below it; the rest of the list lay inside it.
            Events().OnRemoveItem(node);
            if (CFSTreeItem* parent = node->GetParentNode()) {
                parent->GetFSManager()->GetFS()->RemoveConnection(node);
                std::vector<ITreeItem*>& siblings = parent->m_children;
                siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
            }
            node->Release();
            // The connection's file system is on the stack that reported the deletion, so its worker is ended, and
            // the sub-manager released, once that stack has unwound; a servers manager that is gone by then has
            // released it already.
            if (servers && servers != this) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [servers, connection, alive = std::weak_ptr<char>(servers->m_life)] {
                        if (alive.lock())
                            servers->ReleaseConnectionManager(connection);
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
        CFSTreeItem* parent = NotNull(node->GetParentNode());
        if (seen.insert(parent).second)
            parents.push_back(parent->GetHandle());
    }
    // Each listing may change the tree, so the parents are looked up again before each.
    for (const CItemHandle& handle : parents) {
        if (auto* parent = static_cast<CFSTreeItem*>(handle.Get()))
            GetFS()->RefreshItems(parent->GetData(), 0);
    }
}

void CFSManager::OnItemCreateNew(CAbstractData* folderData, std::wstring name, int isFolder)
{
    if (!m_root)
        return;
    CFSTreeItem* folder = NodeOf(folderData);
    CheckNotEmpty(name);
    CAbstractItems children;
    children.reserve(folder->GetChildren().size());
    for (ITreeItem* child : folder->GetChildren())
        children.push_back(static_cast<CFSTreeItem*>(child)->GetData());
    const int found = GetFS()->FindItemByName(children, name, isFolder);
    if (found < 0)
        return;
    auto* child = static_cast<CFSTreeItem*>(folder->GetChildren()[found]);
    child->SetListed();
    Events().OnChangeCanExpand(child);
    Events().ExpandITreeItem(child, 1, 1);
}

void CFSManager::OnOpenFile(CAbstractData* data, std::wstring localPath)
{
    if (!m_root)
        return;
    CheckNotEmpty(localPath);
    CFSTreeItem* node = NodeOf(data);
    const std::shared_ptr<CFSTreeItem> keep = node->GetKeeper();
    const CItemHandle handle = node->GetHandle();
    QB::SDK::IDocument* document = Hub().AppOpenFile(localPath);
    // The host's warning runs the event loop, and a node that left the tree meanwhile links nothing.
    if (handle.Get())
        node->LinkDocument(document);
}

void CFSManager::OnAddConnection(CAbstractData* serversRoot, CConnectionRecord* record)
{
    NotNull(record);
    if (!m_root)
        return;
    CFSTreeItem* parent = NodeOf(serversRoot);
    auto* manager = new CFSManager(m_explorer, parent, record);
    m_connectionManagers.push_back(manager);
    Events().OnAddItem(manager->GetRoot());
}

void CFSManager::OnConnectionStateChanged(int)
{
    if (m_root)
        Events().OnItemImageChanged(m_root);
}

void CFSManager::OnItemPropertyChanged(CAbstractData* data)
{
    if (m_root)
        Events().OnChangeProperty(NodeOf(data));
}

void CFSManager::ReleaseConnectionManager(CFSManager* connection)
{
    const auto found = std::find(m_connectionManagers.begin(), m_connectionManagers.end(), connection);
    if (found == m_connectionManagers.end())
        return;
    m_connectionManagers.erase(found);
    connection->Release();
}
