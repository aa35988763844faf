#pragma once

#include <vector>

namespace QB::Explorer {

class ITreeItem;

/// The selection of a view, as the component reads it. GUI thread.
class ITreeWnd {
public:
    /// The node of the first selected row; null when none is selected or the row shows no node.
    virtual ITreeItem* GetSelectedItem() = 0;
    /// The nodes of the selected rows, in the order of the selection. A row that shows no node gives null.
    virtual void GetSelectedItems(std::vector<ITreeItem*>& out, int unused) = 0;
    virtual void SelectItem(int unused) = 0;
    virtual void SetFocus() = 0;

protected:
    ~ITreeWnd() = default;
};

} // namespace QB::Explorer
