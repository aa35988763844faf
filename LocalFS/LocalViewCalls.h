#pragma once

#include <string>

class CPathView;

namespace QB::Explorer {
class ITreeItem;
}

// What the local tree asks of the component's views. Each does nothing without a component or a node.

/// The row of the node shows the name again, after an edit that did not become a rename.
void RestoreRowText(CPathView* owner, QB::Explorer::ITreeItem* node, const std::wstring& name);
void SelectInView(CPathView* owner, QB::Explorer::ITreeItem* node);
/// The node on which the active view's commands act; null when there is none.
QB::Explorer::ITreeItem* CurrentViewItem(CPathView* owner);
