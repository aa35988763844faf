#pragma once

#include "Explorer/Views/SortKey.h"

#include <QTreeWidgetItem>

#include <memory>

class CExplTreeCtrl;
class CPathView;

namespace QB::Explorer {
class ITreeItem;
}

/// What a row shows. The row owns it, so it goes with the row however the row goes.
struct SRowData {
    QB::Explorer::ITreeItem* node = nullptr;
    int expand = 0;
};

/// A row of either view. It sorts by the key that the view gathered for it just before the sort.
class CExplTreeCtrlItem : public QTreeWidgetItem {
public:
    /// Without a node the row shows none. The row that leads up out of the table's folder is never renamed, deleted,
    /// copied or dragged, whatever it holds.
    CExplTreeCtrlItem(CExplTreeCtrl* view, QB::Explorer::ITreeItem* node, bool leadsUp = false);
    ~CExplTreeCtrlItem() override;

    QB::Explorer::ITreeItem* Node() const { return m_record ? m_record->node : nullptr; }
    /// The node for an action: none for the row that leads up.
    QB::Explorer::ITreeItem* ActionNode() const { return m_leadsUp ? nullptr : Node(); }
    bool LeadsUp() const { return m_leadsUp; }
    CExplTreeCtrl* View() const { return m_view; }

    void GatherSortKey(const CPathView& explorer);
    bool operator<(const QTreeWidgetItem& other) const override;

    /// The table's columns after the name, made when they are first shown.
    QVariant data(int column, int role) const override;

private:
    void MakeColumns() const;

    CExplTreeCtrl* m_view;
    std::unique_ptr<SRowData> m_record;
    bool m_leadsUp;
    SSortKey m_sortKey;
    mutable bool m_columnsMade = false;
    mutable QString m_columns[3];
};

/// The record of a row, as its column-0 data holds it; null for a row that shows no node.
SRowData* RowRecord(const QTreeWidgetItem* row);
