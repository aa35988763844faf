#include "Explorer/Properties/PVPropertyManager.h"

#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Common/MessageBoxes.h"
#include "Explorer/Explorer.h"
#include "Explorer/Model/AbstractData.h"
#include "Explorer/Model/AbstractFS.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Lib/Paths.h"
#include "Lib/Strings.h"
#include "SDK/Application.h"
#include "SDK/Preferences.h"
#include "SDK/PropertyGrid.h"

#include <QUrl>

using namespace QB::SDK;

namespace {

/// The rows whose text is stored as it was typed, and their keys.
const struct {
    const wchar_t* variable;
    const std::wstring* key;
} kPlainRows[] = {
    {L"ftp:con_type", &Key::kConnectionType},
    {L"ftp:password", &Key::kPassword},
    {L"ftp:transfer_type", &Key::kTransferType},
    {L"ftp:ftp_type", &Key::kFtpType},
};

/// The rows that may not be empty, with their warnings.
const struct {
    const wchar_t* variable;
    const char* warning;
} kRequiredRows[] = {
    {L"ftp:host", "Field Host name is empty"},
    {L"ftp:user", "Field User name is empty"},
    {L"ftp:port", "Field Port is empty"},
};

std::wstring WithoutTrailing(std::wstring text, wchar_t character)
{
    while (!text.empty() && text.back() == character)
        text.pop_back();
    return text;
}

/// A local path without one trailing "/" and then without every trailing "\", so that C:\ becomes C:.
std::wstring TrimmedLocalPath(std::wstring text)
{
    if (!text.empty() && text.back() == L'/')
        text.pop_back();
    return WithoutTrailing(std::move(text), L'\\');
}

} // namespace

void CPVPropertyManager::OnVariableChanged(IPreferenceVariable* variable)
{
    if (m_busy || !variable)
        return;
    // The flag ends with the handler on every way out, so that a refusal cannot leave the grid without effect when
    // nothing shows the item again.
    const CBusy busy(*this);
    // An edit that arrives after the shown item has left the tree has nothing to act on.
    if (!ShownData() || !m_currentRecord)
        return;
    IPropertySet* shown = HostApplication().GetPropertyGrid()->GetActivePropertySet();
    if (shown && shown == m_connectionSet)
        OnConnectionEdited(*variable);
    else if (shown && shown == m_ftpFileSet)
        OnPermissionEdited(*variable);
}

void CPVPropertyManager::OnConnectionEdited(IPreferenceVariable& variable)
{
    CConnectionRecord& record = *m_currentRecord;
    const std::wstring key = variable.GetKey();
    std::wstring text = variable.GetString();

    if (key == L"ftp:con_name") {
        if (!AcceptConnectionName(variable, text))
            return;
        record.SetProperty(Key::kConnectionName, text);
    }
    m_lastRefusedName.clear();

    for (const auto& row : kRequiredRows) {
        if (key == row.variable && text.empty()) {
            Refuse(Localised(row.warning));
            return;
        }
    }
    for (const auto& row : kPlainRows)
        if (key == row.variable)
            record.SetProperty(*row.key, text);

    if (key == L"ftp:host") {
        if (!QUrl(ToQString(text), QUrl::TolerantMode).isValid()) {
            Refuse(Localised("Incorrect Host name"));
            return;
        }
        // The dialog shows and saves the full host name, so both take the edit.
        record.SetProperty(Key::kHostName, text);
        record.SetProperty(Key::kFullHostName, text);
    } else if (key == L"ftp:user") {
        record.SetProperty(Key::kUserName, text);
    } else if (key == L"ftp:port") {
        record.SetProperty(Key::kPortNumber, text);
    } else if (key == L"ftp:remote_folder") {
        StoreCleaned(variable, text, WithoutTrailing(text, L'/'), Key::kRemoteFolder);
        // The next listing of the connection starts at the new folder; the connection stays as it is.
        if (CFSManager* manager = ParentManager())
            manager->GetFS()->Disconnect();
    } else if (key == L"ftp:local_folder") {
        const SShown warned = TakeShown();
        if (!FileExists(text))
            ShowWarning(Localised("Default local folder is not exists") + "!");
        // The warning ran the event loop: the grid may show another connection now, whose record is not the one edited.
        if (!StillShows(warned))
            return;
        StoreCleaned(variable, text, TrimmedLocalPath(text), Key::kLocalFolder);
    } else if (key == L"ftp:key") {
        StoreCleaned(variable, text, TrimmedLocalPath(text), Key::kPrivateKey);
    } else if (key == L"ftp:passive_mode") {
        record.SetProperty(Key::kPassiveMode, variable.GetBool(0, 0) ? Value::kTrue : Value::kFalse);
    }

    if (CFSManager* manager = ParentManager()) {
        manager->OnItemRenamed(m_currentData, Variable(L"ftp:con_name")->GetString(), 0);
        if (ShownData())
            manager->SaveConnections();
    }
}

bool CPVPropertyManager::AcceptConnectionName(IPreferenceVariable& variable, std::wstring& name)
{
    const std::wstring typed = name;
    name = CleanConnectionName(typed);
    if (name.empty()) {
        Refuse(Localised("Field Connection name is empty"));
        return false;
    }
    const std::wstring oldName = m_currentRecord->GetProperty(Key::kConnectionName);
    const auto explorer = GetExplorerComponent(&HostApplication()).lock();
    if (!explorer || !explorer->CanRenameRoot(oldName, name)) {
        // The same refused name again, from a second notification of one edit, gets no second warning.
        if (name == m_lastRefusedName) {
            Refuse({});
            return false;
        }
        m_lastRefusedName = name;
        Refuse(Localised("The connection with the same name already exists"));
        return false;
    }
    if (name != typed)
        variable.SetString(name, 0, 0);
    return true;
}

void CPVPropertyManager::StoreCleaned(IPreferenceVariable& variable, const std::wstring& typed,
                                      const std::wstring& cleaned, const std::wstring& key)
{
    if (cleaned != typed)
        variable.SetString(cleaned, 0, 0);
    m_currentRecord->SetProperty(key, cleaned);
}

void CPVPropertyManager::Refuse(const QString& warning)
{
    const SShown refused = TakeShown();
    if (!warning.isEmpty())
        ShowWarning(warning);
    // The warning ran the event loop: the item may have gone meanwhile, or another may be shown with its own values.
    if (!StillShows(refused))
        return;
    if (CFSManager* manager = ParentManager())
        manager->OnItemPropertyChanged(refused.data);
}

CFSManager* CPVPropertyManager::ParentManager() const
{
    if (!ShownData())
        return nullptr;
    CFSTreeItem* parent = m_currentNode->GetParentNode();
    return parent ? parent->GetFSManager() : nullptr;
}
