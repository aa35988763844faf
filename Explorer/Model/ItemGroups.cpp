/*
 * Splits a selection by the manager of each node, so that a command can be given to one manager at
 * a time.
 */
#include "Explorer/Model/ItemGroups.h"

#include "Explorer/Common/Exceptions.h"
#include "Explorer/Model/FSTreeItem.h"

CItemGroups::CItemGroups(const std::vector<QB::Explorer::ITreeItem*>& items)
{
    AddRange(items);
}

CItemGroups::~CItemGroups() = default;

int CItemGroups::Add(QB::Explorer::ITreeItem* item)
{
    auto* node = dynamic_cast<CFSTreeItem*>(item);
    if (!node)
        return -1;
    CFSManager* manager = node->GetFSManager();
    // For nodes of managers M, N, M the calls return 0, 0, 1 and leave two groups, the first with
    // two nodes.
    for (SItemGroup& group : m_groups) {
        if (group.manager == manager) {
            group.items.push_back(item);
            return 1;
        }
    }
    m_groups.push_back({{item}, manager});
    return 0;
}

int CItemGroups::GetCount() const
{
    return static_cast<int>(m_groups.size());
}

CFSManager* CItemGroups::GetManager(int index) const
{
    // Checked here because the vector's subscript does not check its range.
    if (index < 0 || index >= GetCount())
        throw COutOfRangeException();
    return NotNull(m_groups[index].manager);
}

void CItemGroups::AddRange(const std::vector<QB::Explorer::ITreeItem*>& items)
{
    // The result is dropped, so entries that belong to no group are skipped silently.
    for (QB::Explorer::ITreeItem* item : items)
        Add(item);
}
