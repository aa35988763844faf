#pragma once

#include "Explorer/Common/ItemHandle.h"
#include "Explorer/Views/ExplTreeCtrl.h"

/// The table view: the contents of one folder, headed by a "[..]" row that leads up, or the roots. While it is
/// hidden it only remembers which folder to show, and builds its rows once it is shown. GUI thread.
class CFileBrowserTableCtrl : public CExplTreeCtrl {
    Q_OBJECT

public:
    explicit CFileBrowserTableCtrl(CPathView* explorer);

    QTreeWidgetItem* AddRow(QTreeWidgetItem* parent, QB::Explorer::ITreeItem* node) override;
    void AddRows(QTreeWidgetItem* parent, const std::vector<QB::Explorer::ITreeItem*>& nodes) override;
    QTreeWidgetItem* FindRow(QB::Explorer::ITreeItem* node) override;
    void FillRoots() override;
    void RefreshIcons() override;

    void OnAddList(const std::vector<QB::Explorer::ITreeItem*>& items) override;
    void OnRemoveItem(QB::Explorer::ITreeItem* item) override;
    void OnChangeCanExpand(QB::Explorer::ITreeItem*) override {}
    void OnChangeSortOrder() override;
    void ExpandITreeItem(QB::Explorer::ITreeItem* item, int edit, int unused) override;

    /// Shows the folder's contents, or the roots for null, and lists the folder again.
    void ShowFolder(QB::Explorer::ITreeItem* folder);
    /// Null while the roots are shown.
    QB::Explorer::ITreeItem* GetShownFolder() const;
    void setVisible(bool visible) override;

Q_SIGNALS:
    void sigTableFilled();

public Q_SLOTS:
    void OnItemExpanded(QTreeWidgetItem* row) override;
    void OnHeaderItemClicked(int column);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void ExpandRow(QTreeWidgetItem* row) override;

private:
    void Fill();
    void ClearRows();
    void AddUpRow(QB::Explorer::ITreeItem* folder);
    void SetSortIndicator();
    bool IsShownOrAbove(QB::Explorer::ITreeItem* removed) const;

    CItemHandle m_folder;
    int m_filling = 0;
    bool m_fillPending = false;
    /// Counts the folders shown, so that an opening that waited for the event loop knows whether it was overtaken.
    unsigned m_shows = 0;
};
