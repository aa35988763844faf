#pragma once

#include "SDK/Menu.h"

#include <QAction>
#include <QPointer>

#include <map>
#include <memory>

class QMenu;
class QWidget;

namespace QB::SDK {
class ICommand;
}

/// A menu entry or button that owns its command and frees it once, with the action. A command is asked for its state
/// just before it is shown, and runs when chosen; neither happens once CCommandAction::StopCommands was called.
class CCommandAction : public QAction {
public:
    CCommandAction(QB::SDK::ICommand* command, QObject* parent);
    ~CCommandAction() override;

    /// Asks the command for its state.
    void UpdateState();

    /// From now on no command made so far is asked or run, since the component that made them is gone. They are still
    /// freed. Commands made later are live.
    static void StopCommands();

private:
    bool IsLive() const;
    void Run();

    QB::SDK::ICommand* m_command;
    int m_generation;
};

/// The property of the host's own last entries of a menu, which entries added at the end go before.
constexpr char kStaysLast[] = "qbStaysLast";

/// Asks every command action of the widget for its state.
void UpdateCommandStates(QWidget* widget);

/// A QMenu or the menu bar, as the component sees it. Sub-menus get wrappers of their own, which this one owns.
class CMenu final : public QB::SDK::IMenu {
public:
    explicit CMenu(QWidget* menuOrBar);

    IMenu* GetSubMenu(const std::vector<std::wstring>& path) override;
    void AddCommand(QB::SDK::ICommand* command, int position, int isDefault, int flags) override;
    void AddSeparator(int position) override;
    void AddSubMenu(IMenu** subMenu, QB::SDK::ICommand* header, int position) override;

    QWidget* Widget() const { return m_widget; }
    /// The wrapper of a direct sub-menu, made on the first request.
    CMenu* Wrap(QMenu* menu);

private:
    void Insert(QAction* action, int position);
    QMenu* FindSubMenu(const QString& caption) const;

    QPointer<QWidget> m_widget;
    std::map<QMenu*, std::unique_ptr<CMenu>> m_subMenus;
};

/// A context menu that lives as long as the host.
class CContextMenu final : public QB::SDK::IContextMenu {
public:
    explicit CContextMenu(QWidget* parent);
    ~CContextMenu();

    QB::SDK::IMenu* GetSubMenu(const std::vector<std::wstring>& path) override;
    void TrackPopup(int x, int y, int flags, int defaultPosition) override;

    QMenu* Menu() const { return m_menu; }

private:
    QMenu* m_menu;
    std::unique_ptr<CMenu> m_root;
};

class CContextMenuManager final : public QB::SDK::IContextMenuManager {
public:
    explicit CContextMenuManager(QWidget* parent) : m_parent(parent) {}

    QB::SDK::IContextMenu* CreateContextMenu(int flags) override;

    /// Made last: the one on the screen now, for tests. Null when none is shown.
    static QMenu* ShownMenu();

private:
    QWidget* m_parent;
    std::vector<std::unique_ptr<CContextMenu>> m_menus;
};
