/*
 * Declares the command behind one sort order, which keeps its id and passes it to the component to
 * sort or show state.
 */
#pragma once

#include "Explorer/Commands/ComponentCmd.h"

/// An entry of the toolbar's sort drop-downs.
class CSortByCmd : public CComponentCmd {
public:
    CSortByCmd(CPathView* component, std::wstring caption, unsigned id, const std::wstring& image);

    void OnCommand() override;
    void OnUpdateCommandUI(QB::SDK::ICommandUI* ui) override;
    std::wstring GetClassName() override { return L"CSortByCmd"; }

private:
    unsigned m_id;
};
