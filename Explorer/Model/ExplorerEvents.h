#pragma once

#include <vector>

namespace QB::Explorer {

class ITreeItem;

/// The changes of the tree that the managers report to the component, which passes them on to the views. GUI thread
/// only. The nodes named are in the tree when the call is made; after OnRemoveItem the node may be gone.
/// Between OnEnableUpdate(0) and OnEnableUpdate(1) a folder's children list may be incomplete: a view updates its rows
/// from the calls and reads the folder again at OnChangeCanExpand of that folder.
class IExplorerEvents {
public:
    virtual void OnImagesChanged() = 0;
    virtual void OnItemImageChanged(ITreeItem* item) = 0;
    virtual void OnAddItem(ITreeItem* item) = 0;
    /// New children of one folder, in the order of its children list.
    virtual void OnAddList(const std::vector<ITreeItem*>& items) = 0;
    /// The node leaves the tree; it is released after the call unless a command still names something in it.
    virtual void OnRemoveItem(ITreeItem* item) = 0;
    virtual void OnRemoveList(const std::vector<ITreeItem*>& items) = 0;
    virtual void OnRenameItem(ITreeItem* item) = 0;
    /// The active view starts an in-place rename.
    virtual void OnInitRenameItem(ITreeItem* item) = 0;
    virtual void OnChangeCanExpand(ITreeItem* item) = 0;
    /// 0 stops painting, non-zero lets it go on. Pairs nest when a merge lists further folders.
    virtual void OnEnableUpdate(int enable) = 0;
    virtual void OnChangeProperty(ITreeItem* item) = 0;
    virtual void OnChangeSortOrder() = 0;
    /// The active view shows the node's row and toggles it; with edit set it opens the row's editor.
    virtual void ExpandITreeItem(ITreeItem* item, int edit, int unused) = 0;

protected:
    ~IExplorerEvents() = default;
};

} // namespace QB::Explorer
