#pragma once

#include "Host/SecretStore.h"
#include "SDK/SettingsStore.h"

#include <QJsonObject>
#include <QString>

/// Settings in one JSON file of the settings folder, written in one step after each change, so that any text is a
/// section or a name (a backslash, a slash, the empty name) and a crash never leaves half a file. Protected strings go
/// to the CSecretStore and never to the file.
class CSettingsStore final : public QB::SDK::ISettingsStore, public QB::SDK::IWorkspaceState {
public:
    CSettingsStore(const QString& folder, const QString& keyringService, std::function<void()> noteNoKeyring);

    std::wstring ReadString(const std::wstring& section, const std::wstring& name) override;
    void WriteString(const std::wstring& section, const std::wstring& name, const std::wstring& value) override;
    std::wstring ReadSecureString(const std::wstring& section, const std::wstring& name) override;
    void WriteSecureString(const std::wstring& section, const std::wstring& name, const std::wstring& value) override;
    QB::SDK::IWorkspaceState* GetWorkspaceState() override { return this; }

    /// The files of the last run, as they were read at the start.
    std::vector<QB::SDK::OpenFileRecord> GetOpenFiles() override;
    /// Stores the files for the next run.
    void SetOpenFiles(const std::vector<QB::SDK::OpenFileRecord>& files);

    QString FilePath() const { return m_path; }
    bool UsesKeyring() const { return m_secrets.UsesKeyring(); }

private:
    void Save();

    QString m_path;
    QJsonObject m_sections;
    std::vector<QB::SDK::OpenFileRecord> m_lastOpenFiles;
    CSecretStore m_secrets;
};
