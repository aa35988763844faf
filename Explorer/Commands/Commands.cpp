/*
 * Passes what the host asks of a command on to the component behind it. The numbered commands hand
 * over the id they were built with, while the others call one fixed operation. Where a call goes
 * through RunUserAction, an exception ends in a warning box instead of reaching the host, so a new
 * operation that can throw belongs inside it.
 */
#include "Explorer/Commands/ComponentCommands.h"
#include "Explorer/Commands/FTPCommand.h"
#include "Explorer/Commands/SortByCmd.h"

#include "Explorer/Common/MessageBoxes.h"
#include "Explorer/PathView.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"

// The host runs a command from its own event handling, so what a command throws ends here in the warning box.

CFTPCommand::CFTPCommand(CPathView* component, std::wstring caption, unsigned id, const std::wstring& image)
    : CComponentCmd(component, std::move(caption), image), m_id(id)
{
}

void CFTPCommand::OnCommand()
{
    // Only the id travels on; the component decides what it means, so one class serves many menu
    // entries.
    RunUserAction([this] { Component()->OnCommand(m_id); });
}

void CFTPCommand::OnUpdateCommandUI(QB::SDK::ICommandUI* ui)
{
    RunUserAction([this, ui] { Component()->OnUpdateCommandUI(m_id, ui); });
}

CSortByCmd::CSortByCmd(CPathView* component, std::wstring caption, unsigned id, const std::wstring& image)
    : CComponentCmd(component, std::move(caption), image), m_id(id)
{
}

void CSortByCmd::OnCommand()
{
    RunUserAction([this] { Component()->OnSortCommand(m_id); });
}

void CSortByCmd::OnUpdateCommandUI(QB::SDK::ICommandUI* ui)
{
    Component()->OnSortCommandUpdateUI(m_id, ui);
}

void CShowFTPServersCmd::OnCommand()
{
    RunUserAction([this] { Component()->NavigateToFtpServers(); });
}

void CShowFileInExplorerTreeCmd::OnCommand()
{
    Component()->ShowCurrFileInTree();
}

void CExplRefreshCmd::OnCommand()
{
    RunUserAction([this] { Component()->OnRefreshCommand(); });
}

void CExplPropertiesCmd::OnCommand()
{
    RunUserAction([this] { Component()->OnPropertiesCommand(); });
}

void CExplRefreshSelectedCmd::OnCommand()
{
    RunUserAction([this] { Component()->OnRefreshSelectedCommand(); });
}

void CNewConnectionCmd::OnCommand()
{
    RunUserAction([this] { Component()->OnNewConnectionCmd(); });
}

void CFTPModifyCmd::OnCommand()
{
    RunUserAction([this] { Component()->OnModifyCommand(); });
}

void CFTPModifyCmd::OnUpdateCommandUI(QB::SDK::ICommandUI* ui)
{
    RunUserAction([this, ui] { Component()->OnOnModifyCommandUpdateUI(ui); });
}

void CSetFBViewToTreeCmd::OnCommand()
{
    // The view may be null, and then the command does nothing. SetFBView receives the opposite of
    // the present state: while the table is shown, IsTableView gives true and false is passed.
    if (CFileBrowserViewCtrl* holder = Component()->GetFBView())
        RunUserAction([holder] { holder->SetFBView(!holder->IsTableView()); });
}

void CSetFBViewToTreeCmd::OnUpdateCommandUI(QB::SDK::ICommandUI* ui)
{
    ui->Enable(true);
    CFileBrowserViewCtrl* holder = Component()->GetFBView();
    // Without a view the command shows as checked, as it does with the tree. The null test must
    // stay on the left, since the right side uses the pointer.
    ui->SetCheck(!holder || !holder->IsTableView());
}
