#pragma once

#include "SDK/Export.h"

#include <string>
#include <vector>

namespace QB::SDK {

class ICommand;

/// The position behind the last entry. A position past the end means the same.
constexpr int kAppend = -1;

/// A menu of the host, which takes over every command added to it. GUI thread only.
class QB_EXPORT IMenu {
public:
    /// Walks down by captions; the empty path names this menu. Null when there is no such menu.
    virtual IMenu* GetSubMenu(const std::vector<std::wstring>& path) = 0;
    virtual void AddCommand(ICommand* command, int position, int isDefault, int flags) = 0;
    virtual void AddSeparator(int position) = 0;
    /// Gives the sub-menu that has the header's caption, which is made unless it is there already.
    virtual void AddSubMenu(IMenu** subMenu, ICommand* header, int position) = 0;

protected:
    ~IMenu() = default;
};

class QB_EXPORT IContextMenu {
public:
    virtual IMenu* GetSubMenu(const std::vector<std::wstring>& path) = 0;
    /// Shows the menu at a point of the screen. The chosen command has run when this returns.
    virtual void TrackPopup(int x, int y, int flags, int defaultPosition) = 0;

protected:
    ~IContextMenu() = default;
};

class QB_EXPORT IContextMenuManager {
public:
    /// A new empty menu, which lives as long as the host.
    virtual IContextMenu* CreateContextMenu(int flags) = 0;

protected:
    ~IContextMenuManager() = default;
};

} // namespace QB::SDK
