#include "Explorer/Views/FileBrowserViewCtrl.h"

#include "Explorer/Common/HostServices.h"
#include "Explorer/Common/MessageBoxes.h"
#include "Explorer/Model/TreeItem.h"
#include "Explorer/PathView.h"
#include "Explorer/Views/ExplTreeCtrlItem.h"
#include "Explorer/Views/FileBrowserTableCtrl.h"
#include "Lib/Strings.h"
#include "SDK/Application.h"
#include "SDK/ImageList.h"

#include <QLabel>
#include <QVBoxLayout>

using QB::Explorer::ITreeItem;

CFileBrowserViewCtrl::CFileBrowserViewCtrl(CPathView* explorer)
    : m_tree(new CExplTreeCtrl(explorer)), m_table(new CFileBrowserTableCtrl(explorer)), m_label(new QLabel)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_table);
    layout->addWidget(m_tree);
    m_table->hide();
    m_label->hide();
    m_label->setTextFormat(Qt::PlainText);
    connect(m_table, &CFileBrowserTableCtrl::sigTableFilled, this, &CFileBrowserViewCtrl::OnTableUpdated);

    QB::SDK::IApplication* application = explorer->GetApplication();
    m_imagesChanged =
        (application ? application : &HostApplication())->GetImageList()->sigImagesChanged.connect([this] {
            RunUserAction([this] { RefreshAllIcons(); });
        });
}

// The views go with the holder as its children, and leave the component's handlers as they go.
CFileBrowserViewCtrl::~CFileBrowserViewCtrl() = default;

CExplTreeCtrl* CFileBrowserViewCtrl::ActiveView() const
{
    return m_mode ? m_table : m_tree;
}

void CFileBrowserViewCtrl::SetFBView(bool table)
{
    if (table) {
        m_mode = 1;
        ITreeItem* folder = m_tree->GetSelectedItem();
        if (folder && !folder->IsFolder())
            folder = folder->GetParent();
        m_tree->hide();
        // While still hidden the table only takes note of the folder; it lists and fills once it is shown.
        m_table->ShowFolder(folder);
        m_label->show();
        m_table->show();
        return;
    }
    m_mode = 0;
    m_tree->show();
    m_table->hide();
    m_label->hide();
    if (ITreeItem* folder = m_table->GetShownFolder())
        SelectItem(folder, 1);
}

ITreeItem* CFileBrowserViewCtrl::GetSelectedItem()
{
    return ActiveView()->GetSelectedItem();
}

ITreeItem* CFileBrowserViewCtrl::GetCurrentItem()
{
    if (!m_mode)
        return m_tree->GetSelectedItem();
    if (ITreeItem* selected = m_table->GetSelectedItem())
        return selected;
    ITreeItem* folder = m_table->GetShownFolder();
    return folder && folder->GetParent() ? folder : nullptr;
}

void CFileBrowserViewCtrl::GetSelectedItems(std::vector<ITreeItem*>& out, int unused)
{
    ActiveView()->GetSelectedItems(out, unused);
}

void CFileBrowserViewCtrl::GetSelectedItemsOrFolder(std::vector<ITreeItem*>& out, int unused)
{
    ActiveView()->GetSelectedItems(out, unused);
    if (!m_mode || !out.empty())
        return;
    ITreeItem* folder = m_table->GetShownFolder();
    if (folder && folder->GetParent())
        out.push_back(folder);
}

void CFileBrowserViewCtrl::FillViews()
{
    m_tree->FillRoots();
    m_table->FillRoots();
}

void CFileBrowserViewCtrl::InitRenameItem(ITreeItem* item)
{
    ActiveView()->OnInitRenameItem(item);
}

void CFileBrowserViewCtrl::ExpandITreeItem(ITreeItem* item, int edit, int unused)
{
    ActiveView()->ExpandITreeItem(item, edit, unused);
}

void CFileBrowserViewCtrl::ShowFileInTree(const std::wstring& localPath, const std::wstring& remotePath)
{
    if (!m_mode) {
        m_tree->ShowPathInTree(localPath, remotePath);
        return;
    }
    // The table's rows are flat, so the tree finds the file and the table shows its folder with the file selected.
    ITreeItem* node = m_tree->FindPathNode(localPath, remotePath);
    if (!node || !node->GetParent())
        return;
    m_table->ShowFolder(node->GetParent());
    if (QTreeWidgetItem* row = m_table->FindRow(node)) {
        m_table->scrollToItem(row);
        m_table->SelectRow(row);
    }
}

void CFileBrowserViewCtrl::SetItemText(ITreeItem* item, const std::wstring& text)
{
    for (CExplTreeCtrl* view : {static_cast<CExplTreeCtrl*>(m_table), m_tree})
        if (QTreeWidgetItem* row = view->FindRow(item); row && !static_cast<CExplTreeCtrlItem*>(row)->LeadsUp()) {
            const QSignalBlocker quiet(view);
            row->setText(0, ToQString(text));
        }
}

void CFileBrowserViewCtrl::SelectItem(ITreeItem* item, int expand)
{
    if (m_mode) {
        if (QTreeWidgetItem* row = m_table->FindRow(item))
            m_table->SelectRow(row);
        else
            m_table->ShowFolder(item);
        return;
    }
    if (QTreeWidgetItem* row = m_tree->FindRow(item)) {
        if (expand)
            row->setExpanded(true);
        // Expanding lists the folder, which may have taken the row.
        if ((row = m_tree->FindRow(item)))
            m_tree->SelectRow(row);
    }
}

void CFileBrowserViewCtrl::RefreshAllIcons()
{
    m_tree->RefreshIcons();
    m_table->RefreshIcons();
}

void CFileBrowserViewCtrl::OnTableUpdated()
{
    ITreeItem* folder = m_table->GetShownFolder();
    if (!folder) {
        m_label->setText(QStringLiteral("   ROOT"));
        return;
    }
    if (!folder->GetParent()) {
        m_label->setText(QStringLiteral("  ") + ToQString(folder->GetName()));
        return;
    }
    std::wstring text = folder->GetFullPath();
    if (!folder->GetConnectionName().empty())
        text = folder->GetRootName() + text;
    m_label->setText(QStringLiteral("  ") + ToQString(text));
}
