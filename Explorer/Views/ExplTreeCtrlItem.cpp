/*
 * Implements a row that carries its node, a sort key and the texts of three extra columns. The
 * view calls GatherSortKey on the rows before sorting, and operator< then compares the stored keys
 * without asking the nodes again. The column texts are made on the first request for one and kept.
 */
#include "Explorer/Views/ExplTreeCtrlItem.h"

#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/PathView.h"
#include "Explorer/Views/ExplTreeCtrl.h"
#include "Lib/Strings.h"

#include <QDateTime>

using QB::Explorer::ITreeItem;

namespace {

enum ETableColumn { ColumnExtension = 1, ColumnSize = 2, ColumnDate = 3 };

} // namespace

SRowData* RowRecord(const QTreeWidgetItem* row)
{
    return static_cast<SRowData*>(row->data(0, Qt::UserRole).value<void*>());
}

CExplTreeCtrlItem::CExplTreeCtrlItem(CExplTreeCtrl* view, ITreeItem* node, bool leadsUp)
    : QTreeWidgetItem(UserType), m_view(view), m_leadsUp(leadsUp)
{
    if (node) {
        m_record = std::make_unique<SRowData>();
        m_record->node = node;
        // The item data points into m_record, which the row owns, so what RowRecord returns is
        // valid only while the row lives.
        setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(m_record.get())));
    }
}

CExplTreeCtrlItem::~CExplTreeCtrlItem() = default;

void CExplTreeCtrlItem::GatherSortKey(const CPathView& explorer)
{
    if (ITreeItem* node = Node())
        m_sortKey = explorer.GetSortKey(node);
}

bool CExplTreeCtrlItem::operator<(const QTreeWidgetItem& other) const
{
    const auto& row = static_cast<const CExplTreeCtrlItem&>(other);
    // A row that shows no node stays in front, so that the order stays strict.
    if (!Node() || !row.Node())
        return !Node() && row.Node();
    if (m_sortKey.itemType != row.m_sortKey.itemType)
        return m_sortKey.itemType < row.m_sortKey.itemType;
    return m_view->Explorer()->CompareSortKeys(m_sortKey, row.m_sortKey) < 0;
}

QVariant CExplTreeCtrlItem::data(int column, int role) const
{
    if (column >= ColumnExtension && column <= ColumnDate && role == Qt::DisplayRole) {
        if (!m_columnsMade)
            MakeColumns();
        // The array starts at the first column after the name: the size, column 2, is
        // m_columns[1].
        return m_columns[column - 1];
    }
    return QTreeWidgetItem::data(column, role);
}

void CExplTreeCtrlItem::MakeColumns() const
{
    // Set before anything is read, so a read that throws is not repeated at every repaint.
    m_columnsMade = true;
    auto* node = dynamic_cast<CFSTreeItem*>(ActionNode());
    if (!node || m_view->columnCount() <= ColumnDate)
        return;
    // Painting asks for these; what cannot be read shows as an empty cell.
    try {
        CFSManager* manager = node->GetFSManager();
        m_columns[ColumnExtension - 1] = ToQString(manager->GetExtension(node));
        const qint64 size = manager->GetSize(node);
        // A negative size gives an empty cell, while an empty file shows 0.
        m_columns[ColumnSize - 1] = size < 0 ? QString() : QString::number(size);
        QDateTime modified;
        manager->GetModified(modified, node);
        m_columns[ColumnDate - 1] = modified.isValid() ? modified.toString(Qt::TextDate) : QString();
    } catch (...) {
    }
}
