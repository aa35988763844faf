#pragma once

#include "SDK/EmptyCmd.h"

class CPathView;

/// The base of the commands that act through the component, which outlives them only while the host runs them: the
/// host frees its commands after the component's end without running them again.
class CComponentCmd : public QB::SDK::CEmptyCmd {
public:
    CComponentCmd(CPathView* component, std::wstring caption, const std::wstring& image)
        : CEmptyCmd(std::move(caption), image, 0), m_component(component)
    {
    }

protected:
    CPathView* Component() const { return m_component; }

private:
    CPathView* m_component;
};
