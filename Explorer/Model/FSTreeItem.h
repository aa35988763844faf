#pragma once

#include "Explorer/Common/ItemHandle.h"
#include "Explorer/Model/TreeItem.h"

#include <boost/signals2/trackable.hpp>

#include <atomic>
#include <memory>

class CFSManager;

namespace QB::Explorer {
class CAbstractData;
}
namespace QB::SDK {
class IDocument;
}

/// The node of the explorer tree. It holds one data object of its manager's file system and turns every tree operation
/// into a call on that manager or file system.
///
/// Lifetime: a node owns itself from Create until Release, and its data object until it is destroyed. Besides, every
/// node keeps its parent in memory, and a CItemGuard keeps its node, so whatever guards a node keeps the node, its data
/// and its ancestors readable even after they have left the tree. Handles of a node go null as soon as it leaves the
/// tree (Release, or parking by the manager), whoever still holds it.
///
/// Threads: everything but the pending count and the copy-wait flag belongs to the GUI thread.
class CFSTreeItem : public QB::Explorer::ITreeItem, public boost::signals2::trackable {
public:
    /// The node appends itself to the end of the parent's children and adopts the data object. A null manager or
    /// data object throws CNullException.
    static CFSTreeItem* Create(CFSManager* manager, CFSTreeItem* parent, QB::Explorer::CAbstractData* data);

    std::uintptr_t GetItemKind() override;
    std::vector<ITreeItem*>& GetChildren() override;
    ITreeItem* GetParent() override;
    void AddChild(ITreeItem* child) override;
    /// Takes the subtree out of the tree and lets go of it; it is destroyed once no guard holds it any more.
    void Release() override;
    int IsEnabled() override;
    int GetItemType() override;
    std::wstring GetName() override;
    std::wstring GetFullPath() override;
    std::wstring GetRootName() override;
    void GetIcon(QIcon& out, int expanded) override;
    int CanExpand() override;
    int CanModify() override;
    int IsLocal() override;
    int IsFolder() override;
    void Expand() override;
    void Collapse(int unused) override;
    void Rename(const std::wstring& newName) override;
    void Delete(const std::vector<ITreeItem*>& items) override;
    void RefreshItem() override;
    void RefreshTree() override;
    int Paste(const std::vector<ITreeItem*>& sources) override;
    void Open() override;
    void ModifyConnection() override;
    QMenu* ShowContextMenu(const std::vector<ITreeItem*>& items, QWidget* parent, const QPoint& point) override;
    int SetProperty(const std::wstring& name, const std::wstring& value) override;
    int GetPropertiesXML(int unused, std::wstring& out) override;
    void ShowProperties() override;
    void Preview(int unused) override;
    QB::Explorer::IFSManager* GetIFSManager() override;
    std::wstring GetConnectionName() override;

    /// Releases the data object; the children are gone by then.
    virtual ~CFSTreeItem();
    virtual CFSManager* GetFSManager();
    /// 1 for the root of its manager: the servers root, the local root and every connection root.
    virtual int IsRoot();
    /// Nothing in the explorer attaches a document; these stay for the host.
    virtual void UploadDocument();
    virtual void UploadDocumentAs(const std::wstring& path);
    virtual void DetachDocument();
    virtual void DetachDocument(const std::wstring& unused);

    /// True when other is this node or one of its ancestors. A null other throws CNullException.
    bool IsDescendantOf(CFSTreeItem* other) const;
    /// True when an entry of the list other than this node is a proper ancestor of it. The entries are nodes of this
    /// component.
    bool HasAncestorIn(const std::vector<ITreeItem*>& items) const;
    /// Has the document linked to this node's connection and remote path; nothing for a local node.
    void LinkDocument(QB::SDK::IDocument* document);

    /// Never null.
    QB::Explorer::CAbstractData* GetData() const { return m_data; }
    CFSTreeItem* GetParentNode() const { return m_parent.get(); }
    int IsListed() const { return m_listed; }
    /// A node that has been listed stays so.
    void SetListed() { m_listed = 1; }

    /// The number of commands queued on a connection's worker that name this node. Any thread.
    int GetPendingCount() const { return m_pending.load(); }
    /// Whether this node or one below it is named by a queued command.
    bool IsPendingInSubtree() const;
    /// Set by a connection's worker while it waits for an upload into this folder. Any thread.
    int GetCopyWait() const { return m_copyWait.load(); }
    void SetCopyWait(int wait) { m_copyWait.store(wait); }

    /// A handle that goes null when the node leaves the tree.
    CItemHandle GetHandle() const { return CItemHandle(m_presence); }
    bool IsInTree() const { return m_presence != nullptr; }
    /// Keeps the node, its data and its ancestors in memory for as long as the pointer lives. Not a guard: the pending
    /// count stays as it is.
    std::shared_ptr<CFSTreeItem> GetKeeper() const { return m_keeper.lock(); }

private:
    friend class CItemGuard;
    friend class CFSManager;

    CFSTreeItem(CFSManager* manager, std::shared_ptr<CFSTreeItem> parent, QB::Explorer::CAbstractData* data);
    CFSManager& Manager() const;
    /// The node and its subtree leave the tree for the views and for handles, but stay owned.
    void LeaveTree();

    CFSManager* m_manager;
    QB::SDK::IDocument* m_document = nullptr;
    std::shared_ptr<CFSTreeItem> m_parent;
    std::vector<ITreeItem*> m_children;
    QB::Explorer::CAbstractData* m_data;
    int m_listed = 0;
    std::atomic<int> m_pending{0};
    std::atomic<int> m_copyWait{0};

    /// The tree's own reference, dropped by Release.
    std::shared_ptr<CFSTreeItem> m_self;
    std::weak_ptr<CFSTreeItem> m_keeper;
    /// Owns nothing; handles are weak copies of it, so they expire when it is reset.
    std::shared_ptr<QB::Explorer::ITreeItem> m_presence;
};

/// A handle of any node of this component; empty for null or a foreign node.
CItemHandle MakeItemHandle(QB::Explorer::ITreeItem* item);
