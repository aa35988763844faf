#include "Explorer/Store/ConfigureLoadSave.h"

#include "Explorer/Store/ConfigurationXml.h"

#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "SDK/Application.h"
#include "SDK/SettingsStore.h"

using namespace QB::SDK;

namespace {

const std::wstring kCountSection = L"FTP\\Count";
const std::wstring kEntrySection = L"FTP\\Entry";

/// What a load reads into every record, in this order, so that a loaded record holds all of them.
const std::wstring* const kLoadedKeys[] = {
    &Key::kConnectionName, &Key::kFullHostName, &Key::kHostName,    &Key::kPortNumber,     &Key::kUserName,
    &Key::kPassword,       &Key::kRemoteFolder, &Key::kLocalFolder, &Key::kConnectionType, &Key::kTransferType,
    &Key::kFtpType,        &Key::kPassiveMode,  &Key::kPrivateKey,
};

ISettingsStore& SettingsStore()
{
    return *NotNull(HostApplication().GetSettingsStore());
}

std::wstring EntrySection(int number)
{
    return kEntrySection + IntToWString(number);
}

} // namespace

int CConfigureLoadSave::SaveToHostSettings(const CConfigurations::CEntries& entries)
{
    ISettingsStore& store = SettingsStore();
    int number = 0;
    for (const auto& [name, record] : entries) {
        const std::wstring section = EntrySection(++number);
        for (const auto& [key, value] : record->GetProperties()) {
            if (key == Key::kPassword)
                store.WriteSecureString(section, key, value);
            else
                store.WriteString(section, key, value);
        }
    }
    store.WriteString(kCountSection, {}, IntToWString(number + 1));
    return 1;
}

int CConfigureLoadSave::LoadFromHostSettings(CConfigurations* holder)
{
    ISettingsStore& store = SettingsStore();
    holder->ClearConfigurations();
    const int count = WStringToInt(store.ReadString(kCountSection, {}), 10);
    for (int number = 1; number < count; ++number) {
        const std::wstring section = EntrySection(number);
        // The type is not looked at here: a connection of a type that this build does not know stays stored.
        auto record = std::make_unique<CConnectionRecord>();
        for (const std::wstring* key : kLoadedKeys) {
            const bool isSecret = *key == Key::kPassword;
            record->SetProperty(*key,
                                isSecret ? store.ReadSecureString(section, *key) : store.ReadString(section, *key));
        }
        holder->AddConfig(record.release());
    }
    return 1;
}

bool CConfigureLoadSave::SaveXml(const CConfigurations::CEntries& entries)
{
    return SaveConfigurationXml(m_fileName, entries);
}

int CConfigureLoadSave::LoadXml(CConfigurations* holder)
{
    return LoadConfigurationXml(m_fileName, holder);
}
