/*
 * Implements the node that ties a data object to its place in the tree and passes operations on to
 * its manager or the manager's file system. Ownership runs upward: a node holds its parent
 * strongly and lists its children as bare pointers, while a reference to itself keeps it alive
 * from Create to Release. Being in the tree is tracked apart from being in memory, so a node that
 * has left can still be read by whoever keeps it.
 */
#include "Explorer/Model/FSTreeItem.h"

#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Model/AbstractFS.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/ModelHub.h"
#include "SDK/Document.h"

#include <QCoreApplication>

#include <unordered_set>

using QB::Explorer::CAbstractData;
using QB::Explorer::ITreeItem;

namespace {

CFSTreeItem* AsNode(ITreeItem* item)
{
    return dynamic_cast<CFSTreeItem*>(item);
}

} // namespace

CFSTreeItem* CFSTreeItem::Create(CFSManager* manager, CFSTreeItem* parent, CAbstractData* data)
{
    NotNull(manager);
    NotNull(data);
    std::shared_ptr<CFSTreeItem> node(new CFSTreeItem(manager, parent ? parent->GetKeeper() : nullptr, data));
    node->m_keeper = node;
    // A separate reference count with a deleter that does nothing: resetting it expires the
    // handles at once, even while keepers still hold the node.
    node->m_presence = std::shared_ptr<ITreeItem>(node.get(), [](ITreeItem*) {});
    if (parent)
        parent->m_children.push_back(node.get());
    data->SetTreeItem(node.get());
    // This cycle is what keeps the node alive once the local pointer is gone; without it the
    // returned pointer would dangle.
    node->m_self = node;
    return node.get();
}

CFSTreeItem::CFSTreeItem(CFSManager* manager, std::shared_ptr<CFSTreeItem> parent, CAbstractData* data)
    : m_manager(manager), m_parent(std::move(parent)), m_data(data)
{
}

CFSTreeItem::~CFSTreeItem()
{
    Q_ASSERT(!QCoreApplication::instance() || IsGuiThread());
    if (m_data) {
        // The data object may point to another node by now, and that link must survive.
        if (m_data->GetTreeItem() == this)
            m_data->SetTreeItem(nullptr);
        m_data->Release();
    }
}

std::uintptr_t CFSTreeItem::GetItemKind()
{
    return 0;
}

std::vector<ITreeItem*>& CFSTreeItem::GetChildren()
{
    return m_children;
}

ITreeItem* CFSTreeItem::GetParent()
{
    return m_parent.get();
}

void CFSTreeItem::AddChild(ITreeItem*)
{
    throw CFunctionCannotUseHereException();
}

void CFSTreeItem::Release()
{
    Q_ASSERT(IsGuiThread());
    NotNull(m_data);
    // The manager is told while the root still has its children and its handles.
    if (IsRoot())
        m_manager->OnRootReleased();
    m_presence.reset();
    // The children go first: each keeps its parent, so this node is destroyed, if nothing else holds it, only when
    // the last reference below goes.
    const std::vector<ITreeItem*> children = std::move(m_children);
    // Emptied before the children go, so that nobody who reads the list meanwhile meets a released
    // child.
    m_children.clear();
    for (ITreeItem* child : children)
        child->Release();
    // Moved into a local so that the node, if this was the last reference, is destroyed on leaving
    // the method, after the last use of its members.
    const std::shared_ptr<CFSTreeItem> self = std::move(m_self);
}

void CFSTreeItem::LeaveTree()
{
    // Only the handles expire. m_self, the parent and the child list stay, so the subtree can
    // still be walked and released later.
    m_presence.reset();
    for (ITreeItem* child : m_children)
        static_cast<CFSTreeItem*>(child)->LeaveTree();
}

bool CFSTreeItem::IsPendingInSubtree() const
{
    if (GetPendingCount() != 0)
        return true;
    // One guarded node marks the whole chain above it: a count on A/B/x makes the answer true for
    // A and B too.
    for (ITreeItem* child : m_children) {
        if (static_cast<const CFSTreeItem*>(child)->IsPendingInSubtree())
            return true;
    }
    return false;
}

int CFSTreeItem::IsEnabled()
{
    return 1;
}

int CFSTreeItem::GetItemType()
{
    ValidateItem(m_data);
    return m_data->GetItemType();
}

std::wstring CFSTreeItem::GetName()
{
    ValidateItem(m_data);
    return m_data->GetName();
}

std::wstring CFSTreeItem::GetFullPath()
{
    ValidateItem(m_data);
    return Manager().GetFS()->GetFullPath(m_data);
}

std::wstring CFSTreeItem::GetRootName()
{
    return Manager().GetRoot()->GetName();
}

void CFSTreeItem::GetIcon(QIcon& out, int)
{
    ValidateItem(m_data);
    Manager().GetIcon(out, this);
}

int CFSTreeItem::CanExpand()
{
    ValidateItem(m_data);
    if (!m_data->IsFolder())
        return 0;
    // After a listing the real children decide: a folder whose entry promised children but turned
    // out empty can no longer be expanded.
    if (m_listed)
        return m_children.empty() ? 0 : 1;
    return m_data->HasChildren();
}

int CFSTreeItem::CanModify()
{
    ValidateItem(m_data);
    return m_data->CanModify();
}

int CFSTreeItem::IsLocal()
{
    ValidateItem(m_data);
    return m_data->IsLocal();
}

int CFSTreeItem::IsFolder()
{
    ValidateItem(m_data);
    return m_data->IsFolder();
}

void CFSTreeItem::Expand()
{
    // The 1 makes LoadChildren return for a node that is already listed; the 0 limits it to this
    // folder.
    Manager().LoadChildren(this, 1, 0);
}

void CFSTreeItem::Collapse(int) {}

void CFSTreeItem::Rename(const std::wstring& newName)
{
    Manager().Rename(this, newName);
}

void CFSTreeItem::Delete(const std::vector<ITreeItem*>& items)
{
    // The whole list goes to this node's manager and its file system, whichever managers the
    // entries belong to.
    Manager().Delete(items);
}

void CFSTreeItem::RefreshItem()
{
    // The reverse of Expand: with 0 it is the node never listed that is passed over.
    Manager().LoadChildren(this, 0, 0);
}

void CFSTreeItem::RefreshTree()
{
    Manager().RefreshTree(this);
}

int CFSTreeItem::Paste(const std::vector<ITreeItem*>& sources)
{
    Manager().Paste(sources, this);
    // Says nothing about success: a paste that was refused with a warning also returns 1.
    return 1;
}

void CFSTreeItem::Open()
{
    Manager().Open({this});
}

void CFSTreeItem::ModifyConnection()
{
    Manager().GetFS()->ModifyConnection();
}

QMenu* CFSTreeItem::ShowContextMenu(const std::vector<ITreeItem*>& items, QWidget* parent, const QPoint& point)
{
    return Manager().GetContextMenu(items, parent, point);
}

int CFSTreeItem::SetProperty(const std::wstring& name, const std::wstring& value)
{
    ValidateItem(m_data);
    return Manager().GetFS()->SetProperty(m_data, name, value);
}

int CFSTreeItem::GetPropertiesXML(int, std::wstring& out)
{
    ValidateItem(m_data);
    return Manager().GetFS()->GetPropertiesXML(m_data, out);
}

void CFSTreeItem::ShowProperties()
{
    ValidateItem(m_data);
    Manager().GetFS()->ShowProperties(m_data, Manager().GetPropertyManager());
}

void CFSTreeItem::Preview(int) {}

QB::Explorer::IFSManager* CFSTreeItem::GetIFSManager()
{
    return &Manager();
}

std::wstring CFSTreeItem::GetConnectionName()
{
    const CConnectionRecord* record = Manager().GetFS()->GetConnection();
    // LinkDocument takes the empty name as the sign that there is no connection to link to.
    return record ? record->GetProperty(Key::kConnectionName) : std::wstring();
}

CFSManager* CFSTreeItem::GetFSManager()
{
    return &Manager();
}

int CFSTreeItem::IsRoot()
{
    // Compared with the manager's root rather than tested for a missing parent, since a
    // connection's root may hang below another manager's node.
    return m_manager && m_manager->m_root == this ? 1 : 0;
}

void CFSTreeItem::UploadDocument()
{
    // The cast gives null both for no document and for one of another type, and then nothing is
    // uploaded.
    if (auto* document = dynamic_cast<QB::SDK::IStandartDocument*>(m_document))
        Manager().UploadToItem(this, document->GetPath());
}

void CFSTreeItem::UploadDocumentAs(const std::wstring& path)
{
    if (m_document)
        Manager().UploadToItem(this, path);
}

void CFSTreeItem::DetachDocument()
{
    DetachDocument(std::wstring());
}

void CFSTreeItem::DetachDocument(const std::wstring&)
{
    m_document = nullptr;
}

bool CFSTreeItem::IsDescendantOf(CFSTreeItem* other) const
{
    NotNull(other);
    // The walk begins with this node, so a node counts as its own descendant; Paste needs that to
    // refuse a folder pasted onto itself.
    for (const CFSTreeItem* node = this; node; node = node->m_parent.get()) {
        if (node == other)
            return true;
    }
    return false;
}

bool CFSTreeItem::HasAncestorIn(const std::vector<ITreeItem*>& items) const
{
    // One set and one walk up, so that a large selection costs its size times the depth.
    std::unordered_set<const ITreeItem*> candidates(items.begin(), items.end());
    // The walk below starts at the parent and would not meet this node anyway; removing it lets a
    // selection of this node alone end here.
    candidates.erase(this);
    if (candidates.empty())
        return false;
    for (const CFSTreeItem* node = m_parent.get(); node; node = node->m_parent.get()) {
        if (candidates.count(node))
            return true;
    }
    return false;
}

void CFSTreeItem::LinkDocument(QB::SDK::IDocument* document)
{
    if (!document || GetConnectionName().empty())
        return;
    // A document without this interface is still linked, but with an empty path.
    auto* standard = dynamic_cast<QB::SDK::IStandartDocument*>(document);
    Manager().Hub().LinkDocument(this, document, standard ? standard->GetPath() : std::wstring());
}

CFSManager& CFSTreeItem::Manager() const
{
    return *NotNull(m_manager);
}

CItemHandle MakeItemHandle(ITreeItem* item)
{
    const CFSTreeItem* node = AsNode(item);
    return node ? node->GetHandle() : CItemHandle();
}
