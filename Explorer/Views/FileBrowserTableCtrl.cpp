#include "Explorer/Views/FileBrowserTableCtrl.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Common/MessageBoxes.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Model/TreeItem.h"
#include "Explorer/PathView.h"
#include "Explorer/Views/ExplTreeCtrlItem.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTimer>

using QB::Explorer::ITreeItem;

namespace {

constexpr int kColumns = 4;
constexpr int kSortOrders = 8;
constexpr wchar_t kUpRowImage[] = L"connectiontype_04";

} // namespace

CFileBrowserTableCtrl::CFileBrowserTableCtrl(CPathView* explorer) : CExplTreeCtrl(explorer)
{
    header()->show();
    setColumnCount(kColumns);
    setHeaderLabels({Localised("Name     "), Localised("Ext     "), Localised("Size     "), Localised("Date     ")});
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    connect(header(), &QHeaderView::sectionClicked, this, &CFileBrowserTableCtrl::OnHeaderItemClicked);
}

QTreeWidgetItem* CFileBrowserTableCtrl::AddRow(QTreeWidgetItem*, ITreeItem* node)
{
    CExplTreeCtrlItem* row = MakeRow(node);
    addTopLevelItem(row);
    return row;
}

void CFileBrowserTableCtrl::AddRows(QTreeWidgetItem*, const std::vector<ITreeItem*>& nodes)
{
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<int>(nodes.size()));
    for (ITreeItem* node : nodes)
        if (node && !m_rows.count(node))
            rows.append(MakeRow(node));
    addTopLevelItems(rows);
    Q_EMIT sigTableFilled();
}

QTreeWidgetItem* CFileBrowserTableCtrl::FindRow(ITreeItem* node)
{
    const auto found = m_rows.find(node);
    return found == m_rows.end() ? nullptr : found->second;
}

void CFileBrowserTableCtrl::FillRoots()
{
    ShowFolder(nullptr);
}

ITreeItem* CFileBrowserTableCtrl::GetShownFolder() const
{
    return m_folder.Get();
}

void CFileBrowserTableCtrl::ShowFolder(ITreeItem* folder)
{
    ++m_shows;
    m_folder = MakeItemHandle(folder);
    ClearRows();
    if (isHidden()) {
        m_fillPending = true;
        return;
    }
    Fill();
}

void CFileBrowserTableCtrl::setVisible(bool visible)
{
    CExplTreeCtrl::setVisible(visible);
    if (visible && m_fillPending)
        RunUserAction([this] { Fill(); });
}

void CFileBrowserTableCtrl::Fill()
{
    m_fillPending = false;
    ++m_filling;
    const auto filled = qScopeGuard([this] { --m_filling; });
    ClearRows();
    if (ITreeItem* folder = GetShownFolder()) {
        AddUpRow(folder);
        // Exactly one of the two lists: the first a folder listed before, the second one never listed.
        folder->RefreshItem();
        folder->Expand();
    }
    // The listing may have taken the folder away.
    if (ITreeItem* folder = GetShownFolder()) {
        AddRows(nullptr, folder->GetChildren());
    } else {
        ClearRows();
        std::vector<ITreeItem*> roots;
        m_explorer->GetRootItems(roots);
        AddRows(nullptr, roots);
    }
    SetSortIndicator();
}

void CFileBrowserTableCtrl::ClearRows()
{
    ForgetAllRows();
    clear();
}

void CFileBrowserTableCtrl::AddUpRow(ITreeItem* folder)
{
    ITreeItem* parent = folder->GetParent();
    auto* row = new CExplTreeCtrlItem(this, parent, true);
    row->setText(0, QStringLiteral("[..]"));
    row->setIcon(0, HostIcon(kUpRowImage));
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (parent)
        m_rows[parent] = row;
    addTopLevelItem(row);
}

void CFileBrowserTableCtrl::RefreshIcons()
{
    ITreeItem* folder = GetShownFolder();
    if (!folder || !folder->GetParent())
        for (int index = 0; index < topLevelItemCount(); ++index) {
            QTreeWidgetItem* row = topLevelItem(index);
            CExplTreeCtrlItem* ours = Row(row);
            if (ours && !ours->LeadsUp() && ours->Node()) {
                QIcon icon;
                ours->Node()->GetIcon(icon, 0);
                row->setIcon(0, icon);
            }
        }
    // A sort places the row that leads up by the folder it leads to, so it need not be the first row any more.
    if (folder)
        for (int index = 0; index < topLevelItemCount(); ++index)
            if (CExplTreeCtrlItem* ours = Row(topLevelItem(index)); ours && ours->LeadsUp())
                ours->setIcon(0, HostIcon(kUpRowImage));
}

void CFileBrowserTableCtrl::OnAddList(const std::vector<ITreeItem*>& items)
{
    if (items.empty() || m_filling || !items.front())
        return;
    ShowFolder(items.front()->GetParent());
}

bool CFileBrowserTableCtrl::IsShownOrAbove(ITreeItem* removed) const
{
    for (ITreeItem* node = GetShownFolder(); node; node = node->GetParent())
        if (node == removed)
            return true;
    return false;
}

void CFileBrowserTableCtrl::OnRemoveItem(ITreeItem* item)
{
    // A folder that leaves the tree takes everything below it, the shown folder too.
    if (IsShownOrAbove(item)) {
        m_folder = CItemHandle();
        if (!m_filling)
            ShowFolder(nullptr);
        return;
    }
    if (QTreeWidgetItem* row = FindRow(item)) {
        ForgetRows(row);
        delete row;
    }
}

void CFileBrowserTableCtrl::OnChangeSortOrder()
{
    SortRows(nullptr);
    SetSortIndicator();
}

void CFileBrowserTableCtrl::SetSortIndicator()
{
    const int order = m_explorer->GetCompareType();
    if (order < 0 || order >= kSortOrders) {
        header()->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    header()->setSortIndicator(order % 4, order < 4 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CFileBrowserTableCtrl::OnHeaderItemClicked(int column)
{
    if (column < 0 || column > 3) {
        SetSortIndicator();
        return;
    }
    RunUserAction([&] { m_explorer->SetCompareType(m_explorer->GetCompareType() == column ? column + 4 : column); });
    SetSortIndicator();
}

void CFileBrowserTableCtrl::ExpandITreeItem(ITreeItem* item, int edit, int unused)
{
    if (!edit) {
        CExplTreeCtrl::ExpandITreeItem(item, edit, unused);
        return;
    }
    if (QTreeWidgetItem* row = FindRow(item)) {
        scrollToItem(row);
        StartEditing(row);
    }
}

void CFileBrowserTableCtrl::OnItemExpanded(QTreeWidgetItem* row)
{
    // Qt expands a row from inside its own handling of a key or a click, and goes on with that row and its current
    // index afterwards: the rows are rebuilt once that handling has returned.
    CExplTreeCtrlItem* ours = Row(row);
    ITreeItem* node = ours ? ours->Node() : nullptr;
    const CItemHandle folder = MakeItemHandle(node);
    QTimer::singleShot(0, this, [this, folder, showsRoots = !node, shows = m_shows] {
        // A folder that has left the tree meanwhile is opened no more, nor is one that another showing has overtaken.
        if (ITreeItem* shown = folder.Get(); (shown || showsRoots) && shows == m_shows)
            RunUserAction([&] { ShowFolder(shown); });
    });
}

void CFileBrowserTableCtrl::ExpandRow(QTreeWidgetItem* row)
{
    CExplTreeCtrlItem* ours = Row(row);
    ITreeItem* node = ours ? ours->Node() : nullptr;
    RunUserAction([&] { ShowFolder(node); });
}

void CFileBrowserTableCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    CExplTreeCtrlItem* row = Row(itemAt(event->pos()));
    if (!row) {
        CExplTreeCtrl::mouseDoubleClickEvent(event);
        return;
    }
    ITreeItem* node = row->Node();
    try {
        if (node && !node->IsFolder())
            return;
    } catch (...) {
        return;
    }
    ExpandRow(row);
}

void CFileBrowserTableCtrl::keyPressEvent(QKeyEvent* event)
{
    for (QTreeWidgetItem* selected : selectedItems()) {
        if (RowRecord(selected))
            continue;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            ExpandRow(selected);
        return;
    }
    CExplTreeCtrl::keyPressEvent(event);
}

void CFileBrowserTableCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    RunUserAction([&] {
        std::vector<ITreeItem*> nodes = ActionNodes();
        if (!nodes.empty()) {
            // The file systems pop up their menus themselves; the table runs none of its own.
            if (QMenu* menu = m_explorer->ProcessContextMenu(nodes, this, event->globalPos()); menu && !menu->parent())
                menu->deleteLater();
            return;
        }
        ITreeItem* folder = GetShownFolder();
        if (folder && folder->GetParent())
            m_explorer->ProcessNoItemContextMenu(folder, this, event->globalPos());
    });
}
