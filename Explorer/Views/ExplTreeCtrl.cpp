/*
 * Shows the loaded nodes as rows of a Qt tree and keeps the two in step. Events from m_explorer
 * look their rows up in m_rows, the map from node to row, which MakeRow fills and which must lose
 * a row before that row is deleted. User input goes the other way: expanding, keys, double clicks,
 * drops and renames become calls on a node or commands to m_explorer. Such a call may take rows
 * away, so code that needs a row afterwards asks FindRow again. A typed name is noted by
 * OnItemChanged and applied by CommitRename when the editor closes.
 */
#include "Explorer/Views/ExplTreeCtrl.h"

#include "Explorer/Commands/CommandIds.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Common/MessageBoxes.h"
#include "Explorer/Model/AbstractFS.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/PathView.h"
#include "Explorer/Views/ExplTreeCtrlItem.h"
#include "Lib/Strings.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>

using QB::Explorer::ITreeItem;
using QB::Explorer::kCreateNewName;
using QB::Explorer::kLocalRootName;
using QB::Explorer::kServersRootName;

namespace {

// The data under this format is the view's address as decimal text, written by mimeData and only
// compared in IsDraggedFromHere, never turned back into a pointer.
constexpr char kDraggedFromFormat[] = "application/x-quillbrook-explorer-view";

// True for the two upper levels: a root has no parent, and its child has a parent without one. A
// node two steps below a root gives false, which lets MakeRow make it draggable.
bool IsRootOrChildOfRoot(ITreeItem* node)
{
    ITreeItem* parent = node->GetParent();
    return !parent || !parent->GetParent();
}

bool IsLocalRootChild(ITreeItem* node)
{
    ITreeItem* parent = node->GetParent();
    return parent && !parent->GetParent() && parent->GetName() == kLocalRootName;
}

} // namespace

CExplTreeCtrl::CExplTreeCtrl(CPathView* explorer) : m_explorer(NotNull(explorer))
{
    m_explorer->AddEventsHandler(this);
    header()->hide();
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(DragDrop);
    // A drop copies; a move would let the widget take the source rows away.
    setDefaultDropAction(Qt::CopyAction);
    invisibleRootItem()->setFlags(invisibleRootItem()->flags() & ~Qt::ItemIsDropEnabled);
    // Only F2 opens an editor of the widget's own; it renames as the Rename command does.
    setEditTriggers(EditKeyPressed);
    connect(this, &QTreeWidget::itemExpanded, this, &CExplTreeCtrl::OnItemExpanded);
    connect(this, &QTreeWidget::itemChanged, this, &CExplTreeCtrl::OnItemChanged);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CExplTreeCtrl::OnSelectionChanged);
}

CExplTreeCtrl::~CExplTreeCtrl()
{
    m_explorer->RemoveEventsHandler(this);
    // The rows go while the widget still is this class, and without telling a slot of it.
    disconnect();
    header()->disconnect(this);
    ForgetAllRows();
    clear();
}

CExplTreeCtrlItem* CExplTreeCtrl::Row(QTreeWidgetItem* row)
{
    return dynamic_cast<CExplTreeCtrlItem*>(row);
}

CExplTreeCtrlItem* CExplTreeCtrl::MakeRow(ITreeItem* node)
{
    auto* row = new CExplTreeCtrlItem(this, node);
    row->setText(0, ToQString(node->GetName()));
    QIcon icon;
    node->GetIcon(icon, 0);
    row->setIcon(0, icon);
    // A drive and the Documents folder always offer to open: asking a drive whether it has children may be slow.
    if (IsLocalRootChild(node))
        row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    else
        SetIndicator(row, node);

    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    if (!IsRootOrChildOfRoot(node))
        flags |= Qt::ItemIsDragEnabled;
    // A drop needs a folder that has a parent, so a root never takes one, nor does the row named
    // kCreateNewName.
    if (node->GetParent() && node->IsFolder() && node->GetName() != kCreateNewName)
        flags |= Qt::ItemIsDropEnabled;
    row->setFlags(flags);
    // The node is known before its row is placed; AddRows relies on this to skip a node that it
    // meets twice. A later row for the same node takes the entry over.
    m_rows[node] = row;
    return row;
}

QTreeWidgetItem* CExplTreeCtrl::AddRow(QTreeWidgetItem* parent, ITreeItem* node)
{
    CExplTreeCtrlItem* row = MakeRow(node);
    (parent ? parent : invisibleRootItem())->addChild(row);
    return row;
}

// Null nodes and nodes that already have a row are skipped together with their subtrees, so
// announcing the same nodes again adds nothing.
void CExplTreeCtrl::AddRows(QTreeWidgetItem* parent, const std::vector<ITreeItem*>& nodes)
{
    // The rows of a subtree are built apart and placed in one step.
    std::vector<std::pair<QTreeWidgetItem*, ITreeItem*>> pending;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<int>(nodes.size()));
    for (ITreeItem* node : nodes) {
        if (!node || m_rows.count(node))
            continue;
        CExplTreeCtrlItem* row = MakeRow(node);
        rows.append(row);
        pending.emplace_back(row, node);
    }
    // Walks the subtrees with a stack instead of recursion. For a folder with children a and b,
    // both rows are made and attached to the folder's row; b, pushed last, then has its own
    // children gathered first.
    while (!pending.empty()) {
        const auto [row, node] = pending.back();
        pending.pop_back();
        QList<QTreeWidgetItem*> children;
        for (ITreeItem* child : node->GetChildren()) {
            if (!child || m_rows.count(child))
                continue;
            CExplTreeCtrlItem* childRow = MakeRow(child);
            children.append(childRow);
            pending.emplace_back(childRow, child);
        }
        row->addChildren(children);
    }
    QTreeWidgetItem* target = parent ? parent : invisibleRootItem();
    target->addChildren(rows);
    SortRows(target);
}

QTreeWidgetItem* CExplTreeCtrl::FindRow(ITreeItem* node)
{
    const auto found = m_rows.find(node);
    return found == m_rows.end() ? nullptr : found->second;
}

void CExplTreeCtrl::FillRoots()
{
    std::vector<ITreeItem*> roots;
    m_explorer->GetRootItems(roots);
    OnAddList(roots);
}

// Covers the top-level rows and the children of the row that shows kServersRootName; deeper rows
// keep their icons. GetIcon is given 1 for an expanded row and 0 for a collapsed one.
void CExplTreeCtrl::RefreshIcons()
{
    auto refresh = [](QTreeWidgetItem* row) {
        if (SRowData* record = RowRecord(row)) {
            QIcon icon;
            record->node->GetIcon(icon, row->isExpanded() ? 1 : 0);
            row->setIcon(0, icon);
        }
    };
    for (int index = 0; index < topLevelItemCount(); ++index) {
        QTreeWidgetItem* top = topLevelItem(index);
        refresh(top);
        if (top->text(0) == QString::fromWCharArray(kServersRootName))
            for (int child = 0; child < top->childCount(); ++child)
                refresh(top->child(child));
    }
}

// Deleting a row deletes its child rows too, so the whole subtree is walked while it still exists.
void CExplTreeCtrl::ForgetRows(QTreeWidgetItem* row)
{
    std::vector<QTreeWidgetItem*> pending{row};
    while (!pending.empty()) {
        QTreeWidgetItem* current = pending.back();
        pending.pop_back();
        // Otherwise m_rowUnderEdit would point at a deleted row, and m_editing would keep
        // HandleKey ignoring Return.
        if (current == m_rowUnderEdit) {
            m_rowUnderEdit = nullptr;
            m_editing = 0;
        }
        if (SRowData* record = RowRecord(current)) {
            const auto found = m_rows.find(record->node);
            if (found != m_rows.end() && found->second == current)
                m_rows.erase(found);
        }
        for (int index = 0; index < current->childCount(); ++index)
            pending.push_back(current->child(index));
    }
}

void CExplTreeCtrl::ForgetAllRows()
{
    m_rows.clear();
    m_rowUnderEdit = nullptr;
    m_editing = 0;
    m_renamedNode = nullptr;
}

void CExplTreeCtrl::SortRows(QTreeWidgetItem* parent)
{
    // Each row is asked for its key once; the comparisons then read the gathered keys.
    std::vector<QTreeWidgetItem*> pending;
    if (parent)
        for (int index = 0; index < parent->childCount(); ++index)
            pending.push_back(parent->child(index));
    else
        for (int index = 0; index < topLevelItemCount(); ++index)
            pending.push_back(topLevelItem(index));
    while (!pending.empty()) {
        QTreeWidgetItem* row = pending.back();
        pending.pop_back();
        if (CExplTreeCtrlItem* ours = Row(row))
            ours->GatherSortKey(*m_explorer);
        // With a parent only its direct children are sorted, so no other keys are needed; without
        // one the walk reaches every level, as sortItems does.
        if (!parent)
            for (int index = 0; index < row->childCount(); ++index)
                pending.push_back(row->child(index));
    }
    if (parent)
        parent->sortChildren(0, Qt::AscendingOrder);
    else
        sortItems(0, Qt::AscendingOrder);
}

// Opening the row sends itemExpanded, and OnItemExpanded then expands the node; a row that is
// already open sends nothing.
void CExplTreeCtrl::ExpandRow(QTreeWidgetItem* row)
{
    row->setExpanded(true);
}

void CExplTreeCtrl::SetIndicator(QTreeWidgetItem* row, ITreeItem* node)
{
    row->setChildIndicatorPolicy(node->CanExpand() ? QTreeWidgetItem::ShowIndicator
                                                   : QTreeWidgetItem::DontShowIndicator);
}

void CExplTreeCtrl::OnItemImageChanged(ITreeItem* item)
{
    if (QTreeWidgetItem* row = FindRow(item); row && !Row(row)->LeadsUp()) {
        QIcon icon;
        item->GetIcon(icon, row->isExpanded() ? 1 : 0);
        row->setIcon(0, icon);
    }
}

void CExplTreeCtrl::OnAddItem(ITreeItem* item)
{
    std::vector<ITreeItem*> items{item};
    OnAddList(items);
}

// The parent of the first item stands for the whole list, so the items must be siblings. Without a
// parent they go to the top level, below a parent that has a row they are added there, and a
// parent without a row leaves them unshown.
void CExplTreeCtrl::OnAddList(const std::vector<ITreeItem*>& items)
{
    if (items.empty() || !items.front())
        return;
    ITreeItem* parentNode = items.front()->GetParent();
    QTreeWidgetItem* parentRow = parentNode ? FindRow(parentNode) : invisibleRootItem();
    if (!parentRow)
        return;
    AddRows(parentNode ? parentRow : nullptr, items);
    if (parentNode)
        SetIndicator(parentRow, parentNode);
}

// The item must still be alive and know its parent. It is ignored when it has no row or its parent
// has none, so a root's row stays.
void CExplTreeCtrl::OnRemoveItem(ITreeItem* item)
{
    ITreeItem* parentNode = item->GetParent();
    QTreeWidgetItem* parentRow = parentNode ? FindRow(parentNode) : nullptr;
    QTreeWidgetItem* row = FindRow(item);
    if (!parentRow || !row)
        return;
    SetIndicator(parentRow, parentNode);
    // ForgetRows reads the row and its children, so it comes before the delete, which takes the
    // child rows along and detaches the row from its parent.
    ForgetRows(row);
    delete row;
}

void CExplTreeCtrl::OnRemoveList(const std::vector<ITreeItem*>& items)
{
    for (ITreeItem* item : items)
        OnRemoveItem(item);
}

void CExplTreeCtrl::OnRenameItem(ITreeItem* item)
{
    if (QTreeWidgetItem* row = FindRow(item); row && !Row(row)->LeadsUp()) {
        // Keeps setText from sending itemChanged, which OnItemChanged would take for typed text if
        // this row is being edited.
        const QSignalBlocker quiet(this);
        row->setText(0, ToQString(item->GetName()));
    }
}

void CExplTreeCtrl::OnInitRenameItem(ITreeItem* item)
{
    if (QTreeWidgetItem* row = FindRow(item))
        StartEditing(row);
}

void CExplTreeCtrl::StartEditing(QTreeWidgetItem* row)
{
    CExplTreeCtrlItem* ours = Row(row);
    if (!ours || !ours->ActionNode())
        return;
    m_rowUnderEdit = row;
    m_editing = 1;
    editItem(row, 0);
}

void CExplTreeCtrl::OnChangeCanExpand(ITreeItem* item)
{
    if (QTreeWidgetItem* row = FindRow(item))
        SetIndicator(row, item);
}

void CExplTreeCtrl::OnEnableUpdate(int enable)
{
    setUpdatesEnabled(enable != 0);
}

void CExplTreeCtrl::OnChangeProperty(ITreeItem*)
{
    ShowPropertiesOfSelection();
}

void CExplTreeCtrl::OnChangeSortOrder()
{
    SortRows(nullptr);
}

// Toggles: a row that is open is closed. With edit set, its editor opens afterwards.
void CExplTreeCtrl::ExpandITreeItem(ITreeItem* item, int edit, int)
{
    if (QTreeWidgetItem* row = FindRow(item))
        ToggleRow(row, edit != 0);
}

void CExplTreeCtrl::ToggleRow(QTreeWidgetItem* row, bool edit)
{
    if (QTreeWidgetItem* parent = row->parent())
        parent->setExpanded(true);
    // Expanding lists the folder, which may take the row away.
    CExplTreeCtrlItem* ours = Row(row);
    // Taken now, because row may dangle after the expansion. The test below then only compares the
    // pointer; if the map gives another row or none, the old one must not be touched.
    ITreeItem* node = ours ? ours->Node() : nullptr;
    row->setExpanded(!row->isExpanded());
    if (!edit || !node || FindRow(node) != row)
        return;
    scrollToItem(row);
    StartEditing(row);
}

ITreeItem* CExplTreeCtrl::GetSelectedItem()
{
    const QList<QTreeWidgetItem*> rows = selectedItems();
    if (rows.isEmpty())
        return nullptr;
    CExplTreeCtrlItem* row = Row(rows.front());
    return row ? row->ActionNode() : nullptr;
}

// A selected row that shows no node puts a null into the list, so callers must expect one;
// ActionNodes leaves such rows out.
void CExplTreeCtrl::GetSelectedItems(std::vector<ITreeItem*>& out, int)
{
    out.clear();
    for (QTreeWidgetItem* selected : selectedItems()) {
        CExplTreeCtrlItem* row = Row(selected);
        // The row that leads up only leads up: no action is ever given its node.
        if (row && row->LeadsUp() && row->Node())
            continue;
        out.push_back(row ? row->ActionNode() : nullptr);
    }
}

std::vector<ITreeItem*> CExplTreeCtrl::ActionNodes() const
{
    std::vector<ITreeItem*> nodes;
    for (QTreeWidgetItem* selected : selectedItems())
        if (CExplTreeCtrlItem* row = Row(selected))
            if (ITreeItem* node = row->ActionNode())
                nodes.push_back(node);
    return nodes;
}

void CExplTreeCtrl::SetFocus()
{
    setFocus(Qt::OtherFocusReason);
}

void CExplTreeCtrl::SelectRow(QTreeWidgetItem* row)
{
    clearSelection();
    setCurrentItem(row);
    row->setSelected(true);
}

void CExplTreeCtrl::ShowPropertiesOfSelection()
{
    const QList<QTreeWidgetItem*> rows = selectedItems();
    if (rows.isEmpty())
        return;
    if (CExplTreeCtrlItem* row = Row(rows.front()))
        if (ITreeItem* node = row->ActionNode())
            node->ShowProperties();
}

void CExplTreeCtrl::OnItemExpanded(QTreeWidgetItem* row)
{
    RunUserAction([&] {
        CExplTreeCtrlItem* ours = Row(row);
        ITreeItem* node = ours ? ours->Node() : nullptr;
        if (!node)
            return;
        node->Expand();
        // The listing may have taken the row away.
        if (FindRow(node) == row)
            OnItemImageChanged(node);
    });
}

// Qt also sends itemChanged for changes made by code, so only column 0 of the row under edit
// counts. The name is merely noted here, while the editor is still open; closeEditor starts the
// rename.
void CExplTreeCtrl::OnItemChanged(QTreeWidgetItem* row, int column)
{
    if (column != 0 || row != m_rowUnderEdit || !row)
        return;
    m_editing = 0;
    m_rowUnderEdit = nullptr;
    CExplTreeCtrlItem* ours = Row(row);
    if (!ours || !ours->ActionNode())
        return;
    m_renamedNode = ours->ActionNode();
    m_newName = row->text(0);
}

// Refuses rows without an action node and the columns after the name. The marks are set only once
// the base class has accepted the edit, so a refused trigger leaves them as they were.
bool CExplTreeCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    CExplTreeCtrlItem* row = Row(itemFromIndex(index));
    if (!row || !row->ActionNode() || index.column() != 0)
        return false;
    if (!QTreeWidget::edit(index, trigger, event))
        return false;
    m_rowUnderEdit = row;
    m_editing = 1;
    return true;
}

void CExplTreeCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab and Backtab end the editing as Return does: an editor that moved on to the next row would rename nothing.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    // A committed text has passed through OnItemChanged by now, as the delegate commits before it
    // closes. After Escape nothing was noted, and CommitRename finds no node.
    QTreeWidget::closeEditor(editor, hint);
    m_rowUnderEdit = nullptr;
    m_editing = 0;
    // The rename waits until the editor is gone: the file system may ask or warn, and its listing may take the row.
    CommitRename();
}

void CExplTreeCtrl::CommitRename()
{
    // Both members are emptied before Rename runs, so that a nested call finds nothing to do and
    // the name is not tried twice.
    ITreeItem* node = std::exchange(m_renamedNode, nullptr);
    const QString newName = std::exchange(m_newName, QString());
    if (!node || !m_rows.count(node))
        return;
    const std::wstring name = ToWString(newName);
    // Typing b.txt over a.txt calls Rename; a name equal to the present one calls nothing. If
    // Rename throws and the node keeps its name, the row goes back to a.txt below.
    try {
        // An emptied name is tried too: the file system refuses it, and says so.
        if (name != node->GetName())
            node->Rename(name);
    } catch (...) {
        // A file system that refuses a name has told the user why.
    }
    // The row shows the name that the entry has, whether the rename took or not.
    if (QTreeWidgetItem* row = FindRow(node)) {
        const QSignalBlocker quiet(this);
        row->setText(0, ToQString(node->GetName()));
    }
}

void CExplTreeCtrl::OnSelectionChanged()
{
    RunUserAction([this] { ShowPropertiesOfSelection(); });
}

// One such node is enough: Delete with a file and a drive selected together does nothing.
bool CExplTreeCtrl::IsGuardedFromKeys() const
{
    // Documents and the drives are neither deleted, copied nor pasted into from the keyboard.
    for (ITreeItem* node : ActionNodes())
        if (IsLocalRootChild(node))
            return true;
    return false;
}

void CExplTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    RunUserAction([&] { HandleKey(event); });
}

void CExplTreeCtrl::HandleKey(QKeyEvent* event)
{
    unsigned command = 0;
    // The Delete key of the number pad comes with the keypad modifier.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
        command = CmdDelete;
    else if (event->matches(QKeySequence::Copy))
        command = CmdCopy;
    else if (event->matches(QKeySequence::Paste))
        command = CmdPaste;
    if (command) {
        if (!IsGuardedFromKeys())
            m_explorer->OnCommand(command);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return belongs to the editor then, and the entry must not open under it.
        if (m_editing || state() == EditingState)
            return;
        CExplTreeCtrlItem* row = Row(currentItem());
        ITreeItem* node = row ? row->Node() : nullptr;
        if (!node)
            return;
        if (node->CanExpand())
            ExpandRow(row);
        else
            m_explorer->OnCommand(CmdOpen);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// A double click on a row does not reach the base class, whose own expanding would toggle the row
// a second time. A row that has children or can expand is toggled, the two special names lead to
// CreateNew, and the rest is opened.
void CExplTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    CExplTreeCtrlItem* row = Row(itemAt(event->pos()));
    if (!row) {
        QTreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    ITreeItem* node = row->Node();
    if (!node)
        return;
    try {
        if (row->childCount() > 0 || node->CanExpand()) {
            ExpandITreeItem(node, 0, 1);
            return;
        }
        const QString text = row->text(0);
        if (text == QString::fromWCharArray(kServersRootName) || text == QString::fromWCharArray(kCreateNewName)) {
            // The kCreateNewName row sits below the node that CreateNew needs, so its parent is
            // used. If the cast fails, the node is opened like any other.
            ITreeItem* serversRoot = text == QString::fromWCharArray(kCreateNewName) ? node->GetParent() : node;
            if (auto* root = dynamic_cast<CFSTreeItem*>(serversRoot)) {
                root->GetFSManager()->CreateNew(root, 1);
                return;
            }
        }
        try {
            node->Open();
        } catch (...) {
            ShowTitledWarning(QStringLiteral("Warning"), Localised("Can not open specified file!"));
        }
    } catch (...) {
        // Nothing that a double click starts may end in the event loop.
    }
}

void CExplTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    RunUserAction([&] {
        std::vector<ITreeItem*> nodes = ActionNodes();
        if (nodes.empty())
            return;
        // The first call yields the menu for these nodes, and on null nothing more happens. The
        // cast picks the interface's overload, which takes that menu.
        if (QMenu* menu = m_explorer->ProcessContextMenu(nodes, this, event->globalPos()))
            static_cast<QB::Explorer::IExplorerMenuProcessor*>(m_explorer)
                ->ProcessContextMenu(menu, this, event->globalPos());
    });
}

QMimeData* CExplTreeCtrl::mimeData(const QList<QTreeWidgetItem*> items) const
{
    QMimeData* data = QTreeWidget::mimeData(items);
    if (data)
        data->setData(kDraggedFromFormat, QByteArray::number(reinterpret_cast<quintptr>(this)));
    return data;
}

// A drag from elsewhere lacks this format or carries other digits, and a missing format reads as
// an empty array, which never equals a number. A view at address 4096 accepts only the text 4096.
bool CExplTreeCtrl::IsDraggedFromHere(const QMimeData* data) const
{
    return data && data->data(kDraggedFromFormat) == QByteArray::number(reinterpret_cast<quintptr>(this));
}

void CExplTreeCtrl::dropEvent(QDropEvent* event)
{
    // Nothing but a copy is ever reported back to the source, so the widget never removes the dragged rows.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The base class's dropEvent is not called, so the drag is wound up here: scrolling, state and
    // the painted drop indicator.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    RunUserAction([&] {
        CExplTreeCtrlItem* target = Row(itemAt(event->pos()));
        ITreeItem* targetNode = target && (target->flags() & Qt::ItemIsDropEnabled) ? target->ActionNode() : nullptr;
        // What is dropped is the view's selection, so a drag from anywhere else drops nothing.
        if (!targetNode || !IsDraggedFromHere(event->mimeData()))
            return;
        // One root or child of a root among the sources cancels the whole drop before anything is
        // pasted.
        std::vector<ITreeItem*> sources = ActionNodes();
        for (ITreeItem* source : sources)
            if (IsRootOrChildOfRoot(source))
                return;
        targetNode->Paste(sources);
        // Looked up afresh, as pasting may have changed the rows; expanding then goes through
        // OnItemExpanded.
        if (QTreeWidgetItem* row = FindRow(targetNode))
            row->setExpanded(true);
    });
}
