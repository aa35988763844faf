/*
 * Carries out tree commands by turning nodes into their data objects and handing these to the file
 * system that GetFS returns. Loading, refreshing, creating and pasting may list a folder first,
 * and a listing can change the tree, so a node needed after it is held by a keeper taken before.
 * Loading, refreshing and stopping cross into the managers of nodes further down, while the path
 * search stays with this manager's own nodes.
 */
#include "Explorer/Model/FSManager.h"

#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/MessageBoxes.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Lib/Strings.h"
#include "SDK/Base.h"

#include <QCursor>
#include <QGuiApplication>

#include <unordered_set>

using QB::Explorer::CAbstractData;
using QB::Explorer::ITreeItem;

namespace {

using CKeepers = std::vector<std::shared_ptr<CFSTreeItem>>;

/// The children of a node as they are now, kept in memory, since listing one may change the tree.
CKeepers KeepChildren(CFSTreeItem* node)
{
    CKeepers children;
    children.reserve(node->GetChildren().size());
    for (ITreeItem* child : node->GetChildren())
        children.push_back(static_cast<CFSTreeItem*>(child)->GetKeeper());
    return children;
}

bool HasAncestorAmong(const CFSTreeItem* node, const std::unordered_set<const CFSTreeItem*>& nodes)
{
    // The walk starts at the parent, so a node that is itself in the set does not count as its own
    // ancestor. Delete relies on this, as its set contains the very nodes it asks about.
    for (const CFSTreeItem* parent = node->GetParentNode(); parent; parent = parent->GetParentNode()) {
        if (nodes.count(parent))
            return true;
    }
    return false;
}

} // namespace

void CFSManager::ListNode(CFSTreeItem* node, int recursive)
{
    // Set before the request, so code that runs inside RefreshItems already sees the node as
    // listed.
    node->SetListed();
    // The connection's file system restores the cursor when the listing has arrived.
    if (GetFS()->GetFSType() == QB::Explorer::kConnectionFS)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    GetFS()->RefreshItems(node->GetData(), recursive);
}

void CFSManager::LoadChildren(CFSTreeItem* node, int listedState, int recursive)
{
    NotNull(node);
    // listedState names the state in which there is nothing to do: with 1 a listed node is
    // skipped, with 0 an unlisted one. A recursive call ignores it and lists in either case.
    if (!recursive && node->IsListed() == listedState)
        return;
    const std::shared_ptr<CFSTreeItem> keep = node->GetKeeper();
    ListNode(node, recursive);
    if (!recursive)
        return;
    for (const std::shared_ptr<CFSTreeItem>& child : KeepChildren(node)) {
        // Listing an earlier sibling may have taken this child out of the tree; the keeper leaves
        // it readable, but it must not be listed any more. The child's own manager is asked, since
        // it may differ from this one.
        if (child->IsInTree())
            child->GetFSManager()->LoadChildren(child.get(), 1, recursive);
    }
}

void CFSManager::RefreshTree(CFSTreeItem* node)
{
    // An unlisted node ends the walk on its branch. With A listed and its child B not, A is listed
    // again and B stays untouched.
    if (!NotNull(node)->IsListed())
        return;
    const std::shared_ptr<CFSTreeItem> keep = node->GetKeeper();
    node->GetFSManager()->ListNode(node, 0);
    for (const std::shared_ptr<CFSTreeItem>& child : KeepChildren(node)) {
        if (child->IsInTree() && child->IsListed())
            RefreshTree(child.get());
    }
}

void CFSManager::CreateNew(CFSTreeItem* node, int isFolder)
{
    // For a file the new entry goes into its parent folder; a file without a parent makes NotNull
    // throw.
    CFSTreeItem* folder = NotNull(node)->IsFolder() ? node : NotNull(node->GetParentNode());
    const std::shared_ptr<CFSTreeItem> keep = folder->GetKeeper();
    if (!folder->IsListed())
        ListNode(folder, 0);
    GetFS()->CreateNewItem(folder->GetData(), isFolder);
}

void CFSManager::Paste(const std::vector<ITreeItem*>& sources, CFSTreeItem* target)
{
    // A folder dropped onto a file inside it goes into the file's folder, but to the user it went below itself.
    const CFSTreeItem* given = NotNull(target);
    if (!target->IsFolder())
        target = NotNull(target->GetParentNode());

    // A source that has left the tree, even one that a command still keeps in memory, is no longer the entry the user
    // copied.
    CKeepers kept;
    std::unordered_set<const CFSTreeItem*> keptNodes;
    for (ITreeItem* source : sources) {
        auto* node =
            source && source->GetAliveMarker() == QB::Base::kAlive ? dynamic_cast<CFSTreeItem*>(source) : nullptr;
        if (!node || !node->IsInTree()) {
            ShowWarning(QStringLiteral("Can not find item!!!"));
            return;
        }
        // Pasting a folder covers what is below it: with A kept, a following A/x is skipped.
        if (HasAncestorAmong(node, keptNodes))
            continue;
        kept.push_back(node->GetKeeper());
        keptNodes.insert(node);
    }

    CAbstractItems data;
    for (const std::shared_ptr<CFSTreeItem>& source : kept) {
        // IsDescendantOf also holds for the node itself, so both A pasted onto A and A pasted into
        // A/B are refused. PasteItems has not been called yet, so one such source cancels the
        // whole paste.
        if (target->IsDescendantOf(source.get())) {
            const std::wstring where = source.get() == given ? L"' into itself" : L"' into child directory";
            ShowWarning(L"Cannot copy directory '" + source->GetName() + where);
            return;
        }
        data.push_back(source->GetData());
    }
    if (data.empty())
        return;
    // The listing may drop the target or a source from the tree. This keeper and those in kept
    // hold the nodes, and with them the bare data pointers, until PasteItems returns.
    const std::shared_ptr<CFSTreeItem> keepTarget = target->GetKeeper();
    if (!target->IsListed())
        ListNode(target, 0);
    GetFS()->PasteItems(data, target->GetData());
}

void CFSManager::Delete(const std::vector<ITreeItem*>& items)
{
    // A null or foreign entry throws while the list is still being built, so nothing of the
    // selection is deleted and the caller hears nothing.
    try {
        std::vector<CFSTreeItem*> nodes;
        for (ITreeItem* item : items) {
            if (!NotNull(item)->GetParent())
                continue;
            nodes.push_back(NotNull(dynamic_cast<CFSTreeItem*>(item)));
        }
        // The set is complete before any node is tested, so the order of the selection does not
        // matter: both {A, A/x} and {A/x, A} delete just A.
        const std::unordered_set<const CFSTreeItem*> selected(nodes.begin(), nodes.end());
        CAbstractItems data;
        for (CFSTreeItem* node : nodes) {
            if (!HasAncestorAmong(node, selected))
                data.push_back(node->GetData());
        }
        if (!data.empty())
            GetFS()->DeleteItems(data);
    } catch (const CNullException&) {
    }
}

void CFSManager::Open(const std::vector<ITreeItem*>& items)
{
    try {
        CAbstractItems data;
        for (ITreeItem* item : items)
            data.push_back(NotNull(dynamic_cast<CFSTreeItem*>(item))->GetData());
        GetFS()->OpenItems(data);
    } catch (const CBaseException&) {
    }
}

void CFSManager::StopThreads()
{
    CFSTreeItem* root = GetRoot();
    QB::Explorer::CAbstractFS* fs = GetFS();
    // Managers further down stop before this one's file system does.
    StopBelow(root);
    fs->Stop();
}

void CFSManager::StopBelow(CFSTreeItem* node)
{
    for (ITreeItem* child : node->GetChildren()) {
        auto* childNode = static_cast<CFSTreeItem*>(child);
        // A node of another manager is not walked here, because that manager's StopThreads covers
        // its own nodes from its root down.
        if (childNode->GetFSManager() == this)
            StopBelow(childNode);
        else
            childNode->GetFSManager()->StopThreads();
    }
}

void CFSManager::FindItemsByPath(const std::wstring& path, std::vector<CAbstractData*>& out)
{
    if (!m_root)
        return;
    // Nodes of another manager (connections below the servers root) have paths of another file system.
    std::vector<CFSTreeItem*> pending{m_root};
    while (!pending.empty()) {
        CFSTreeItem* node = pending.back();
        pending.pop_back();
        std::wstring fullPath = GetFS()->GetFullPath(node->GetData());
        // Only the node's path loses its trailing separators, so the caller must pass path without
        // them: "dir/" becomes "dir" and matches "dir" but not "dir/".
        TrimRight(fullPath, L"\\/");
        if (CompareNoCase(fullPath, path) == 0)
            out.push_back(node->GetData());
        const std::vector<ITreeItem*>& children = node->GetChildren();
        // Pushed in reverse because the stack returns the last entry first: children a, b go in as
        // b, a and come out as a, b, so out is filled in tree order, parents before children.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            auto* childNode = static_cast<CFSTreeItem*>(*child);
            if (childNode->GetFSManager() == this)
                pending.push_back(childNode);
        }
    }
}
