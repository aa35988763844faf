#pragma once

#include "MemoryFS.h"

#include "Explorer/PathView.h"
#include "Explorer/Views/ExplTreeCtrl.h"
#include "Explorer/Views/FileBrowserTableCtrl.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "Host/ComponentHost.h"
#include "SDK/Command.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

/// Closes every message box that opens while it lives, as a person would with its Ok button, and notes its title and
/// text.
class CBoxCloser {
public:
    CBoxCloser();
    QStringList Seen() const { return m_seen; }

private:
    QStringList m_seen;
    QTimer m_poll;
};

/// Serves events until the condition holds; false when that takes unreasonably long.
bool ServeEventsUntil(const std::function<bool()>& condition);

/// The state that a command gives its menu entry.
class CRecordingUI final : public QB::SDK::ICommandUI {
public:
    void Enable(bool enable) override { enabled = enable ? 1 : 0; }
    void SetCheck(bool check) override { checked = check ? 1 : 0; }

    int enabled = -1;
    int checked = -1;
};

/// The component inside the host, over two file systems in memory: a servers root with the folder "site" and
/// "<Create new>", and a local root "Local" with a drive C, Documents and the folder /C/site.
class CViewsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CExplTreeCtrl& Tree() { return *m_component->GetFBView()->GetTreeView(); }
    CFileBrowserTableCtrl& Table() { return *m_component->GetFBView()->GetTableView(); }
    CFileBrowserViewCtrl& Holder() { return *m_component->GetFBView(); }

    /// The loaded node of the local tree at the path.
    QB::Explorer::ITreeItem* Node(const std::wstring& path);
    QB::Explorer::ITreeItem* ServersRoot();
    /// "site" or "<Create new>".
    QB::Explorer::ITreeItem* ServerChild(const std::wstring& name);
    QTreeWidgetItem* RowOf(CExplTreeCtrl& view, const std::wstring& path);
    /// The texts of the view's rows below the parent row (the top level for null), in their order.
    static QStringList Texts(QTreeWidget& view, QTreeWidgetItem* parent = nullptr);

    /// The table shows the folder, as after double clicks from the roots.
    void ShowInTable(const std::wstring& path);
    /// Lists the folder and its ancestors in the tree.
    void ExpandInTree(const std::wstring& path);

    void Click(CExplTreeCtrl& view, QTreeWidgetItem* row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void DoubleClick(CExplTreeCtrl& view, QTreeWidgetItem* row);
    void Key(CExplTreeCtrl& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void RightClick(CExplTreeCtrl& view, QTreeWidgetItem* row);
    /// Drops the view's selected rows, dragged by the view itself, on the row. The answer is the action that the
    /// dragging view is told, which takes the source rows away when it is a move.
    Qt::DropAction DropSelectionOn(CExplTreeCtrl& view, QTreeWidgetItem* row,
                                   Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    static QDateTime Day(int day);

    std::unique_ptr<CComponentHost> m_host;
    /// Owned by the host's list of components.
    CPathView* m_component = nullptr;
    CMemoryFS* m_servers = nullptr;
    CMemoryFS* m_local = nullptr;
};
