#pragma once

#include "Explorer/Store/Configurations.h"

#include <string>

/// Moves the stored connections between a holder and the host's settings store, or a file. GUI thread only.
class IConfigureLoadSave {
public:
    /// Writes the connections into the file named by SetFileName.
    virtual bool SaveXml(const CConfigurations::CEntries& entries) = 0;
    /// Replaces the holder's connections by those of the file named by SetFileName.
    virtual int LoadXml(CConfigurations* holder) = 0;
    /// Writes every connection, in the holder's order, and the count. Returns 1.
    virtual int SaveToHostSettings(const CConfigurations::CEntries& entries) = 0;
    /// Replaces the holder's connections by the stored ones, whatever their type. Returns 1.
    virtual int LoadFromHostSettings(CConfigurations* holder) = 0;
    virtual void SetFileName(std::wstring fileName) = 0;

protected:
    ~IConfigureLoadSave() = default;
};

/// The store's layout: the section "FTP\Count" holds, under the empty value name, the number of connections plus one;
/// connection i (from 1) lives in the section "FTP\Entry" followed by i, one value for each key of its record. A save
/// of fewer connections leaves the sections beyond them as they were: the count keeps the load from reaching them.
class CConfigureLoadSave final : public IConfigureLoadSave {
public:
    bool SaveXml(const CConfigurations::CEntries& entries) override;
    int LoadXml(CConfigurations* holder) override;
    int SaveToHostSettings(const CConfigurations::CEntries& entries) override;
    int LoadFromHostSettings(CConfigurations* holder) override;
    void SetFileName(std::wstring fileName) override { m_fileName = std::move(fileName); }

private:
    std::wstring m_fileName;
};
