#pragma once

#include "SDK/Export.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace QB::SDK {

/// How a variable is edited. It starts as a line of text that is available and can be changed.
class QB_EXPORT IPreferenceEditor {
public:
    virtual void SetLabel(const std::wstring& label) = 0;
    virtual void SetReadOnly() = 0;
    virtual void SetNumeric() = 0;
    virtual void SetCheckBox() = 0;
    virtual void SetList(const std::vector<std::wstring>& choices, int allowOtherText) = 0;
    virtual void SetFolderChooser(int flags) = 0;
    virtual void SetPasswordChar(int character) = 0;
    /// A row that is not available is shown disabled.
    virtual void SetAvailable(int available) = 0;

protected:
    ~IPreferenceEditor() = default;
};

class QB_EXPORT IPreferenceControl {
public:
    virtual void SetFileChooser(const std::wstring& filterName, const std::wstring& pattern) = 0;
    /// The text that explains the value: above its editor, or else as a tool tip.
    virtual void SetDescription(const std::wstring& description, int above) = 0;

protected:
    ~IPreferenceControl() = default;
};

/// One value, owned by the host, that reads as a text or as a check state ("1" or "0"). It may be read in any thread,
/// without waiting for the GUI thread, and is written in the GUI thread. Scope and flags are reserved and 0.
class QB_EXPORT IPreferenceVariable {
public:
    virtual std::wstring GetKey() = 0;
    virtual std::wstring GetString() = 0;
    virtual void SetString(const std::wstring& value, int scope, int flags) = 0;
    virtual bool GetBool(int scope, int flags) = 0;
    virtual void SetBool(bool value, int scope, int flags) = 0;
    /// A password is never displayed or stored by the host.
    virtual void SetPassword(int isPassword) = 0;
    virtual IPreferenceEditor* GetEditor() = 0;
    virtual IPreferenceControl* GetControl() = 0;

    /// Fires inside every write, and when the user has changed the value. A handler may write variables, show another
    /// set and run dialogs.
    boost::signals2::signal<void(IPreferenceVariable*)> sigChanged;

protected:
    ~IPreferenceVariable() = default;
};

class QB_EXPORT IPreferencePage {
public:
    virtual void SetCaption(int group, const std::wstring& caption) = 0;

protected:
    ~IPreferencePage() = default;
};

class QB_EXPORT IPreferenceManager {
public:
    /// A variable for a property set; its value is not stored.
    virtual IPreferenceVariable* CreateVariable(const std::wstring& key) = 0;
    /// Null for an unknown key. Any thread.
    virtual IPreferenceVariable* GetVariable(const std::wstring& key) = 0;
    /// The page of the settings dialog at a path such as "Editor/Fonts", made on the first request.
    virtual IPreferencePage* GetPage(const std::wstring& path) = 0;
    /// A preference on that page, which lasts from one run to the next. Row and column are -1 for the next free place.
    virtual IPreferenceVariable* AddBoolVariable(const std::wstring& key, IPreferencePage* page, bool defaultValue,
                                                 const std::wstring& label, int group, int row, int column) = 0;
    virtual IPreferenceVariable* AddStringVariable(const std::wstring& key, IPreferencePage* page,
                                                   const std::wstring& defaultValue, const std::wstring& label,
                                                   int flags, int group, int row, int column) = 0;

protected:
    ~IPreferenceManager() = default;
};

} // namespace QB::SDK
