#pragma once

#include <QIcon>

#include <string>

class CFolderTreeEntry {
public:
    CFolderTreeEntry() = default;
    CFolderTreeEntry(std::wstring name, std::wstring path, int isFolder, QIcon icon)
        : name(std::move(name)), path(std::move(path)), isFolder(isFolder), icon(std::move(icon))
    {
    }

    std::wstring name;
    std::wstring path;
    int isFolder = 0;
    QIcon icon;
};

/// The tree of remote entries that a host makes, has filled, reads and frees. The host relies on the layout of the
/// tree, its nodes, its positions and its entries, and on the nodes coming from the global operator new.
class CFolderTree {
public:
    struct SNode {
        SNode* parent = nullptr;
        SNode* firstChild = nullptr;
        SNode* lastChild = nullptr;
        SNode* previousSibling = nullptr;
        SNode* nextSibling = nullptr;
        CFolderTreeEntry data;
    };

    struct iterator {
        SNode* node = nullptr;
        bool skipChildren = false;
    };

    struct sibling_iterator {
        SNode* node = nullptr;
        bool skipChildren = false;
        SNode* parent = nullptr;
    };

    CFolderTree();
    CFolderTree(const CFolderTree&) = delete;
    CFolderTree& operator=(const CFolderTree&) = delete;
    ~CFolderTree();

    /// Places a new node before the position; without a node there, behind the last top-level node.
    iterator Insert(iterator position, const CFolderTreeEntry& entry);
    sibling_iterator AppendChild(sibling_iterator position, const CFolderTreeEntry& entry);

    /// The top-level nodes are the siblings between these two sentinels.
    SNode* const head;
    SNode* const feet;
};
