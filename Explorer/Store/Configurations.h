#pragma once

#include "Explorer/Common/ConnectionRecord.h"

#include <memory>
#include <vector>

class IConfigureLoadSave;
class CConfigureLoadSave;

/// The stored connections by name. It owns the records, which are the very objects that the connections' file systems
/// use. GUI thread only.
class CConfigurations {
public:
    using CEntries = std::map<std::wstring, std::unique_ptr<CConnectionRecord>, SCodeUnitLess>;

    /// Does not own the loader; given none, it makes its own.
    explicit CConfigurations(IConfigureLoadSave* loader);
    ~CConfigurations();

    /// Takes the record over, under its "Connection Name", in place of any other of that name.
    void AddConfig(CConnectionRecord* record);
    void AddEmptyConfig(const std::wstring& name);
    CConnectionRecord* FindConfig(const std::wstring& name) const;
    /// Empty for a record that is not held here.
    std::wstring GetConfigName(const CConnectionRecord* record) const;
    int GetConfigNames(std::vector<std::wstring>& out) const;
    void GetParam(std::wstring& out, const std::wstring& config, const std::wstring& param) const;
    void SetConfigParam(const std::wstring& config, const std::wstring& param, const std::wstring& value);
    void RemoveConfig(const std::wstring& name);
    /// Does nothing when the new name is taken, and leaves the record's own "Connection Name" to the caller.
    void RenameConfig(const std::wstring& oldName, const std::wstring& newName);
    void ClearConfigurations();

    /// Both use the host's settings store and ignore the path; an exception of the store reaches the caller.
    int LoadConfigurations(const std::wstring& path);
    int SaveConfigurations(const std::wstring& path);

    const CEntries& GetEntries() const { return m_entries; }

private:
    std::unique_ptr<CConfigureLoadSave> m_ownLoader;
    CEntries m_entries;
    IConfigureLoadSave* m_loader;
};
