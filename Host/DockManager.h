#pragma once

#include "SDK/DockManager.h"

#include <QPointer>

#include <memory>
#include <vector>

class CMenu;
class QAction;
class QDockWidget;
class QMainWindow;
class QToolBar;
class QVBoxLayout;

class CToolBar final : public QB::SDK::IToolBar {
public:
    explicit CToolBar(QToolBar* bar) : m_bar(bar) {}
    ~CToolBar();

    void AddButton(QB::SDK::ICommand* command, int position, const QRect& bounds, int flags) override;
    QB::SDK::IMenu* AddDropDown(QB::SDK::ICommand* header, int position) override;

    QToolBar* Bar() const { return m_bar; }
    /// Asks every button for its state.
    void UpdateStates();

private:
    void Insert(QAction* action, int position);

    QToolBar* m_bar;
    std::vector<std::unique_ptr<CMenu>> m_dropDowns;
};

class CDockPanel final : public QB::SDK::IDockPanel {
public:
    CDockPanel(QDockWidget* dock, QWidget* content);
    ~CDockPanel();

    QB::SDK::IToolBar* GetToolBar(int style) override;

    QDockWidget* Dock() const { return m_dock; }
    CToolBar* ToolBar() const { return m_toolBar.get(); }
    /// Gives the keyboard to the panel's first visible widget that takes it, as a person who asked for the panel
    /// would type into it next.
    void FocusContent();

private:
    QDockWidget* m_dock;
    QVBoxLayout* m_layout;
    // The caller deletes its widget, so the panel hands it back when it goes first.
    QPointer<QWidget> m_content;
    std::unique_ptr<CToolBar> m_toolBar;
};

/// Panels are dock widgets of the main window; their toolbars keep their buttons' states current.
class CDockManager final : public QB::SDK::IDockManager {
public:
    explicit CDockManager(QMainWindow& window);
    ~CDockManager();

    QB::SDK::IDockPanel* AddPanel(const std::wstring& title, QWidget* widget, int flags, int placement) override;
    void ShowPanel(QB::SDK::IDockPanel* panel, int show) override;

    /// Asks every toolbar button for its state.
    void UpdateStates();
    const std::vector<std::unique_ptr<CDockPanel>>& Panels() const { return m_panels; }

private:
    QMainWindow& m_window;
    std::vector<std::unique_ptr<CDockPanel>> m_panels;
};
