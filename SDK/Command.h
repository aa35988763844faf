#pragma once

#include "SDK/Export.h"

#include "SDK/Base.h"

#include <string>
#include <vector>

namespace QB::SDK {

/// The state of one menu entry or button, filled in by its command just before it is shown.
class QB_EXPORT ICommandUI {
public:
    virtual void Enable(bool enabled) = 0;
    virtual void SetCheck(bool checked) = 0;

protected:
    ~ICommandUI() = default;
};

/// An entry of a menu or toolbar. The host owns every command handed to it and frees it once, possibly after the
/// component is gone; it asks or runs none after that point.
class QB_EXPORT ICommand : public Base::IBase {
public:
    virtual std::vector<std::wstring> GetValues() = 0;
    virtual std::wstring GetName() = 0;
    /// A name of IImageList; empty for none.
    virtual std::wstring GetImage() = 0;
    virtual void OnCommand() = 0;
    virtual void OnUpdateCommandUI(ICommandUI* ui) = 0;
    virtual std::wstring GetClassName() = 0;
    virtual std::wstring GetDescription() = 0;
    virtual ICommand* GetParent() = 0;
    virtual int GetType() = 0;
    virtual void Lock(int locked) = 0;
    virtual int IsLocked() = 0;

protected:
    virtual ~ICommand() = default;
};

} // namespace QB::SDK
