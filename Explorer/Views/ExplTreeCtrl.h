#pragma once

#include "Explorer/Model/ExplorerEvents.h"
#include "Explorer/Views/TreeWnd.h"

#include <QTreeWidget>

#include <map>
#include <string>
#include <vector>

class CExplTreeCtrlItem;
class CPathView;

/// The tree view: one row for every loaded node. It registers with the component when it is made and leaves again
/// when it is destroyed. GUI thread.
class CExplTreeCtrl : public QTreeWidget, public QB::Explorer::IExplorerEvents, public QB::Explorer::ITreeWnd {
    Q_OBJECT

public:
    explicit CExplTreeCtrl(CPathView* explorer);
    ~CExplTreeCtrl() override;

    virtual QTreeWidgetItem* AddRow(QTreeWidgetItem* parent, QB::Explorer::ITreeItem* node);
    virtual void AddRows(QTreeWidgetItem* parent, const std::vector<QB::Explorer::ITreeItem*>& nodes);
    virtual QTreeWidgetItem* FindRow(QB::Explorer::ITreeItem* node);
    virtual void FillRoots();
    virtual void RefreshIcons();

    void OnImagesChanged() override {}
    void OnItemImageChanged(QB::Explorer::ITreeItem* item) override;
    void OnAddItem(QB::Explorer::ITreeItem* item) override;
    void OnAddList(const std::vector<QB::Explorer::ITreeItem*>& items) override;
    void OnRemoveItem(QB::Explorer::ITreeItem* item) override;
    void OnRemoveList(const std::vector<QB::Explorer::ITreeItem*>& items) override;
    void OnRenameItem(QB::Explorer::ITreeItem* item) override;
    void OnInitRenameItem(QB::Explorer::ITreeItem* item) override;
    void OnChangeCanExpand(QB::Explorer::ITreeItem* item) override;
    void OnEnableUpdate(int enable) override;
    void OnChangeProperty(QB::Explorer::ITreeItem* item) override;
    void OnChangeSortOrder() override;
    void ExpandITreeItem(QB::Explorer::ITreeItem* item, int edit, int unused) override;

    QB::Explorer::ITreeItem* GetSelectedItem() override;
    void GetSelectedItems(std::vector<QB::Explorer::ITreeItem*>& out, int unused) override;
    void SelectItem(int) override {}
    void SetFocus() override;

    /// Walks down to the row of a file, expanding the rows on the way, and makes it the current row.
    void ShowPathInTree(const std::wstring& localPath, const std::wstring& remotePath);
    /// The same walk without selecting anything: the node of the file's row, or null.
    QB::Explorer::ITreeItem* FindPathNode(const std::wstring& localPath, const std::wstring& remotePath);
    /// Makes the row the only selected and the current one.
    void SelectRow(QTreeWidgetItem* row);
    CPathView* Explorer() const { return m_explorer; }

public Q_SLOTS:
    virtual void OnItemExpanded(QTreeWidgetItem* row);
    void OnItemChanged(QTreeWidgetItem* row, int column);
    void OnSelectionChanged();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    /// The rows' data, marked as dragged from this view.
    QMimeData* mimeData(const QList<QTreeWidgetItem*> items) const override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

    /// A new row for the node, not yet placed; the map knows it.
    CExplTreeCtrlItem* MakeRow(QB::Explorer::ITreeItem* node);
    /// Forgets the nodes of the row and of every row below it, before the row is deleted.
    void ForgetRows(QTreeWidgetItem* row);
    void ForgetAllRows();
    /// Sorts the rows below the parent, or the whole view when it is null.
    void SortRows(QTreeWidgetItem* parent);
    void SetIndicator(QTreeWidgetItem* row, QB::Explorer::ITreeItem* node);
    void StartEditing(QTreeWidgetItem* row);
    void ToggleRow(QTreeWidgetItem* row, bool edit);
    /// What Return and a double click do to a row whose node can be opened up.
    virtual void ExpandRow(QTreeWidgetItem* row);
    /// The keys shared by both views: Delete, copy, paste and Return.
    void HandleKey(QKeyEvent* event);
    /// The nodes of the selected rows that an action may be given, without the row that leads up.
    std::vector<QB::Explorer::ITreeItem*> ActionNodes() const;
    void ShowPropertiesOfSelection();
    static CExplTreeCtrlItem* Row(QTreeWidgetItem* row);

    CPathView* m_explorer;
    QTreeWidgetItem* m_rowUnderEdit = nullptr;
    int m_editing = 0;
    std::map<QB::Explorer::ITreeItem*, QTreeWidgetItem*> m_rows;

private:
    bool IsGuardedFromKeys() const;
    bool IsDraggedFromHere(const QMimeData* data) const;
    void CommitRename();
    QTreeWidgetItem* WalkRemotePath(std::wstring remotePath);
    QTreeWidgetItem* WalkLocalPath(const std::wstring& localPath);

    // The name typed into the editor, renamed once the editor has closed.
    QB::Explorer::ITreeItem* m_renamedNode = nullptr;
    QString m_newName;
};
