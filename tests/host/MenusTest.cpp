/*
 * Puts commands into the menu bar, a panel's toolbar, context menus and the editor tabs' menu,
 * works them with key and mouse events, and counts how often each was asked for its state, run and
 * freed. The counts go to a log that the commands refer to, so the log must live as long as they
 * do; it is static where commands can outlast the test. Popups and message boxes run event loops
 * of their own, so a polling timer is started first and acts from within them. Other tests cover
 * the keyboard focus of a panel and commands that throw.
 */
#include "Host/Menus.h"
#include "Host/ComponentHost.h"
#include "Host/DockManager.h"
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"
#include "tests/host/RecordingComponent.h"
#include "tests/host/ShownFrame.h"

#include "SDK/DockManager.h"
#include "SDK/EmptyCmd.h"
#include "SDK/Menu.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <stdexcept>

using namespace QB::SDK;

namespace {

/// What happened to the commands of a test, by caption.
struct SCommandLog {
    // A caption that was never counted reads as 0 through operator[], so tests can check for 0
    // without preparing an entry.
    std::map<std::wstring, int> asked, run, freed;
    // Set by the tests to steer CCountingCmd; a caption without an entry counts as enabled.
    std::map<std::wstring, bool> enabled;
};

// Reports to a shared log under its caption, so two commands with the same caption add to the same
// counts.
class CCountingCmd final : public CEmptyCmd {
public:
    CCountingCmd(SCommandLog& log, const std::wstring& caption, const std::wstring& image = L"")
        : CEmptyCmd(caption, image, 0), m_log(log)
    {
    }
    void Free() override
    {
        // Count first: after the base class has freed the command, neither its name nor m_log may
        // be touched.
        ++m_log.freed[GetName()];
        CEmptyCmd::Free();
    }
    void OnCommand() override { ++m_log.run[GetName()]; }
    void OnUpdateCommandUI(ICommandUI* ui) override
    {
        ++m_log.asked[GetName()];
        // Uses find because operator[] would insert false for an unknown caption and so disable
        // the command.
        const auto state = m_log.enabled.find(GetName());
        ui->Enable(state == m_log.enabled.end() || state->second);
    }

private:
    SCommandLog& m_log;
};

// Compares the full text, ampersand included, and gives the first match, or null if there is none.
QAction* ActionNamed(QWidget* widget, const QString& caption)
{
    for (QAction* action : widget->actions()) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

/// Clicks an entry of the menu that pops up next, once it is on the screen.
void ClickInNextPopup(const QString& caption)
{
    // Start this before the popup opens, since the call that opens it may not return until the
    // popup has closed.
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, caption] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        // If the entry is missing, the menu is closed, so the waiting call returns and the test
        // fails on its counts instead of hanging.
        if (QAction* action = ActionNamed(menu, caption))
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        else
            menu->close();
    });
    poll->start(10);
}

using Menus = CShownFrameTest;

} // namespace

TEST_F(Menus, ComponentEntriesInTheMenuBarAskTheirStateBeforeShowingAndRunWhenClicked)
{
    // The host frees these commands only when it ends, after the test.
    static SCommandLog commands;
    std::vector<std::string> log;
    CRecordingComponent::SHooks hooks;
    hooks.fillMainMenu = [&](IMenu* bar) {
        IMenu* tools = nullptr;
        // The empty path stands for the top level. The bar has a "&Tools" already, so tools is set
        // to that menu and the new header is not needed.
        bar->GetSubMenu({})->AddSubMenu(&tools, new CEmptyCmd(L"&Tools", L"", 0), 4);
        // Inside this lambda a failed ASSERT leaves the hook and not the test, so the later checks
        // still run.
        ASSERT_NE(tools, nullptr);
        tools->AddSeparator(-1);
        tools->AddCommand(new CCountingCmd(commands, L"FTP/SFTP", L"connectiontype_03"), 10, 0, 0);
        tools->AddCommand(new CCountingCmd(commands, L"Unavailable"), 10, 0, 0);
    };
    hooks.fillDSMenu = [&](IMenu* bar) {
        IMenu* file = bar->GetSubMenu({L"&File"});
        ASSERT_NE(file, nullptr);
        file->AddCommand(new CCountingCmd(commands, L"Internal Path View"), 12, 0, 0);
        // An unknown path gives null and does not create a menu.
        EXPECT_EQ(bar->GetSubMenu({L"&Nothing"}), nullptr);
    };
    // Set before Start, so that the first question already finds the answer.
    commands.enabled[L"Unavailable"] = false;
    CComponentHost components(m_host);
    components.Add(std::make_unique<CRecordingLoaded>(log, hooks));
    components.Start();

    // The header of a menu that is there already is freed at once; no second "&Tools" appears.
    int toolsMenus = 0;
    for (QAction* action : m_frame.menuBar()->actions())
        toolsMenus += action->text() == "&Tools";
    EXPECT_EQ(toolsMenus, 1);
    QMenu* tools = m_frame.ToolsMenu();
    ASSERT_NE(ActionNamed(tools, "FTP/SFTP"), nullptr);
    EXPECT_FALSE(ActionNamed(tools, "FTP/SFTP")->icon().isNull());
    ASSERT_NE(ActionNamed(m_frame.FileMenu(), "Internal Path View"), nullptr);
    // An entry put at the end goes before the host's Quit, which stays last.
    const QList<QAction*> fileEntries = m_frame.FileMenu()->actions();
    EXPECT_EQ(fileEntries.back()->text(), "&Quit");
    // With n entries Quit is at n-1 and this one at n-3, so one action stands between them.
    EXPECT_EQ(fileEntries[fileEntries.size() - 3]->text(), "Internal Path View");

    // Alt+T opens the menu, as a person would.
    QTest::keyClick(&m_frame, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools->isVisible(); }));
    // Opening the menu once asks once, and nothing has asked before that.
    EXPECT_EQ(commands.asked[L"FTP/SFTP"], 1);
    EXPECT_FALSE(ActionNamed(tools, "Unavailable")->isEnabled());
    QTest::mouseClick(tools, Qt::LeftButton, {}, tools->actionGeometry(ActionNamed(tools, "Unavailable")).center());
    EXPECT_EQ(commands.run[L"Unavailable"], 0);
    QTest::mouseClick(tools, Qt::LeftButton, {}, tools->actionGeometry(ActionNamed(tools, "FTP/SFTP")).center());
    EXPECT_EQ(commands.run[L"FTP/SFTP"], 1);

    components.Stop();
    // After the component is gone its entries are neither asked nor run.
    const int asked = commands.asked[L"FTP/SFTP"];
    ActionNamed(tools, "FTP/SFTP")->trigger();
    // The action is still in the menu after Stop. Calling it directly shows that neither trigger()
    // nor UpdateState() gets through to the command any more.
    dynamic_cast<CCommandAction*>(ActionNamed(tools, "FTP/SFTP"))->UpdateState();
    EXPECT_EQ(commands.run[L"FTP/SFTP"], 1);
    EXPECT_EQ(commands.asked[L"FTP/SFTP"], asked);
    EXPECT_EQ(commands.freed[L"FTP/SFTP"], 0);
}

TEST_F(Menus, EveryCommandIsFreedOnceWithItsMenu)
{
    SCommandLog commands;
    {
        QMenu menu;
        // Declared after the QMenu it points to, so it is destroyed before that menu. A local log
        // is enough here, because both end with the inner block.
        CMenu wrapper(&menu);
        IMenu* sub = nullptr;
        wrapper.AddSubMenu(&sub, new CCountingCmd(commands, L"New File"), -1);
        // The second header has the caption of the first, so it is surplus and freed at once, and
        // sub again gives a menu to fill. That is the 1 counted below; the header in use makes it
        // 2 when the menu goes.
        wrapper.AddSubMenu(&sub, new CCountingCmd(commands, L"New File"), -1);
        sub->AddCommand(new CCountingCmd(commands, L"HTML Page"), -1, 0, 0);
        // Position 0 puts the entry before the submenu added earlier, and the 1 after it makes it
        // the bold default entry.
        wrapper.AddCommand(new CCountingCmd(commands, L"Open"), 0, 1, 0);
        EXPECT_EQ(commands.freed[L"New File"], 1);
        EXPECT_EQ(menu.actions().front()->text(), "Open");
        EXPECT_TRUE(menu.actions().front()->font().bold());
    }
    EXPECT_EQ(commands.freed[L"New File"], 2);
    EXPECT_EQ(commands.freed[L"HTML Page"], 1);
    EXPECT_EQ(commands.freed[L"Open"], 1);
}

TEST_F(Menus, APanelToolbarAndItsDropDownRunTheirCommands)
{
    static SCommandLog commands;
    QWidget* panelWidget = new QWidget;
    IDockPanel* panel = m_frame.GetDockManager()->AddPanel(L"Explorer", panelWidget, 0, 5);
    ASSERT_NE(panel, nullptr);
    IToolBar* toolBar = panel->GetToolBar(3);
    // The number identifies the toolbar: asking again gives the same one and not a second.
    EXPECT_EQ(panel->GetToolBar(3), toolBar);
    IMenu* sortBy = toolBar->AddDropDown(new CCountingCmd(commands, L"Sort By...", L"pathview_04"), -1);
    sortBy->AddCommand(new CCountingCmd(commands, L"Name"), -1, 0, 0);
    sortBy->AddCommand(new CCountingCmd(commands, L"Date"), -1, 0, 0);
    toolBar->AddButton(new CCountingCmd(commands, L"Refresh", L"pathview_03"), -1, QRect(0, 0, 0, 0), 0);
    commands.enabled[L"Refresh"] = true;

    // AddPanel has given the widget a parent, and the toolbar is looked for beneath that parent
    // rather than in the widget itself.
    QToolBar* bar = panelWidget->parentWidget()->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    QWidget* refresh = bar->widgetForAction(ActionNamed(bar, "Refresh"));
    ASSERT_NE(refresh, nullptr);
    // A toolbar is visible all the time and has no moment of opening at which to ask. The host has
    // to ask on its own, so the test waits for the first question here and further down for the
    // changed answer to show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return commands.asked[L"Refresh"] > 0; }));
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(commands.run[L"Refresh"], 1);

    commands.enabled[L"Refresh"] = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refresh->isEnabled(); }));
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(commands.run[L"Refresh"], 1);

    auto* dropDown = qobject_cast<QToolButton*>(bar->widgetForAction(ActionNamed(bar, "Sort By...")));
    ASSERT_NE(dropDown, nullptr);
    // Set up before the click, because the drop-down's menu can hold up the click until it is
    // closed.
    ClickInNextPopup("Date");
    QTest::mouseClick(dropDown, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return commands.run[L"Date"] == 1; }));
    EXPECT_EQ(commands.run[L"Name"], 0);

    m_frame.GetDockManager()->ShowPanel(panel, 0);
    EXPECT_FALSE(panelWidget->isVisible());
    m_frame.GetDockManager()->ShowPanel(panel, 1);
    EXPECT_TRUE(panelWidget->isVisible());
    // A panel without a widget is refused with null.
    EXPECT_EQ(m_frame.GetDockManager()->AddPanel(L"Nothing", nullptr, 0, 5), nullptr);
    // Deleted here because the frame would otherwise keep the widget beyond the end of the test.
    delete panelWidget;
}

// The panel is open already when its menu entry asks for it: the keyboard moves to its first field, past what takes
// no focus.
TEST_F(Menus, ShowingAPanelThatIsShownGivesItsFirstFieldTheKeyboard)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    // The label and the hidden edit stand before the real field as decoys; a search that took the
    // first child would stop at one of them.
    layout->addWidget(new QLabel("Folders"));
    auto* hidden = new QLineEdit;
    hidden->hide();
    layout->addWidget(hidden);
    auto* field = new QLineEdit;
    layout->addWidget(field);
    IDockPanel* panel = m_frame.GetDockManager()->AddPanel(L"Finder", content, 0, 5);
    ASSERT_NE(panel, nullptr);
    m_frame.activateWindow();
    // hasFocus() is true only in the active window, so the focus checks mean nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_frame));
    // Takes the keyboard away first; otherwise the field might have it already and ShowPanel would
    // prove nothing.
    auto* elsewhere = new QLineEdit(&m_frame);
    elsewhere->show();
    elsewhere->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere->hasFocus(); }));

    m_frame.GetDockManager()->ShowPanel(panel, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    EXPECT_TRUE(content->isVisible());
    delete elsewhere;
    delete content;
}

TEST_F(Menus, AContextMenuHasRunTheChosenCommandWhenTrackPopupReturns)
{
    static SCommandLog commands;
    IContextMenu* menu = m_frame.GetContextMenuManager()->CreateContextMenu(0);
    IMenu* items = menu->GetSubMenu({});
    items->AddCommand(new CCountingCmd(commands, L"Open", L"explorericons_03"), -1, 1, 0);
    items->AddSeparator(-1);
    items->AddCommand(new CCountingCmd(commands, L"Delete", L"explorericons_06"), -1, 0, 0);
    ClickInNextPopup("Delete");
    // TrackPopup takes screen coordinates, so the point in the frame has to be converted.
    const QPoint where = m_frame.mapToGlobal(QPoint(100, 100));
    menu->TrackPopup(where.x(), where.y(), 0, -1);
    // There is no wait before this check: the command must have run by the time TrackPopup
    // returns.
    EXPECT_EQ(commands.run[L"Delete"], 1);
    EXPECT_EQ(commands.run[L"Open"], 0);
    EXPECT_EQ(commands.asked[L"Delete"], 1);
}

namespace {

// Throws an int when run and a std::runtime_error when asked for its state. The int is not a
// std::exception, so the host needs a handler that takes any type.
class CThrowingCmd final : public CEmptyCmd {
public:
    CThrowingCmd(const std::wstring& caption, bool throwOnState)
        : CEmptyCmd(caption, L"", 0), m_throwOnState(throwOnState)
    {
    }
    void OnCommand() override { throw 42; }
    void OnUpdateCommandUI(ICommandUI*) override
    {
        if (m_throwOnState)
            throw std::runtime_error("no state");
    }

private:
    bool m_throwOnState;
};

} // namespace

TEST_F(Menus, WhatACommandThrowsEndsInAWarningAndNeverInTheEventLoop)
{
    IContextMenu* menu = m_frame.GetContextMenuManager()->CreateContextMenu(0);
    menu->GetSubMenu({})->AddCommand(new CThrowingCmd(L"Fails", false), -1, 0, 0);
    menu->GetSubMenu({})->AddCommand(new CThrowingCmd(L"Cannot tell", true), -1, 0, 0);
    QString warning;
    // Runs beside the popup clicker without getting in its way: this one looks for a modal message
    // box, the other for a popup.
    auto* poll = new QTimer(&m_host);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll->stop();
        poll->deleteLater();
        // Keep the text before the click, since the box may be gone after it.
        warning = box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    poll->start(10);
    ClickInNextPopup("Fails");
    const QPoint where = m_frame.mapToGlobal(QPoint(50, 50));
    menu->TrackPopup(where.x(), where.y(), 0, -1);
    EXPECT_FALSE(warning.isEmpty());
    // A command that fails to tell its state is shown disabled, and the menu opens all the same.
    // The cast is needed to reach the Qt menu behind the interface.
    EXPECT_FALSE(ActionNamed(dynamic_cast<CContextMenu*>(menu)->Menu(), "Cannot tell")->isEnabled());
}

TEST_F(Menus, TheEditorTabMenuHoldsTheHostsAndTheComponentsEntries)
{
    static SCommandLog commands;
    QTemporaryDir folder;
    const QString path = folder.filePath("page.html");
    {
        // The inner block closes the empty file before the host opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    std::vector<std::string> log;
    CRecordingComponent::SHooks hooks;
    // The hook runs during Start, before any document is open, so the entry has to still be there
    // when the menu is asked for.
    hooks.fillTabMenu = [&](IContextMenu* menu) {
        menu->GetSubMenu({})->AddCommand(new CCountingCmd(commands, L"Internal Path View"), -1, 0, 0);
    };
    CComponentHost components(m_host);
    components.Add(std::make_unique<CRecordingLoaded>(log, hooks));
    components.Start();
    m_host.GetDocumentManager()->OpenDocument(path.toStdWString(), 0, 1);

    QTabBar* tabs = m_host.Documents().Tabs()->tabBar();
    const QPoint onTab = tabs->tabRect(tabs->currentIndex()).center();
    ClickInNextPopup("Internal Path View");
    // Sent straight to the tab bar with the position both within it and on the screen. The popup
    // opens and closes inside sendEvent, which is why the clicker comes first and the count is
    // checked without a wait.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onTab, tabs->mapToGlobal(onTab));
    QCoreApplication::sendEvent(tabs, &rightClick);
    EXPECT_EQ(commands.run[L"Internal Path View"], 1);
    // The host's own entry has to stand beside the component's in the same menu.
    EXPECT_NE(ActionNamed(m_frame.TabContextMenu().Menu(), "&Close"), nullptr);
    components.Stop();
    m_host.Documents().CloseAll(false);
}
