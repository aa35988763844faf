#pragma once

#include <boost/signals2/connection.hpp>

#include <QWidget>

#include <string>
#include <vector>

class CExplTreeCtrl;
class CFileBrowserTableCtrl;
class CPathView;
class QLabel;

namespace QB::Explorer {
class ITreeItem;
}

/// The explorer's panel: the tree or the table, with the table's path above it, and the component's way to the view
/// that is shown. GUI thread.
class CFileBrowserViewCtrl : public QWidget {
    Q_OBJECT

public:
    explicit CFileBrowserViewCtrl(CPathView* explorer);
    ~CFileBrowserViewCtrl() override;

    void SetFBView(bool table);
    int IsTableView() const { return m_mode; }
    QB::Explorer::ITreeItem* GetSelectedItem();
    /// The selected node; in the table with nothing selected, the shown folder unless it is a root.
    QB::Explorer::ITreeItem* GetCurrentItem();
    void GetSelectedItems(std::vector<QB::Explorer::ITreeItem*>& out, int unused);
    void GetSelectedItemsOrFolder(std::vector<QB::Explorer::ITreeItem*>& out, int unused);
    void FillViews();
    void InitRenameItem(QB::Explorer::ITreeItem* item);
    void ExpandITreeItem(QB::Explorer::ITreeItem* item, int edit, int unused);
    void ShowFileInTree(const std::wstring& localPath, const std::wstring& remotePath);
    void SetItemText(QB::Explorer::ITreeItem* item, const std::wstring& text);
    void SelectItem(QB::Explorer::ITreeItem* item, int expand);
    void RefreshAllIcons();

    CExplTreeCtrl* GetTreeView() const { return m_tree; }
    CFileBrowserTableCtrl* GetTableView() const { return m_table; }
    QLabel* GetPathLabel() const { return m_label; }

public Q_SLOTS:
    void OnTableUpdated();

private:
    CExplTreeCtrl* ActiveView() const;

    CExplTreeCtrl* m_tree;
    CFileBrowserTableCtrl* m_table;
    QLabel* m_label;
    int m_mode = 0;
    boost::signals2::scoped_connection m_imagesChanged;
};
