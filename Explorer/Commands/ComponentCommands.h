/*
 * Declares the commands that need no id, because each class stands for a single operation. The
 * base keeps the component, caption and image, so these classes have no fields of their own and
 * differ just in their overrides. GetClassName returns the class's name as a literal, which has to
 * be changed by hand when a class is renamed.
 */
#pragma once

#include "Explorer/Commands/ComponentCmd.h"

// The commands of the host's menus and of the panel's toolbar, each running one operation of the component.

class CShowFTPServersCmd : public CComponentCmd {
public:
    // The caption is fixed here and the image name is empty, whereas the classes that inherit the
    // base's constructor take both from whoever creates them.
    explicit CShowFTPServersCmd(CPathView* component) : CComponentCmd(component, L"FTP/SFTP", {}) {}

    void OnCommand() override;
    std::wstring GetClassName() override { return L"CShowFTPServersCmd"; }
};

class CShowFileInExplorerTreeCmd : public CComponentCmd {
public:
    explicit CShowFileInExplorerTreeCmd(CPathView* component) : CComponentCmd(component, L"Internal Path View", {}) {}

    void OnCommand() override;
    std::wstring GetClassName() override { return L"CShowFileInExplorerTreeCmd"; }
};

class CExplRefreshCmd : public CComponentCmd {
public:
    using CComponentCmd::CComponentCmd;

    void OnCommand() override;
    std::wstring GetClassName() override { return L"CExplRefreshCmd"; }
};

class CExplPropertiesCmd : public CComponentCmd {
public:
    using CComponentCmd::CComponentCmd;

    void OnCommand() override;
    std::wstring GetClassName() override { return L"CExplPropertiesCmd"; }
};

class CExplRefreshSelectedCmd : public CComponentCmd {
public:
    using CComponentCmd::CComponentCmd;

    void OnCommand() override;
    std::wstring GetClassName() override { return L"CExplRefreshSelectedCmd"; }
};

class CNewConnectionCmd : public CComponentCmd {
public:
    using CComponentCmd::CComponentCmd;

    void OnCommand() override;
    std::wstring GetClassName() override { return L"CNewConnectionCmd"; }
};

class CFTPModifyCmd : public CComponentCmd {
public:
    using CComponentCmd::CComponentCmd;

    void OnCommand() override;
    // Overridden because the component decides the state of this command, unlike the refresh and
    // properties commands, which keep the base's behaviour.
    void OnUpdateCommandUI(QB::SDK::ICommandUI* ui) override;
    std::wstring GetClassName() override { return L"CFTPModifyCmd"; }
};

/// Switches the panel between its tree and its table; checked while the tree is shown.
class CSetFBViewToTreeCmd : public CComponentCmd {
public:
    using CComponentCmd::CComponentCmd;

    void OnCommand() override;
    // Sets the check mark from the view's present state at each call, so no copy of that state can
    // go stale here.
    void OnUpdateCommandUI(QB::SDK::ICommandUI* ui) override;
    std::wstring GetClassName() override { return L"CSetFBViewToTreeCmd"; }
};
