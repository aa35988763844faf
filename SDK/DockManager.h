#pragma once

#include "SDK/Export.h"

#include <string>

class QRect;
class QWidget;

namespace QB::SDK {

class ICommand;
class IMenu;

/// Takes over the commands added to it and keeps their buttons' states current.
class QB_EXPORT IToolBar {
public:
    /// An empty rectangle leaves the button's size to the host.
    virtual void AddButton(ICommand* command, int position, const QRect& bounds, int flags) = 0;
    virtual IMenu* AddDropDown(ICommand* header, int position) = 0;

protected:
    ~IToolBar() = default;
};

class QB_EXPORT IDockPanel {
public:
    /// The panel's toolbar, made on the first request. The style is a hint.
    virtual IToolBar* GetToolBar(int style) = 0;

protected:
    ~IDockPanel() = default;
};

class QB_EXPORT IDockManager {
public:
    /// Shows the widget in a new panel, or gives null. The caller deletes the widget; the placement is a hint.
    virtual IDockPanel* AddPanel(const std::wstring& title, QWidget* widget, int flags, int placement) = 0;
    virtual void ShowPanel(IDockPanel* panel, int show) = 0;

protected:
    ~IDockManager() = default;
};

} // namespace QB::SDK
