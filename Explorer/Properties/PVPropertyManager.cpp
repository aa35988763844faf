#include "Explorer/Properties/PVPropertyManager.h"

#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/Formatting.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Common/MessageBoxes.h"
#include "Explorer/Common/Permissions.h"
#include "Explorer/Model/AbstractData.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Lib/Paths.h"
#include "Lib/Strings.h"
#include "LocalFS/Disk/LocalFSFactory.h"
#include "LocalFS/Disk/LocalFileItem.h"
#include "LocalFS/LocalFS.h"
#include "LocalFS/LocalFSData.h"
#include "SDK/Application.h"
#include "SDK/Preferences.h"
#include "SDK/PropertyGrid.h"

#include <QFileInfo>

using namespace QB::SDK;

namespace {

enum class EEditor { Text, ReadOnly, Numeric, CheckBox, List, FolderChooser, FileChooser, Masked };

const std::vector<std::wstring> kTransferTypes = {Value::kAuto, Value::kBinary, Value::kAscii};
const std::vector<std::wstring> kFtpTypes = {Value::kStandard, Value::kSslExplicit, Value::kTlsExplicit,
                                             Value::kSslImplicit};

struct SRow {
    const wchar_t* key;
    const wchar_t* label;
    const wchar_t* group;
    bool isText;
    EEditor editor;
    const std::vector<std::wstring>* choices = nullptr;
};

constexpr wchar_t kGeneral[] = L"General";
constexpr wchar_t kRecursive[] = L"Recursive";
constexpr wchar_t kPermissions[] = L"Permissions";

const SRow kConnectionRows[] = {
    {L"ftp:con_type", L"Connection Type", kGeneral, true, EEditor::ReadOnly},
    {L"ftp:con_name", L"Connection Name", kGeneral, true, EEditor::ReadOnly},
    {L"ftp:host", L"*Host Name", kGeneral, true, EEditor::Text},
    {L"ftp:port", L"*Port Number", kGeneral, true, EEditor::Numeric},
    {L"ftp:user", L"*User Name", kGeneral, true, EEditor::Text},
    {L"ftp:password", L"Password", kGeneral, true, EEditor::Masked},
    {L"ftp:remote_folder", L"Remote Folder", kGeneral, true, EEditor::Text},
    {L"ftp:local_folder", L"Local Folder", kGeneral, true, EEditor::FolderChooser},
    {L"ftp:transfer_type", L"Transfer Type", kGeneral, true, EEditor::List, &kTransferTypes},
    {L"ftp:passive_mode", L"Passive Mode", kGeneral, false, EEditor::CheckBox},
    {L"ftp:key", L"Private Key File", kGeneral, true, EEditor::FileChooser},
    // The label is doubled on purpose; the two rows are told apart by their keys.
    {L"ftp:ftp_type", L"Transfer Type", kGeneral, true, EEditor::List, &kFtpTypes},
};

const SRow kDriveRows[] = {
    {L"fs:drive:name", L"Drive Name", kGeneral, true, EEditor::ReadOnly},
    {L"fs:drive:type", L"Type", kGeneral, true, EEditor::ReadOnly},
    {L"fs:drive:full_path", L"Full Path", kGeneral, true, EEditor::ReadOnly},
    {L"fs:drive:free_space", L"Free Space", kGeneral, true, EEditor::ReadOnly},
    {L"fs:drive:used_space", L"Used Space", kGeneral, true, EEditor::ReadOnly},
    {L"fs:drive:total_space", L"Total Space", kGeneral, true, EEditor::ReadOnly},
};

const SRow kFTPFileRows[] = {
    {L"ftpfile:con_type", L"Connection Type", kGeneral, true, EEditor::ReadOnly},
    {L"ftpfile:con_name", L"Connection Name", kGeneral, true, EEditor::ReadOnly},
    {L"ftpfile:name", L"Name", kGeneral, true, EEditor::ReadOnly},
    {L"ftpfile:type", L"Type", kGeneral, true, EEditor::ReadOnly},
    {L"ftpfile:path", L"Full Path", kGeneral, true, EEditor::ReadOnly},
    {L"ftpfile:size", L"Size", kGeneral, true, EEditor::ReadOnly},
    {L"ftpfile:modified_time", L"Modified Time", kGeneral, true, EEditor::ReadOnly},
    {L"ftpfile:recursive", L"Recursive Permissions", kRecursive, true, EEditor::CheckBox},
    {L"ftpfile:string_code", L"*String Code", kPermissions, true, EEditor::Text},
    {L"ftpfile:num_code", L"*Numerical Code", kPermissions, false, EEditor::Numeric},
    {L"ftpfile:read_by_owner", L"Read by owner", kPermissions, false, EEditor::CheckBox},
    {L"ftpfile:write_by_owner", L"Write by owner", kPermissions, false, EEditor::CheckBox},
    {L"ftpfile:exec_by_owner", L"Execute by owner", kPermissions, false, EEditor::CheckBox},
    {L"ftpfile:read_by_group", L"Read by group", kPermissions, false, EEditor::CheckBox},
    {L"ftpfile:write_by_group", L"Write by group", kPermissions, false, EEditor::CheckBox},
    {L"ftpfile:exec_by_group", L"Execute by group", kPermissions, false, EEditor::CheckBox},
    {L"ftpfile:read_by_others", L"Read by others", kPermissions, false, EEditor::CheckBox},
    {L"ftpfile:write_by_others", L"Write by others", kPermissions, false, EEditor::CheckBox},
    {L"ftpfile:exec_by_others", L"Execute by others", kPermissions, false, EEditor::CheckBox},
};

const SRow kLocalFileRows[] = {
    {L"ls:file:name", L"Name", kGeneral, true, EEditor::ReadOnly},
    {L"ls:file:type", L"Type", kGeneral, true, EEditor::ReadOnly},
    {L"ls:file:path", L"Full Path", kGeneral, true, EEditor::ReadOnly},
    {L"ls:file:size", L"Size", kGeneral, true, EEditor::ReadOnly},
    {L"ls:file:creation_time", L"Creation Time", kGeneral, true, EEditor::ReadOnly},
    {L"ls:file:access_time", L"Last access Time", kGeneral, true, EEditor::ReadOnly},
    {L"ls:file:write_time", L"Last write Time", kGeneral, true, EEditor::ReadOnly},
};

/// The connection set's text rows and the record keys they show, in the order in which they are written.
const struct {
    const wchar_t* variable;
    const std::wstring* key;
} kConnectionValues[] = {
    {L"ftp:con_name", &Key::kConnectionName},
    {L"ftp:con_type", &Key::kConnectionType},
    {L"ftp:host", &Key::kHostName},
    {L"ftp:user", &Key::kUserName},
    {L"ftp:password", &Key::kPassword},
    {L"ftp:port", &Key::kPortNumber},
    {L"ftp:remote_folder", &Key::kRemoteFolder},
    {L"ftp:local_folder", &Key::kLocalFolder},
    {L"ftp:transfer_type", &Key::kTransferType},
    {L"ftp:ftp_type", &Key::kFtpType},
    {L"ftp:key", &Key::kPrivateKey},
};

constexpr wchar_t kSettingsPage[] = L"FTP, SFTP/Settings";
constexpr wchar_t kAsciiExtensionsLabel[] = L"ASCII transfer type in Auto mode:";
constexpr wchar_t kDefaultAsciiExtensions[] =
    L"*.xml;*.xsl;*.html;*.shtml;*.phtml;*.htm;*.tpl;*.php;*.php5;*.inc;*.module;*.install;*.ctp;*.js;*.css;*.txt;"
    L"*.ini;*.info;*.htaccess;*.engine;";

IPreferenceManager& Preferences()
{
    return *NotNull(HostApplication().GetPreferenceManager());
}

IPropertyGrid& Grid()
{
    return *NotNull(HostApplication().GetPropertyGrid());
}

void ApplyEditor(IPreferenceVariable& variable, const SRow& row)
{
    IPreferenceEditor& editor = *variable.GetEditor();
    switch (row.editor) {
    case EEditor::Text:
        break;
    case EEditor::ReadOnly:
        editor.SetReadOnly();
        break;
    case EEditor::Numeric:
        editor.SetNumeric();
        break;
    case EEditor::CheckBox:
        editor.SetCheckBox();
        break;
    case EEditor::List:
        editor.SetList(*row.choices, 0);
        break;
    case EEditor::FolderChooser:
        editor.SetFolderChooser(0);
        break;
    case EEditor::FileChooser:
        variable.GetControl()->SetFileChooser(L"*", L"*");
        break;
    case EEditor::Masked:
        editor.SetPasswordChar(L'*');
        variable.SetPassword(1);
        break;
    }
}

bool IsSftp(const CConnectionRecord& record)
{
    return record.GetProperty(Key::kConnectionType) == Value::kSftp;
}

std::wstring RemoteTime(const QDateTime& time)
{
    if (time.time() == QTime(0, 0))
        return ToWString(time.toString("dd.MM.yyyy"));
    return ToWString(FormatDateTime(time));
}

} // namespace

const wchar_t* const CPVPropertyManager::kPermissionBoxes[kPermissionPlaces] = {
    L"ftpfile:read_by_owner",  L"ftpfile:write_by_owner",  L"ftpfile:exec_by_owner",
    L"ftpfile:read_by_group",  L"ftpfile:write_by_group",  L"ftpfile:exec_by_group",
    L"ftpfile:read_by_others", L"ftpfile:write_by_others", L"ftpfile:exec_by_others",
};

CPVPropertyManager::~CPVPropertyManager()
{
    m_connections.clear();
    for (IPropertySet* set : {m_localFileSet, m_ftpFileSet, m_localDriveSet, m_connectionSet})
        if (set)
            set->Release();
    m_variables.clear();
}

void CPVPropertyManager::RegisterPreferences()
{
    const CBusy busy(*this);
    IPropertyGrid& grid = Grid();
    m_localFileSet = grid.CreatePropertySet(L"Local File");
    BuildLocalFileSet();
    m_localDriveSet = grid.CreatePropertySet(L"Local Drive");
    BuildDriveSet();
    m_connectionSet = grid.CreatePropertySet(L"FTP Connection");
    BuildConnectionSet();
    m_ftpFileSet = grid.CreatePropertySet(L"FTP File");
    BuildFTPFileSet();

    IPreferenceManager& preferences = Preferences();
    IPreferencePage* page = NotNull(preferences.GetPage(kSettingsPage));
    page->SetCaption(0, L"Settings:");
    const struct {
        const wchar_t* key;
        bool defaultValue;
        const wchar_t* label;
        IPreferenceVariable** variable;
    } booleans[] = {
        {Preference::kUploadConfirm, false, L"Automatically overwrite files via FTP/SFTP", &m_uploadConfirm},
        {Preference::kAutoUpload, false, L"Automatically upload files from local folder", &m_autoUpload},
        {Preference::kOpenFilesOnStart, true, L"Open FTP/SFTP files at startup", &m_openFilesOnStart},
        {Preference::kAskForRedownload, true, L"Perform update for files from FTP/SFTP at startup",
         &m_askForRedownload},
    };
    for (const auto& preference : booleans)
        *preference.variable =
            preferences.AddBoolVariable(preference.key, page, preference.defaultValue, preference.label, 0, -1, -1);
    m_asciiExtensions = NotNull(preferences.AddStringVariable(
        Preference::kAsciiExtensions, page, kDefaultAsciiExtensions, kAsciiExtensionsLabel, 0, 0, -1, -1));
    m_asciiExtensions->GetControl()->SetDescription(kAsciiExtensionsLabel, 1);
}

IPreferenceVariable* CPVPropertyManager::CreateVariable(IPropertySet* set, const std::wstring& key,
                                                        const std::wstring& label, const std::wstring& group,
                                                        int isText)
{
    IPreferenceVariable* variable = NotNull(Preferences().CreateVariable(key));
    variable->GetEditor()->SetLabel(label);
    set->AddVariable(variable, group);
    if (!isText)
        variable->SetBool(false, 0, 0);
    m_variables[key] = variable;
    m_connections.emplace_back(
        variable->sigChanged.connect([this](IPreferenceVariable* changed) { OnVariableChanged(changed); }));
    return variable;
}

namespace {

template <size_t Count>
void BuildSet(CPVPropertyManager& manager, IPropertySet* set, const SRow (&rows)[Count])
{
    for (const SRow& row : rows)
        ApplyEditor(*manager.CreateVariable(set, row.key, row.label, row.group, row.isText), row);
}

} // namespace

void CPVPropertyManager::BuildLocalFileSet()
{
    BuildSet(*this, m_localFileSet, kLocalFileRows);
}

void CPVPropertyManager::BuildDriveSet()
{
    BuildSet(*this, m_localDriveSet, kDriveRows);
}

void CPVPropertyManager::BuildConnectionSet()
{
    BuildSet(*this, m_connectionSet, kConnectionRows);
}

void CPVPropertyManager::BuildFTPFileSet()
{
    BuildSet(*this, m_ftpFileSet, kFTPFileRows);
}

void CPVPropertyManager::ShowOptions()
{
    Grid().ShowOptions(0);
}

bool CPVPropertyManager::IsOverwriteConfirm()
{
    return !NotNull(m_uploadConfirm)->GetBool(0, 0);
}

bool CPVPropertyManager::IsAsciiExtension(std::wstring name)
{
    // A plain search, as the stored lists have always been read: "ph" counts, and so does a name without extension.
    return NotNull(m_asciiExtensions)->GetString().find(ExtractExtension(name)) != std::wstring::npos;
}

bool CPVPropertyManager::IsUpdateOnStart()
{
    return NotNull(m_askForRedownload)->GetBool(0, 0);
}

bool CPVPropertyManager::IsOpenFilesOnStart()
{
    return NotNull(m_openFilesOnStart)->GetBool(0, 0);
}

void CPVPropertyManager::SetConnectionValues(CConnectionRecord* record)
{
    // Without the busy flag: each write takes the way of an edit into the shown connection's record.
    for (const auto& row : kConnectionValues)
        if (*row.key != Key::kPrivateKey)
            SetText(row.variable, record->GetProperty(*row.key));
    SetCheck(L"ftp:passive_mode", record->GetProperty(Key::kPassiveMode) == Value::kTrue);
}

void CPVPropertyManager::FillConnectionSet(QB::Explorer::CAbstractData* data, CConnectionRecord* record)
{
    Remember(data, record, m_currentClient, m_currentFS);
    const CBusy busy(*this);
    ShowConnection(*NotNull(record));
}

void CPVPropertyManager::FillDriveSet(QB::Explorer::CAbstractData* data)
{
    Remember(data, m_currentRecord, m_currentClient, m_currentFS);
    const SLocalEntry entry = LocalEntryOf(data);
    const CBusy busy(*this);
    ShowDrive(entry);
}

void CPVPropertyManager::FillLocalFileSet(QB::Explorer::CAbstractData* data)
{
    const CBusy busy(*this);
    Remember(data, m_currentRecord, m_currentClient, m_currentFS);
    ShowLocalEntry(LocalEntryOf(data));
}

CPVPropertyManager::SLocalEntry CPVPropertyManager::LocalEntryOf(QB::Explorer::CAbstractData* data)
{
    ValidateItem(data);
    const CLocalFileItem item = NotNull(dynamic_cast<CLocalFSData*>(data))->GetFileItem();
    return {data->GetName(), item.GetTypeText(), item.GetAbsolutePath()};
}

void CPVPropertyManager::ShowConnection(const CConnectionRecord& record)
{
    for (const auto& row : kConnectionValues)
        SetText(row.variable, record.GetProperty(*row.key));

    const bool isSftp = IsSftp(record);
    SetCheck(L"ftp:passive_mode", !isSftp && record.GetProperty(Key::kPassiveMode) == Value::kTrue);
    Variable(L"ftp:transfer_type")->GetEditor()->SetList(isSftp ? std::vector<std::wstring>() : kTransferTypes, 0);
    for (const wchar_t* ftpOnly : {L"ftp:passive_mode", L"ftp:transfer_type", L"ftp:ftp_type"})
        SetAvailable(ftpOnly, !isSftp);
    SetAvailable(L"ftp:key", isSftp);
    Show(m_connectionSet);
}

void CPVPropertyManager::ShowRemoteEntry(const SRemoteEntry& entry, const CConnectionRecord& record)
{
    const std::wstring& permissions = entry.record.permissions;
    SetText(L"ftpfile:con_name", record.GetProperty(Key::kConnectionName));
    SetText(L"ftpfile:con_type", record.GetProperty(Key::kConnectionType));
    SetText(L"ftpfile:name", entry.name);
    SetText(L"ftpfile:type", entry.isFolder ? L"Folder" : L"File");
    SetText(L"ftpfile:path", entry.path);
    SetText(L"ftpfile:size", ToWString(FormatSize(entry.record.size)));
    SetText(L"ftpfile:modified_time", RemoteTime(entry.record.modified));
    SetText(L"ftpfile:string_code", permissions);
    SetText(L"ftpfile:num_code", ModeDigits(PermissionsToMode(permissions, entry.isFolder)));

    // Only the SFTP client changes a folder's content with it.
    const bool offersRecursive = entry.isFolder && IsSftp(record);
    if (!offersRecursive)
        m_recursive = false;
    SetAvailable(L"ftpfile:recursive", offersRecursive);
    SetCheck(L"ftpfile:recursive", m_recursive);

    int place = 1;
    for (const wchar_t* box : kPermissionBoxes)
        SetCheck(box, PermissionBit(permissions, place++) == 1);
    Show(m_ftpFileSet);
}

void CPVPropertyManager::ShowDrive(const SLocalEntry& entry)
{
    qint64 available = 0;
    qint64 free = 0;
    qint64 used = 0;
    qint64 total = 0;
    LocalDisk().GetDiskSpace(entry.path, available, free, used, total);
    SetText(L"fs:drive:name", entry.name);
    SetText(L"fs:drive:type", entry.typeText);
    SetText(L"fs:drive:full_path", entry.path);
    SetText(L"fs:drive:free_space", ToWString(FormatSize(free)));
    SetText(L"fs:drive:used_space", ToWString(FormatSize(used)));
    SetText(L"fs:drive:total_space", ToWString(FormatSize(total)));
    Show(m_localDriveSet);
}

void CPVPropertyManager::ShowLocalEntry(const SLocalEntry& entry)
{
    const QFileInfo info(ToQString(entry.path));
    if (!info.exists()) {
        Grid().ClearProperties();
        return;
    }
    SetText(L"ls:file:name", entry.name);
    SetText(L"ls:file:type", entry.typeText);
    SetText(L"ls:file:path", entry.path);
    SetText(L"ls:file:creation_time", ToWString(FormatDateTime(CreationTime(info))));
    // A folder has no size or times of its own here; the rows must not keep those of the file shown before.
    const bool isFile = !info.isDir();
    SetText(L"ls:file:access_time", isFile ? ToWString(FormatDateTime(info.lastRead())) : std::wstring());
    SetText(L"ls:file:write_time", isFile ? ToWString(FormatDateTime(info.lastModified())) : std::wstring());
    SetText(L"ls:file:size", isFile ? ToWString(FormatSize(info.size())) : std::wstring());
    Show(m_localFileSet);
}

void CPVPropertyManager::CheckLocalFolder(IPreferenceVariable* variable)
{
    if (!FileExists(variable->GetString()))
        ShowWarning(Localised("Default local folder is not exists") + "!");
}

std::wstring CPVPropertyManager::ModeDigits(int mode)
{
    // A server's own letters, such as those of an MLSD listing, have no mode to show.
    if (mode < 0)
        return {};
    std::wstring digits = IntToWString(mode);
    if (mode < 100)
        digits.insert(0, mode < 10 ? L"00" : L"0");
    return digits;
}

void CPVPropertyManager::Remember(QB::Explorer::CAbstractData* data, CConnectionRecord* record,
                                  QB::Explorer::IInetClient* client, CFTPFS* fileSystem)
{
    m_currentData = data;
    m_currentNode = data ? data->GetTreeItem() : nullptr;
    m_currentItem = m_currentNode ? m_currentNode->GetHandle() : CItemHandle();
    m_currentRecord = record;
    m_currentClient = client;
    m_currentFS = fileSystem;
}

QB::Explorer::CAbstractData* CPVPropertyManager::ShownData() const
{
    // The handle goes null when the node leaves the tree, and the data, record, client and file system of a node that
    // is in the tree are alive.
    QB::Explorer::ITreeItem* node = m_currentItem.Get();
    if (!node || node != static_cast<QB::Explorer::ITreeItem*>(m_currentNode))
        return nullptr;
    return m_currentNode->GetData() == m_currentData ? m_currentData : nullptr;
}

bool CPVPropertyManager::StillShows(const SShown& shown) const
{
    // The old handle is null once its node has gone, even when a new node has taken the same address.
    QB::Explorer::ITreeItem* node = shown.item.Get();
    return shown.data && node && node == m_currentItem.Get() && ShownData() == shown.data;
}

IPreferenceVariable* CPVPropertyManager::Variable(const std::wstring& key) const
{
    const auto found = m_variables.find(key);
    if (found == m_variables.end())
        throw CNullException();
    return found->second;
}

void CPVPropertyManager::SetText(const std::wstring& key, const std::wstring& value)
{
    Variable(key)->SetString(value, 0, 0);
}

void CPVPropertyManager::SetCheck(const std::wstring& key, bool checked)
{
    Variable(key)->SetBool(checked, 0, 0);
}

void CPVPropertyManager::SetAvailable(const std::wstring& key, bool available)
{
    Variable(key)->GetEditor()->SetAvailable(available);
}

void CPVPropertyManager::Show(IPropertySet* set)
{
    Grid().ShowPropertySet(NotNull(set));
}
