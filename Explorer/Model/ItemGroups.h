#pragma once

#include <vector>

class CFSManager;

namespace QB::Explorer {
class ITreeItem;
}

/// The nodes of a selection that belong to one manager, in selection order.
struct SItemGroup {
    std::vector<QB::Explorer::ITreeItem*> items;
    CFSManager* manager = nullptr;
};

/// A selection grouped by manager; the groups stand in the order in which their managers first appear.
class CItemGroups {
public:
    explicit CItemGroups(const std::vector<QB::Explorer::ITreeItem*>& items);
    ~CItemGroups();

    /// 1 when the entry joined an existing group, 0 when it began a new one. A null entry, or one that is no node of
    /// this component (a table row without a node), belongs to no group: -1.
    int Add(QB::Explorer::ITreeItem* item);
    int GetCount() const;
    /// An index at or past the count throws COutOfRangeException.
    CFSManager* GetManager(int index) const;
    void AddRange(const std::vector<QB::Explorer::ITreeItem*>& items);

private:
    std::vector<SItemGroup> m_groups;
};
