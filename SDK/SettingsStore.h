#pragma once

#include "SDK/Export.h"

#include "SDK/OpenFileRecord.h"

#include <vector>

namespace QB::SDK {

class QB_EXPORT IWorkspaceState {
public:
    /// The files that were open when the host was last closed.
    virtual std::vector<OpenFileRecord> GetOpenFiles() = 0;

protected:
    ~IWorkspaceState() = default;
};

/// Texts that last from one run to the next. A value that was never written reads as empty. GUI thread only; no call
/// lets the events of the component through.
class QB_EXPORT ISettingsStore {
public:
    virtual std::wstring ReadString(const std::wstring& section, const std::wstring& name) = 0;
    virtual void WriteString(const std::wstring& section, const std::wstring& name, const std::wstring& value) = 0;
    /// The protected pair: such a value never reaches a file in the clear.
    virtual std::wstring ReadSecureString(const std::wstring& section, const std::wstring& name) = 0;
    virtual void WriteSecureString(const std::wstring& section, const std::wstring& name,
                                   const std::wstring& value) = 0;
    virtual IWorkspaceState* GetWorkspaceState() = 0;

protected:
    ~ISettingsStore() = default;
};

} // namespace QB::SDK
