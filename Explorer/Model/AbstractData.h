#pragma once

#include <string>
#include <vector>

class CFSTreeItem;

namespace QB::Explorer {

/// The data behind one node of the tree: a file, folder, drive, connection or pseudo entry. Each file system derives
/// its own. A node that adopts the object owns it and releases it when the node itself is destroyed, which may be
/// later than the node's Release while a command still guards the node; an object that no node adopted belongs to
/// whoever holds the list it travels in. GUI thread only.
class CAbstractData {
public:
    /// An empty name throws CEmptyStringException.
    CAbstractData(std::wstring name, int isFolder);
    CAbstractData(const CAbstractData&) = delete;
    CAbstractData& operator=(const CAbstractData&) = delete;
    virtual ~CAbstractData();

    /// Destroys the object.
    virtual void Release() = 0;
    /// Throws when the object is not fit for use: the base rejects an empty name, derived classes add their checks.
    virtual void Validate() const;
    virtual std::wstring GetName() const;
    /// An empty name throws CEmptyStringException and keeps the old one.
    virtual void SetName(const std::wstring& name);
    /// The value given to the constructor; non-zero for folders, drives, roots and connections.
    virtual int IsFolder() const;
    /// Whether a folder that was never listed may have children; drives the expand indicator.
    virtual int HasChildren() const = 0;
    /// Whether the entry may be renamed or deleted.
    virtual int CanModify() const = 0;
    virtual int IsLocal() const;
    /// The group by which the views sort first, lower first: 1 for a folder, 2 for a file.
    virtual int GetItemType() const;
    /// Takes over the state of a freshly listed object that stands for the same entry; the fresh one is released
    /// afterwards by the caller.
    virtual void UpdateFrom(CAbstractData* fresh) = 0;

    /// The node that shows this object, null until a node adopts it.
    CFSTreeItem* GetTreeItem() const { return m_treeItem; }

private:
    friend class ::CFSTreeItem;
    void SetTreeItem(CFSTreeItem* node) { m_treeItem = node; }

    std::wstring m_name;
    int m_isFolder;
    CFSTreeItem* m_treeItem = nullptr;
};

} // namespace QB::Explorer

/// The data objects in which listings, deletions, pastes and openings travel. It owns nothing by itself; the operation
/// that passes it says who releases its objects.
using CAbstractItems = std::vector<QB::Explorer::CAbstractData*>;

/// The check before every use of a data object: null throws CNullException, else the object's own Validate.
void ValidateItem(const QB::Explorer::CAbstractData* item);
