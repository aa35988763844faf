#include "Explorer/PathView.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "LocalFS/LocalViewCalls.h"

// The local tree reaches the views through these, so that it needs to know no view.

void RestoreRowText(CPathView* owner, QB::Explorer::ITreeItem* node, const std::wstring& name)
{
    if (CFileBrowserViewCtrl* holder = owner ? owner->GetFBView() : nullptr; holder && node)
        holder->SetItemText(node, name);
}

void SelectInView(CPathView* owner, QB::Explorer::ITreeItem* node)
{
    if (CFileBrowserViewCtrl* holder = owner ? owner->GetFBView() : nullptr; holder && node)
        holder->SelectItem(node, 0);
}

QB::Explorer::ITreeItem* CurrentViewItem(CPathView* owner)
{
    CFileBrowserViewCtrl* holder = owner ? owner->GetFBView() : nullptr;
    return holder ? holder->GetCurrentItem() : nullptr;
}
