#pragma once

#include "Explorer/Commands/ComponentCmd.h"

class CLocalFS;

// The entries of the local context menus that act on the component's current item themselves. The host owns them;
// without a current item, or when its path does not exist, they do nothing.

class CCopyLocalFileNameCommand final : public CComponentCmd {
public:
    CCopyLocalFileNameCommand(CPathView* component, const std::wstring& image);
    void OnCommand() override;
    std::wstring GetClassName() override { return L"CCopyLocalFileNameCommand"; }
};

/// Puts the folder that holds the entry on the clipboard.
class CCopyLocalFilePathCommand final : public CComponentCmd {
public:
    CCopyLocalFilePathCommand(CPathView* component, const std::wstring& image);
    void OnCommand() override;
    std::wstring GetClassName() override { return L"CCopyLocalFilePathCommand"; }
};

class CCopyLocalFileNameNPathCommand final : public CComponentCmd {
public:
    CCopyLocalFileNameNPathCommand(CPathView* component, const std::wstring& image);
    void OnCommand() override;
    std::wstring GetClassName() override { return L"CCopyLocalFileNameNPathCommand"; }
};

class CShowLocalFileInExplorerCmd final : public CComponentCmd {
public:
    CShowLocalFileInExplorerCmd(CPathView* component, const std::wstring& image);
    void OnCommand() override;
    std::wstring GetClassName() override { return L"CShowLocalFileInExplorerCmd"; }
};

/// Opens the host's search on the folder, or on the folder that holds the file.
class CFindInLoclaFolderCmd final : public CComponentCmd {
public:
    CFindInLoclaFolderCmd(CPathView* component, const std::wstring& image);
    void OnCommand() override;
    std::wstring GetClassName() override { return L"CFindInLoclaFolderCmd"; }
};

/// Makes a new file from one of the host's templates in the folder, or beside the file.
class CLocalAddFileCmd final : public CComponentCmd {
public:
    CLocalAddFileCmd(CLocalFS* fs, CPathView* component, const std::wstring& templateName, const std::wstring& image);
    void OnCommand() override;
    std::wstring GetClassName() override { return L"CLocalAddFileCmd"; }

private:
    CLocalFS* m_fs;
    std::wstring m_templateName;
};
