/*
 * Turns a component's commands into Qt actions and gives it menus to put them in. Each
 * CCommandAction owns its command, and a generation number decides whether it may still be updated
 * or run. CMenu wraps a menu or a menu bar, inserts actions into it and keeps one wrapper for each
 * submenu it hands out. Opening a wrapped menu refreshes the states of its commands, and both that
 * query and the command itself run through CallGuarded.
 */
#include "Host/Menus.h"

#include "SDK/Command.h"
#include "SDK/ImageList.h"

#include "Host/Guard.h"
#include "Host/HostApplication.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <atomic>

using namespace QB::SDK;

namespace {

// Commands made before the last stop belong to a component that is gone; those made later to a new one.
std::atomic<int> g_generation{1};
std::atomic<int> g_stoppedGeneration{0};

// Lets a command set the state of one action. UpdateState creates it on the stack for a single
// call, so a command must not keep the pointer.
class CActionUI final : public ICommandUI {
public:
    explicit CActionUI(QAction& action) : m_action(action) {}

    void Enable(bool enabled) override { m_action.setEnabled(enabled); }
    void SetCheck(bool checked) override
    {
        // An action that is not checkable ignores setChecked, so this comes first. Commands that
        // never call SetCheck stay without a check mark.
        m_action.setCheckable(true);
        m_action.setChecked(checked);
    }

private:
    QAction& m_action;
};

QString Caption(ICommand* command)
{
    return QString::fromStdWString(command->GetName());
}

void ShowCommandError(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, "Warning", {}, QMessageBox::Ok, QApplication::activeWindow());
    // The text comes from an exception, so it is shown literally and not read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.exec();
}

QString WithoutMnemonic(QString caption)
{
    return caption.remove('&');
}

} // namespace

// Takes the command over and remembers the current generation. A description of "-" counts as
// none, and without a running host the action has no icon.
CCommandAction::CCommandAction(ICommand* command, QObject* parent)
    : QAction(parent), m_command(command), m_generation(g_generation)
{
    setText(Caption(command));
    const std::wstring description = command->GetDescription();
    if (!description.empty() && description != L"-")
        setStatusTip(QString::fromStdWString(description));
    if (CHostApplication* host = CHostApplication::Instance())
        setIcon(host->GetImageList()->GetIcon(command->GetImage()));
    connect(this, &QAction::triggered, this, [this] { Run(); });
}

CCommandAction::~CCommandAction()
{
    // Runs for stopped commands too, so nobody else may free a command once an action has it.
    m_command->Free();
}

bool CCommandAction::IsLive() const
{
    return m_generation > g_stoppedGeneration;
}

void CCommandAction::UpdateState()
{
    if (!IsLive())
        return;
    // Enabled first, because a command may leave Enable uncalled; without this, one failed query
    // would keep the action disabled for good.
    setEnabled(true);
    CActionUI ui(*this);
    // A command that cannot tell its state is not offered.
    if (!CallGuarded([&] { m_command->OnUpdateCommandUI(&ui); }).isEmpty())
        setEnabled(false);
}

// Ends all present commands at once without visiting them. fetch_add returns the old value: at
// first the generation is 1 and the stopped one 0, so 1 > 0 is live. After a stop they are 2 and
// 1: old actions fail 1 > 1, new ones pass 2 > 1.
void CCommandAction::StopCommands()
{
    g_stoppedGeneration = g_generation.fetch_add(1);
}

void CCommandAction::Run()
{
    if (!IsLive())
        return;
    // The component shows its own errors, so this is the last guard.
    const QString error = CallGuarded([this] { m_command->OnCommand(); });
    if (!error.isEmpty())
        ShowCommandError(error);
}

void UpdateCommandStates(QWidget* widget)
{
    // Looks at the widget's direct actions only. The host's own plain actions fail the cast and
    // keep their state.
    for (QAction* action : widget->actions()) {
        if (auto* command = dynamic_cast<CCommandAction*>(action))
            command->UpdateState();
    }
}

CMenu::CMenu(QWidget* menuOrBar) : m_widget(menuOrBar)
{
    // A menu bar has no aboutToShow, so its actions are not refreshed here. The menu is also the
    // context object, which ends the connection with it.
    if (auto* menu = qobject_cast<QMenu*>(menuOrBar))
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { UpdateCommandStates(menu); });
}

// Follows the captions down from this menu and creates nothing: a missing step gives null, an
// empty path this menu itself. The result stays owned by the wrappers.
IMenu* CMenu::GetSubMenu(const std::vector<std::wstring>& path)
{
    CMenu* menu = this;
    for (const std::wstring& caption : path) {
        QMenu* sub = menu->FindSubMenu(QString::fromStdWString(caption));
        if (!sub)
            return nullptr;
        menu = menu->Wrap(sub);
    }
    return menu;
}

void CMenu::AddCommand(ICommand* command, int position, int isDefault, int /*flags*/)
{
    // The action is a child of the menu widget, so the command is freed along with the menu.
    auto* action = new CCommandAction(command, m_widget);
    if (isDefault) {
        QFont bold = action->font();
        bold.setBold(true);
        action->setFont(bold);
    }
    Insert(action, position);
}

void CMenu::AddSeparator(int position)
{
    auto* separator = new QAction(m_widget);
    separator->setSeparator(true);
    Insert(separator, position);
}

// Takes the header over in either case. If a submenu of that caption exists, it is shared, the
// header is freed at once and the position has no effect; otherwise a new one is inserted.
void CMenu::AddSubMenu(IMenu** subMenu, ICommand* header, int position)
{
    const QString caption = Caption(header);
    QMenu* menu = FindSubMenu(caption);
    if (menu) {
        header->Free();
    } else {
        menu = new QMenu(caption, m_widget);
        // The header's action owns the header, so it is freed with the menu.
        auto* headerAction = new CCommandAction(header, menu);
        headerAction->setMenu(menu);
        Insert(headerAction, position);
    }
    // Callers that do not need the submenu may pass null.
    if (subMenu)
        *subMenu = Wrap(menu);
}

// The same QMenu gets the same wrapper each time, so pointers given out earlier stay good and
// aboutToShow is not connected twice.
CMenu* CMenu::Wrap(QMenu* menu)
{
    auto& wrapper = m_subMenus[menu];
    if (!wrapper)
        wrapper = std::make_unique<CMenu>(menu);
    return wrapper.get();
}

// For New, Open, separator, Quit, with the last two marked, end becomes 2. Position 1 inserts
// above Open, while -1, 2 or 9 inserts above the separator. Without marked actions, end equals the
// size and the action is appended.
void CMenu::Insert(QAction* action, int position)
{
    QList<QAction*> actions = m_widget->actions();
    // The host's closing group (Quit and the separator above it) stays at the end of its menu.
    int end = static_cast<int>(actions.size());
    while (end > 0 && actions[end - 1]->property(kStaysLast).toBool())
        --end;
    if (position < 0 || position >= end) {
        if (end == actions.size())
            m_widget->addAction(action);
        else
            m_widget->insertAction(actions[end], action);
    } else {
        m_widget->insertAction(actions[position], action);
    }
}

// An exact caption wins wherever it stands. Failing that, the first one that differs only in its
// mnemonic is taken, so "Tools" finds "&Tools".
QMenu* CMenu::FindSubMenu(const QString& caption) const
{
    QMenu* loose = nullptr;
    for (QAction* action : m_widget->actions()) {
        if (!action->menu())
            continue;
        if (action->text() == caption)
            return action->menu();
        if (!loose && WithoutMnemonic(action->text()) == WithoutMnemonic(caption))
            loose = action->menu();
    }
    return loose;
}

CContextMenu::CContextMenu(QWidget* parent) : m_menu(new QMenu(parent)), m_root(std::make_unique<CMenu>(m_menu))
{
    m_menu->setObjectName("ContextMenu");
}

CContextMenu::~CContextMenu() = default;

IMenu* CContextMenu::GetSubMenu(const std::vector<std::wstring>& path)
{
    return m_root->GetSubMenu(path);
}

void CContextMenu::TrackPopup(int x, int y, int /*flags*/, int /*defaultPosition*/)
{
    // exec returns after the chosen action's triggered signal, so the command has run by then.
    m_menu->exec(QPoint(x, y));
}

IContextMenu* CContextMenuManager::CreateContextMenu(int /*flags*/)
{
    // Each call makes a new menu that the manager keeps, so the caller must not delete the result.
    m_menus.push_back(std::make_unique<CContextMenu>(m_parent));
    return m_menus.back().get();
}

QMenu* CContextMenuManager::ShownMenu()
{
    // Gives null when no popup is open or when the open one is not a menu, such as the list of a
    // combo box.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}
