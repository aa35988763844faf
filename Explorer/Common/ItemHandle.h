#pragma once

#include <memory>

namespace QB::Explorer {
class ITreeItem;
}

/// Remembers a node without keeping it. GUI thread only.
class CItemHandle {
public:
    CItemHandle() = default;
    explicit CItemHandle(std::weak_ptr<QB::Explorer::ITreeItem> item) : m_item(std::move(item)) {}

    /// Null once the node has left the tree, even when another has taken its address.
    QB::Explorer::ITreeItem* Get() const { return m_item.lock().get(); }

private:
    std::weak_ptr<QB::Explorer::ITreeItem> m_item;
};
