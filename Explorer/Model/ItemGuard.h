#pragma once

#include <memory>

class CFSTreeItem;

namespace QB::Explorer {
class CAbstractData;
}

/// Held by a command record for each node that the command names. While it lives the node's pending count is raised,
/// so that a listing which drops the node parks it instead of releasing it, and the node, its data object and its
/// ancestors stay readable. Made in the GUI thread; may die in any thread, which then hands the last reference to
/// the GUI thread.
class CItemGuard {
public:
    CItemGuard() = default;
    /// A null node gives an empty guard.
    explicit CItemGuard(CFSTreeItem* node);
    /// Guards the data object's node; empty for null or an object that no node adopted.
    explicit CItemGuard(QB::Explorer::CAbstractData* data);
    CItemGuard(CItemGuard&& other) noexcept = default;
    CItemGuard& operator=(CItemGuard&& other) noexcept;
    CItemGuard(const CItemGuard&) = delete;
    CItemGuard& operator=(const CItemGuard&) = delete;
    ~CItemGuard();

    CFSTreeItem* Get() const { return m_node.get(); }

private:
    void Reset();

    std::shared_ptr<CFSTreeItem> m_node;
};
