#pragma once

#include "SDK/Base.h"

#include <cstdint>
#include <string>
#include <vector>

class QIcon;
class QMenu;
class QPoint;
class QWidget;

namespace QB::Explorer {

class IFSManager;

/// One node of the explorer tree as the views, the component and the host see it. GUI thread only. A pointer to a
/// node is good until the event loop runs again (a modal dialog runs it too); whatever keeps a node longer holds a
/// CItemHandle. The alive marker is 10 while the node exists and 100 once destroyed.
class ITreeItem {
public:
    /// 0; the views' row search also accepts a row whose node gives the searched node here.
    virtual std::uintptr_t GetItemKind() = 0;
    /// The loaded children in the order in which they were added. Only the manager changes the list.
    virtual std::vector<ITreeItem*>& GetChildren() = 0;
    /// Null for a root.
    virtual ITreeItem* GetParent() = 0;
    /// Not supported: throws CFunctionCannotUseHereException.
    virtual void AddChild(ITreeItem* child) = 0;
    /// Takes the node and its subtree out of the tree for good. A caller that releases a child removes it from its
    /// parent's list first.
    virtual void Release() = 0;
    virtual int IsEnabled() = 0;
    virtual int GetItemType() = 0;
    virtual std::wstring GetName() = 0;
    virtual std::wstring GetFullPath() = 0;
    /// The name of the root of the node's manager; for a remote entry the connection name.
    virtual std::wstring GetRootName() = 0;
    virtual void GetIcon(QIcon& out, int expanded) = 0;
    /// 0 for a file; for a listed folder whether it has children; else whether the entry says it may have some.
    virtual int CanExpand() = 0;
    virtual int CanModify() = 0;
    virtual int IsLocal() = 0;
    virtual int IsFolder() = 0;
    /// Lists the folder the first time only.
    virtual void Expand() = 0;
    virtual void Collapse(int unused) = 0;
    virtual void Rename(const std::wstring& newName) = 0;
    /// Deletes the nodes of the list; this node only chooses the manager.
    virtual void Delete(const std::vector<ITreeItem*>& items) = 0;
    /// Lists the folder again when it was listed before.
    virtual void RefreshItem() = 0;
    /// Lists again this node and every listed node below it.
    virtual void RefreshTree() = 0;
    /// Copies the sources into this folder (into the parent for a file). Returns 1.
    virtual int Paste(const std::vector<ITreeItem*>& sources) = 0;
    virtual void Open() = 0;
    virtual void ModifyConnection() = 0;
    virtual QMenu* ShowContextMenu(const std::vector<ITreeItem*>& items, QWidget* parent, const QPoint& point) = 0;
    virtual int SetProperty(const std::wstring& name, const std::wstring& value) = 0;
    virtual int GetPropertiesXML(int unused, std::wstring& out) = 0;
    virtual void ShowProperties() = 0;
    virtual void Preview(int unused) = 0;
    virtual IFSManager* GetIFSManager() = 0;
    /// "Connection Name" of the node's connection; empty outside a connection.
    virtual std::wstring GetConnectionName() = 0;

    int GetAliveMarker() const { return m_alive; }

protected:
    ITreeItem() = default;
    ITreeItem(const ITreeItem&) = delete;
    ITreeItem& operator=(const ITreeItem&) = delete;
    ~ITreeItem() { m_alive = QB::Base::kDestroyed; }

private:
    int m_alive = QB::Base::kAlive;
};

} // namespace QB::Explorer
