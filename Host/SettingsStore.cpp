/*
 * Holds all settings in memory as JSON objects, loaded once in the constructor, and answers reads
 * from there. Each change of a plain setting or of the open files goes through Save, which writes
 * the whole state anew. Secure strings take a separate path: their section and name are joined
 * into one key for the secret store, and Save never sees them.
 */
#include "Host/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

using QB::SDK::OpenFileRecord;

namespace {

constexpr char kSections[] = "sections";
constexpr char kOpenFiles[] = "openFiles";

QString Q(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

/// One key per pair that no other pair gives, whatever the texts hold.
QString SecretKey(const std::wstring& section, const std::wstring& name)
{
    const QString sectionText = Q(section);
    // The length marks where the section ends: "a" with "bc" gives "1:abc", while "ab" with "c"
    // gives "2:abc". Both texts go into one arg call, so a "%3" inside the section stays plain
    // text.
    return QString("%1:%2%3").arg(sectionText.size()).arg(sectionText, Q(name));
}

} // namespace

CSettingsStore::CSettingsStore(const QString& folder, const QString& keyringService,
                               std::function<void()> noteNoKeyring)
    : m_path(QDir(folder).filePath("settings.json")), m_secrets(keyringService, std::move(noteNoKeyring))
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A file that is not valid JSON gives an empty object, so the store starts empty, as it does
    // without a file.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    m_sections = root.value(kSections).toObject();
    for (const QJsonValue entry : root.value(kOpenFiles).toArray()) {
        const QJsonObject record = entry.toObject();
        OpenFileRecord open;
        open.localPath = record.value("path").toString().toStdWString();
        open.link = record.value("link").toString().toStdWString();
        open.cursorPosition = record.value("cursor").toInt();
        open.isActive = record.value("active").toBool();
        if (!open.localPath.empty())
            m_lastOpenFiles.push_back(open);
    }
}

std::wstring CSettingsStore::ReadString(const std::wstring& section, const std::wstring& name)
{
    return m_sections.value(Q(section)).toObject().value(Q(name)).toString().toStdWString();
}

void CSettingsStore::WriteString(const std::wstring& section, const std::wstring& name, const std::wstring& value)
{
    QJsonObject values = m_sections.value(Q(section)).toObject();
    // The contains check matters for an empty value: a missing name reads as empty too, yet
    // writing it must still create the entry.
    if (values.contains(Q(name)) && values.value(Q(name)).toString() == Q(value))
        return;
    values.insert(Q(name), Q(value));
    // The section was taken out as a copy, so it has to be put back before saving.
    m_sections.insert(Q(section), values);
    Save();
}

std::wstring CSettingsStore::ReadSecureString(const std::wstring& section, const std::wstring& name)
{
    return m_secrets.Read(SecretKey(section, name)).toStdWString();
}

void CSettingsStore::WriteSecureString(const std::wstring& section, const std::wstring& name, const std::wstring& value)
{
    m_secrets.Write(SecretKey(section, name), Q(value));
}

std::vector<OpenFileRecord> CSettingsStore::GetOpenFiles()
{
    return m_lastOpenFiles;
}

void CSettingsStore::SetOpenFiles(const std::vector<OpenFileRecord>& files)
{
    // GetOpenFiles returns this list from now on, and each later Save writes it again.
    m_lastOpenFiles = files;
    Save();
}

void CSettingsStore::Save()
{
    QJsonArray openFiles;
    for (const OpenFileRecord& open : m_lastOpenFiles) {
        openFiles.append(QJsonObject{{"path", Q(open.localPath)},
                                     {"link", Q(open.link)},
                                     {"cursor", open.cursorPosition},
                                     {"active", open.isActive}});
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the old one only in commit, so a failed
    // write leaves the previous settings in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(QJsonObject{{kSections, m_sections}, {kOpenFiles, openFiles}}).toJson());
    file.commit();
}
