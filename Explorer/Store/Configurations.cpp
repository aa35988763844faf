#include "Explorer/Store/Configurations.h"

#include "Explorer/Store/ConfigureLoadSave.h"

CConfigurations::CConfigurations(IConfigureLoadSave* loader)
    : m_ownLoader(loader ? nullptr : std::make_unique<CConfigureLoadSave>()),
      m_loader(loader ? loader : m_ownLoader.get())
{
}

CConfigurations::~CConfigurations()
{
    m_loader = nullptr;
    m_ownLoader.reset();
    ClearConfigurations();
}

void CConfigurations::AddConfig(CConnectionRecord* record)
{
    std::unique_ptr<CConnectionRecord>& held = m_entries[record->GetProperty(Key::kConnectionName)];
    if (held.get() != record)
        held.reset(record);
}

void CConfigurations::AddEmptyConfig(const std::wstring& name)
{
    m_entries[name] = std::make_unique<CConnectionRecord>();
}

CConnectionRecord* CConfigurations::FindConfig(const std::wstring& name) const
{
    const auto found = m_entries.find(name);
    return found == m_entries.end() ? nullptr : found->second.get();
}

std::wstring CConfigurations::GetConfigName(const CConnectionRecord* record) const
{
    for (const auto& [name, held] : m_entries)
        if (held.get() == record)
            return name;
    return {};
}

int CConfigurations::GetConfigNames(std::vector<std::wstring>& out) const
{
    out.clear();
    for (const auto& entry : m_entries)
        out.push_back(entry.first);
    return static_cast<int>(out.size());
}

void CConfigurations::GetParam(std::wstring& out, const std::wstring& config, const std::wstring& param) const
{
    const CConnectionRecord* record = FindConfig(config);
    out = record ? record->GetProperty(param) : std::wstring();
}

void CConfigurations::SetConfigParam(const std::wstring& config, const std::wstring& param, const std::wstring& value)
{
    if (CConnectionRecord* record = FindConfig(config))
        record->SetProperty(param, value);
}

void CConfigurations::RemoveConfig(const std::wstring& name)
{
    m_entries.erase(name);
}

void CConfigurations::RenameConfig(const std::wstring& oldName, const std::wstring& newName)
{
    if (m_entries.count(newName))
        return;
    auto entry = m_entries.extract(oldName);
    if (entry.empty())
        return;
    entry.key() = newName;
    m_entries.insert(std::move(entry));
}

void CConfigurations::ClearConfigurations()
{
    m_entries.clear();
}

int CConfigurations::LoadConfigurations(const std::wstring& /*path*/)
{
    return m_loader->LoadFromHostSettings(this);
}

int CConfigurations::SaveConfigurations(const std::wstring& /*path*/)
{
    return m_loader->SaveToHostSettings(m_entries);
}
