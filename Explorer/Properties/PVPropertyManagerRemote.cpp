/*
 * Shows one remote entry in the FTP file set and turns the person's edits there into mode changes
 * on the server. A fill first remembers the entry, its record, client and file system, and a later
 * edit works on exactly these, so the fill has to come first. An edit in any of the three forms,
 * permission text, number or check box, becomes one pair of mode and permission text. That pair
 * goes to the file system together with the target paths, and the entry's stored permissions
 * change only once the completion reports success.
 */
#include "Explorer/Properties/PVPropertyManager.h"

#include "Clients/InetClient.h"
#include "Components/FTPFS/FTPFS.h"
#include "Components/FTPFS/FTPFSData.h"
#include "Explorer/Common/ConnectionRecord.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Common/MessageBoxes.h"
#include "Explorer/Common/Permissions.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/PathView.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"
#include "Lib/Strings.h"
#include "SDK/OutputPane.h"
#include "SDK/Preferences.h"

// What the grid shows of a remote entry, and the permission changes that its edits become.

using namespace QB::SDK;

namespace {

constexpr int kAsciiTransfer = 1;
constexpr int kBinaryTransfer = 2;
constexpr int kLowestStringMode = 4;

} // namespace

void CPVPropertyManager::FillFTPFileSet(QB::Explorer::CAbstractData* data, CConnectionRecord* record,
                                        QB::Explorer::IInetClient* client, CFTPFS* fileSystem)
{
    // Has to stand before the first write to the grid, since OnVariableChanged drops whatever
    // arrives while the flag is set.
    const CBusy busy(*this);
    Remember(data, record, client, fileSystem);
    ValidateItem(data);
    const CFileData file = NotNull(dynamic_cast<CFTPFSData*>(data))->GetFileData();
    CFSTreeItem* node = data->GetTreeItem();
    // Below a root the path is the parent's path, a slash and the name, so "a.txt" under "/pub"
    // shows "/pub/a.txt". A root, or an entry without a node or parent, shows the connection's
    // remote folder instead.
    const bool belowRoot = node && node->GetParentNode() && !node->IsRoot();
    const std::wstring path = belowRoot ? node->GetParentNode()->GetFullPath() + L"/" + data->GetName()
                                        : NotNull(record)->GetProperty(Key::kRemoteFolder);
    ShowRemoteEntry({data->GetName(), data->IsFolder() != 0, path, file}, *NotNull(record));
}

// Relies on OnVariableChanged having found the shown item and its record, and having set the busy
// flag, so the values written back here do not return as new edits.
void CPVPropertyManager::OnPermissionEdited(IPreferenceVariable& variable)
{
    const std::wstring key = variable.GetKey();
    // This box changes nothing on the server by itself; the flag is read when the next permission
    // edit reaches ApplyMode.
    if (key == L"ftpfile:recursive") {
        m_recursive = variable.GetBool(0, 0);
        return;
    }
    auto* data = dynamic_cast<CFTPFSData*>(m_currentData);
    if (!data || !m_currentFS || !m_currentClient)
        return;
    const std::wstring text = variable.GetString();
    const std::wstring current = data->GetFileData().permissions;
    const int isFolder = data->IsFolder();
    const int currentMode = PermissionsToMode(current, isFolder);

    if (key == L"ftpfile:string_code") {
        if (text.empty())
            return RefusePermission("Permission string code is empty");
        if (text == current)
            return;
        const int mode = PermissionsToMode(text, isFolder);
        // A text whose mode is below the limit, negative ones included, is replaced by the stored
        // text without a warning.
        if (text == kNoPermissions || mode < kLowestStringMode)
            return variable.SetString(current, 0, 0);
        ApplyMode(mode, text);
    } else if (key == L"ftpfile:num_code") {
        if (text.empty())
            return RefusePermission("Permission code is empty");
        if (text == IntToWString(currentMode))
            return;
        const int mode = ModeOfCode(text);
        if (mode < 0)
            return variable.SetString(ModeDigits(currentMode), 0, 0);
        ApplyMode(mode, ModeToPermissions(mode, isFolder, 10));
    } else {
        const auto box = std::find_if(std::begin(kPermissionBoxes), std::end(kPermissionBoxes),
                                      [&](const wchar_t* name) { return key == name; });
        // An edit of any other row ends here, as does an entry whose permission text lacks the
        // places that the boxes index.
        if (box == std::end(kPermissionBoxes) || current.size() != std::wstring(kNoPermissions).size())
            return;
        const int index = static_cast<int>(box - std::begin(kPermissionBoxes));
        std::wstring changed = current;
        // Place 0 is not covered by a box, hence the + 1. Ticking box 4 in "-rwxr-xr-x" sets place
        // 5 to "rwx"[1], which gives "-rwxrwxr-x".
        changed[index + 1] = variable.GetBool(0, 0) ? L"rwx"[index % 3] : L'-';
        ApplyMode(PermissionsToMode(changed, isFolder), changed);
    }
}

void CPVPropertyManager::ApplyMode(int mode, const std::wstring& permissions)
{
    // Only a check box edit can bring a negative mode, because the text and number branches have
    // already turned it away.
    if (mode < 0)
        return;
    CConnectionRecord& record = *m_currentRecord;
    // Any stored type other than binary counts as ASCII here.
    const int transferType =
        record.GetProperty(Key::kTransferType) == Value::kBinary ? kBinaryTransfer : kAsciiTransfer;
    const int modeArgument = m_recursive ? mode + kRecursiveMode : mode;
    CFTPFS& fileSystem = *m_currentFS;
    auto* data = static_cast<CFTPFSData*>(m_currentData);
    // Nothing is queued without a connection; the notification has the stored permissions shown
    // again in place of the edit.
    if (!fileSystem.IsConnected()) {
        HostOutputPane().AddMessage(L"Server Disconnected", -1);
        fileSystem.OnItemPropertyChanged(data);
        return;
    }

    const std::vector<std::wstring> paths = PermissionTargets();
    // The completion updates a single entry, so further targets, or the contents of a folder
    // changed recursively, show their new modes only after a fresh listing.
    const bool relistConnection = paths.size() > 1 || (m_recursive && data->IsFolder() != 0);
    // The worker changes the mode once it is free, and the window answers meanwhile. What the grid shows by then may be
    // another entry, so the outcome goes to the entry that was changed, not to the one shown.
    CFTPFS* changedFS = &fileSystem;
    // The lambda holds copies of the text and the flag and does not capture the manager, because
    // it runs after this call has returned.
    fileSystem.ChangeModeLater(data, paths, modeArgument, transferType,
                               [changedFS, permissions, relistConnection](CFTPFSData& entry, int changed) {
                                   if (changed)
                                       entry.SetPermissions(permissions);
                                   if (relistConnection)
                                       NotNull(changedFS->GetFSManager()->GetRoot())->RefreshTree();
                                   changedFS->OnItemPropertyChanged(&entry);
                               });
}

std::vector<std::wstring> CPVPropertyManager::PermissionTargets() const
{
    // The change reaches every selected entry of this connection, or else the entry shown.
    std::vector<std::wstring> paths;
    const std::wstring connection = m_currentRecord->GetProperty(Key::kConnectionName);
    if (CPathView* explorer = m_currentFS->GetFSManager()->GetExplorer()) {
        std::vector<QB::Explorer::ITreeItem*> selected;
        if (CFileBrowserViewCtrl* view = explorer->GetFBView())
            view->GetSelectedItems(selected, 0);
        for (QB::Explorer::ITreeItem* item : selected)
            if (item && item->GetConnectionName() == connection)
                paths.push_back(item->GetFullPath());
    }
    // Also covers a missing explorer or view, so the list is never empty. When the selection does
    // hold entries of this connection, they alone are the targets, even if the shown entry is not
    // among them.
    if (paths.empty())
        paths.push_back(m_currentFS->GetFullPath(m_currentData));
    return paths;
}

void CPVPropertyManager::RefusePermission(const char* warning)
{
    const SShown refused = TakeShown();
    ShowWarning(QString(warning));
    // The warning ran the event loop; an entry that has gone, or is no longer shown, is left alone.
    if (StillShows(refused))
        m_currentFS->OnItemPropertyChanged(refused.data);
}
