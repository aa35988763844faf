#pragma once

#include "SDK/Export.h"

#include "SDK/Command.h"

namespace QB::SDK {

/// A command that does nothing: the header of a sub-menu or drop-down, and the base of the others.
class QB_EXPORT CEmptyCmd : public ICommand {
public:
    CEmptyCmd(std::wstring caption, std::wstring image, int disabled)
        : m_caption(std::move(caption)), m_image(std::move(image)), m_disabled(disabled != 0)
    {
    }

    void Free() override { delete this; }
    std::vector<std::wstring> GetValues() override { return {}; }
    std::wstring GetName() override { return m_caption; }
    std::wstring GetImage() override { return m_image; }
    void OnCommand() override {}
    void OnUpdateCommandUI(ICommandUI* ui) override
    {
        if (m_disabled)
            ui->Enable(false);
    }
    std::wstring GetClassName() override { return L"CEmptyCmd"; }
    std::wstring GetDescription() override { return L"-"; }
    ICommand* GetParent() override { return nullptr; }
    int GetType() override { return -1; }
    void Lock(int locked) override { m_locked = locked; }
    int IsLocked() override { return m_locked; }

private:
    std::wstring m_caption;
    std::wstring m_image;
    bool m_disabled;
    int m_locked = 0;
};

} // namespace QB::SDK
