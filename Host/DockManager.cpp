/*
 * Turns SDK calls into Qt widgets: commands become toolbar buttons, and a caller's widget becomes
 * a dock panel of the main window. The manager owns its panels, a panel owns its toolbar and a
 * toolbar owns its drop-down menus, so a pointer handed out here lasts only as long as that owner.
 * UpdateStates passes down the same chain to refresh the buttons.
 */
#include "Host/DockManager.h"

#include "Host/Menus.h"

#include "SDK/Command.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace QB::SDK;

CToolBar::~CToolBar() = default;

void CToolBar::AddButton(ICommand* command, int position, const QRect& /*bounds*/, int /*flags*/)
{
    Insert(new CCommandAction(command, m_bar), position);
}

IMenu* CToolBar::AddDropDown(ICommand* header, int position)
{
    auto* headerAction = new CCommandAction(header, m_bar);
    auto* menu = new QMenu(m_bar);
    headerAction->setMenu(menu);
    Insert(headerAction, position);
    // The tool button exists only once the action is in the bar, so this has to follow Insert.
    // InstantPopup makes a click open the menu instead of triggering the header command.
    if (auto* button = qobject_cast<QToolButton*>(m_bar->widgetForAction(headerAction)))
        button->setPopupMode(QToolButton::InstantPopup);
    m_dropDowns.push_back(std::make_unique<CMenu>(menu));
    return m_dropDowns.back().get();
}

void CToolBar::UpdateStates()
{
    UpdateCommandStates(m_bar);
}

void CToolBar::Insert(QAction* action, int position)
{
    const QList<QAction*> actions = m_bar->actions();
    // With three actions, position 1 inserts before the second, while -1 or 3 appends.
    if (position < 0 || position >= actions.size())
        m_bar->addAction(action);
    else
        m_bar->insertAction(actions[position], action);
}

CDockPanel::CDockPanel(QDockWidget* dock, QWidget* content) : m_dock(dock), m_content(content)
{
    auto* frame = new QWidget(dock);
    m_layout = new QVBoxLayout(frame);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(content);
    dock->setWidget(frame);
}

CDockPanel::~CDockPanel()
{
    // The pointer is null when the caller has already deleted the widget. Otherwise the content
    // must leave the frame, or Qt would delete it together with the dock.
    if (m_content)
        m_content->setParent(nullptr);
}

void CDockPanel::FocusContent()
{
    if (!m_content)
        return;
    // The focus chain is a ring through the whole window, so widgets outside the content are
    // skipped and the walk ends on returning to the content itself.
    for (QWidget* widget = m_content->nextInFocusChain(); widget != m_content; widget = widget->nextInFocusChain()) {
        if (m_content->isAncestorOf(widget) && widget->isVisibleTo(m_content) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    m_content->setFocus(Qt::OtherFocusReason);
}

IToolBar* CDockPanel::GetToolBar(int /*style*/)
{
    // A panel has one toolbar, made on the first request and placed above the content; later calls
    // return the same one.
    if (!m_toolBar) {
        auto* bar = new QToolBar(m_dock->widget());
        bar->setObjectName(m_dock->objectName() + "ToolBar");
        bar->setIconSize(QSize(16, 16));
        m_layout->insertWidget(0, bar);
        m_toolBar = std::make_unique<CToolBar>(bar);
    }
    return m_toolBar.get();
}

CDockManager::CDockManager(QMainWindow& window) : m_window(window) {}

CDockManager::~CDockManager() = default;

IDockPanel* CDockManager::AddPanel(const std::wstring& title, QWidget* widget, int /*flags*/, int placement)
{
    if (!widget)
        return nullptr;
    const QString caption = QString::fromStdWString(title);
    auto* dock = new QDockWidget(caption, &m_window);
    // QMainWindow recognises docks by object name when it restores a saved layout, so a changed
    // title also loses the saved place.
    dock->setObjectName(caption + "Panel");
    constexpr int kRightPlacement = 2;
    constexpr int kBottomPlacement = 3;
    const Qt::DockWidgetArea area = placement == kRightPlacement    ? Qt::RightDockWidgetArea
                                    : placement == kBottomPlacement ? Qt::BottomDockWidgetArea
                                                                    : Qt::LeftDockWidgetArea;
    m_window.addDockWidget(area, dock);
    m_panels.push_back(std::make_unique<CDockPanel>(dock, widget));
    return m_panels.back().get();
}

void CDockManager::ShowPanel(IDockPanel* panel, int show)
{
    for (const auto& own : m_panels) {
        if (own.get() != panel)
            continue;
        own->Dock()->setVisible(show != 0);
        if (!show)
            continue;
        // A panel that is already shown must still answer: it comes to the front with the keyboard.
        own->Dock()->raise();
        m_window.activateWindow();
        own->FocusContent();
    }
}

void CDockManager::UpdateStates()
{
    for (const auto& panel : m_panels) {
        // Asks through ToolBar, since GetToolBar would create an empty bar on panels that never
        // wanted one.
        if (panel->ToolBar())
            panel->ToolBar()->UpdateStates();
    }
}
