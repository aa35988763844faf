#pragma once

#include "Explorer/Commands/ComponentCmd.h"

/// One of the numbered commands of the context menus, dispatched by the component.
class CFTPCommand : public CComponentCmd {
public:
    CFTPCommand(CPathView* component, std::wstring caption, unsigned id, const std::wstring& image);

    void OnCommand() override;
    void OnUpdateCommandUI(QB::SDK::ICommandUI* ui) override;
    std::wstring GetClassName() override { return L"CFTPCommand"; }

private:
    unsigned m_id;
};
