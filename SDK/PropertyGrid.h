#pragma once

#include "SDK/Export.h"

#include <string>

namespace QB::SDK {

class IPreferenceVariable;

/// The rows that the grid shows for one kind of thing.
class QB_EXPORT IPropertySet {
public:
    virtual void AddVariable(IPreferenceVariable* variable, const std::wstring& group) = 0;
    /// Gives the set back to the host; its variables stay.
    virtual void Release() = 0;

protected:
    ~IPropertySet() = default;
};

/// GUI thread only.
class QB_EXPORT IPropertyGrid {
public:
    virtual IPropertySet* CreatePropertySet(const std::wstring& name) = 0;
    virtual void ShowPropertySet(IPropertySet* set) = 0;
    /// The set that is shown, or null.
    virtual IPropertySet* GetActivePropertySet() = 0;
    virtual void ClearProperties() = 0;
    /// Brings the grid into view.
    virtual void ShowOptions(int flags) = 0;

protected:
    ~IPropertyGrid() = default;
};

} // namespace QB::SDK
