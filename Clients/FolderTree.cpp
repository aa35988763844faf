#include "Clients/FolderTree.h"

#include <utility>

namespace {

void DeleteWithSiblings(CFolderTree::SNode* node)
{
    while (node) {
        DeleteWithSiblings(node->firstChild);
        delete std::exchange(node, node->nextSibling);
    }
}

} // namespace

CFolderTree::CFolderTree() : head(new SNode), feet(new SNode)
{
    head->nextSibling = feet;
    feet->previousSibling = head;
}

CFolderTree::~CFolderTree()
{
    DeleteWithSiblings(head);
}

CFolderTree::iterator CFolderTree::Insert(iterator position, const CFolderTreeEntry& entry)
{
    SNode* const next = position.node ? position.node : feet;
    auto* const node = new SNode{next->parent, nullptr, nullptr, next->previousSibling, next, entry};
    next->previousSibling = node;
    if (node->previousSibling)
        node->previousSibling->nextSibling = node;
    else if (node->parent)
        node->parent->firstChild = node;
    return {node, false};
}

CFolderTree::sibling_iterator CFolderTree::AppendChild(sibling_iterator position, const CFolderTreeEntry& entry)
{
    SNode* const parent = position.node;
    auto* const node = new SNode{parent, nullptr, nullptr, parent->lastChild, nullptr, entry};
    if (parent->lastChild)
        parent->lastChild->nextSibling = node;
    else
        parent->firstChild = node;
    parent->lastChild = node;
    return {node, false, parent};
}
