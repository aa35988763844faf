/*
 * Serves the person's side of a remote file system: context menus, icons, the property grid and
 * the changes made in it. The menus are built once from constant tables and then picked by the
 * first selected item and the state of the connection. GetPropertiesXML writes the rows, and
 * SetProperty later gets a row's caption back as the name, so the captions must be the same in
 * both. A connection's values go into m_record, while a permission change goes by ChangeModeLater
 * to the queue, is sent by DoChangeMode, and comes back to the GUI thread to be shown.
 */
#include "Components/FTPFS/FTPFS.h"

#include "Components/FTPEditConnectionDlg.h"
#include "Components/FTPFS/FTPFSData.h"
#include "Components/ServersFS.h"
#include "Explorer/Commands/CommandIds.h"
#include "Explorer/Commands/FTPCommand.h"
#include "Explorer/Common/Exceptions.h"
#include "Explorer/Common/Formatting.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Common/MessageBoxes.h"
#include "Explorer/Common/Permissions.h"
#include "Explorer/Common/PropertyListWriter.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/PathView.h"
#include "Explorer/Properties/PVPropertyManager.h"
#include "LocalFS/Disk/LocalFSFactory.h"
#include "SDK/Application.h"
#include "SDK/MainFrame.h"
#include "SDK/Menu.h"

#include <QDateTime>
#include <QIcon>
#include <QPoint>

using namespace QB::Explorer;
using namespace QB::SDK;

namespace {

struct SMenuEntry {
    const wchar_t* caption;
    unsigned id;
    const wchar_t* image;
};

// AddEntries knows a separator by its null caption and does not read the other two fields then.
constexpr SMenuEntry kSeparator = {nullptr, 0, nullptr};

// Unqualified ids such as CmdOpen are those of the component's menu commands. The queue's codes
// share some of the names but need EFTPFSCommand in front, and the numbers must not be mixed.
constexpr SMenuEntry kFileMenu[] = {
    {L"Open", CmdOpen, L""},
    kSeparator,
    {L"Download File...", CmdDownload, L""},
    kSeparator,
    {L"Copy", CmdCopy, L""},
    {L"Paste", CmdPaste, L""},
    kSeparator,
    {L"Delete", CmdDelete, L"ftp_06"},
    {L"Rename", CmdRename, L""},
    kSeparator,
    {L"Properties...", CmdOptions, L"ftp_07"},
};

// For folders below the root. ShowContextMenu gives the root a menu of its own, although it is a
// folder too.
constexpr SMenuEntry kFolderMenu[] = {
    {L"Refresh", CmdRefreshSelected, L"ftp_04"},
    {L"New Folder", CmdNewFolder, L"ftp_03"},
    {L"New File", CmdNewFile, L"ftp_05"},
    kSeparator,
    {L"Upload Folder...", CmdUploadFolder, L""},
    {L"Upload File...", CmdUploadFile, L""},
    kSeparator,
    {L"Download Folder...", CmdDownload, L""},
    kSeparator,
    {L"Copy", CmdCopy, L""},
    {L"Paste", CmdPaste, L""},
    kSeparator,
    {L"Delete", CmdDelete, L"ftp_06"},
    {L"Rename", CmdRename, L""},
    kSeparator,
    {L"Properties...", CmdOptions, L"ftp_07"},
};

// The root's menus begin with Connect or Disconnect; the rest is the same in both.
constexpr SMenuEntry kRootMenuRest[] = {
    kSeparator,
    {L"Refresh", CmdRefreshSelected, L"ftp_04"},
    {L"New Folder", CmdNewFolder, L"ftp_03"},
    {L"New File", CmdNewFile, L"ftp_05"},
    kSeparator,
    {L"Upload Folder...", CmdUploadFolder, L""},
    {L"Upload File...", CmdUploadFile, L""},
    kSeparator,
    {L"Paste", CmdPaste, L""},
    kSeparator,
    {L"Delete", CmdDelete, L"ftp_06"},
    {L"Rename", CmdRename, L""},
    kSeparator,
    {L"Modify...", CmdModify, L"ftp_08"},
    {L"Properties...", CmdOptions, L"ftp_07"},
};

// Used when no item was clicked, so it has no Copy, Delete or Rename, which need one.
constexpr SMenuEntry kBackgroundMenu[] = {
    {L"Refresh", CmdRefreshSelected, L"ftp_04"},
    {L"New Folder", CmdNewFolder, L"ftp_03"},
    {L"New File", CmdNewFile, L"ftp_05"},
    kSeparator,
    {L"Upload Folder...", CmdUploadFolder, L""},
    {L"Upload File...", CmdUploadFile, L""},
    kSeparator,
    {L"Paste", CmdPaste, L""},
    kSeparator,
    {L"Properties...", CmdOptions, L"ftp_07"},
};

/// The permission rows of a remote entry's list, for the places 1 to 9 of its permission text.
const wchar_t* const kPermissionBoxes[] = {L"Read by owner",  L"Write by owner",  L"Execute by owner",
                                           L"Read by group",  L"Write by group",  L"Execute by group",
                                           L"Read by others", L"Write by others", L"Execute by others"};

// The size is deduced from the array, so rows can be added to a table without a count to keep in
// step.
template <size_t Count>
void AddEntries(IMenu& menu, CPathView* component, const SMenuEntry (&entries)[Count])
{
    for (const SMenuEntry& entry : entries) {
        if (!entry.caption)
            menu.AddSeparator(kAppend);
        else
            menu.AddCommand(new CFTPCommand(component, entry.caption, entry.id, entry.image), kAppend, 0, 0);
    }
}

void Track(IContextMenu* menu, const QPoint& point)
{
    if (menu)
        menu->TrackPopup(point.x(), point.y(), 0, -1);
}

} // namespace

void CFTPFS::CreateContextMenus(IContextMenuManager* /*unused*/)
{
    IContextMenuManager* menus = m_application->GetMainFrame()->GetContextMenuManager();
    // The slots are filled together, since ShowContextMenu looks only at the file menu's slot, and
    // ShowNoItemContextMenu only at the background's, to tell whether the menus exist.
    for (IContextMenu*& menu : m_menus)
        menu = menus->CreateContextMenu(0);
    CPathView* component = GetFSManager()->GetExplorer();
    const auto top = [&](EMenu which) -> IMenu& { return *NotNull(m_menus[which]->GetSubMenu({})); };

    AddEntries(top(FileMenu), component, kFileMenu);
    AddEntries(top(FolderMenu), component, kFolderMenu);
    // Entries are appended, so the order of the calls is the order on the screen: the one entry
    // that differs must be added before the shared rest.
    top(ConnectedRootMenu)
        .AddCommand(new CFTPCommand(component, L"Disconnect", CmdDisconnect, L"ftp_02"), kAppend, 0, 0);
    AddEntries(top(ConnectedRootMenu), component, kRootMenuRest);
    top(DisconnectedRootMenu).AddCommand(new CFTPCommand(component, L"Connect", CmdConnect, L"ftp_01"), kAppend, 0, 0);
    AddEntries(top(DisconnectedRootMenu), component, kRootMenuRest);
    AddEntries(top(BackgroundMenu), component, kBackgroundMenu);
}

QMenu* CFTPFS::ShowContextMenu(CAbstractItems& items, QWidget* /*parent*/, const QPoint& point)
{
    if (items.empty())
        return nullptr;
    // A connection made after the host asked for the menus builds them when they are first wanted.
    if (!m_menus[FileMenu])
        CreateContextMenus(nullptr);
    // The first item alone decides: a file selected ahead of a folder brings up the file menu for
    // both.
    CAbstractData* first = items.front();
    ValidateItem(first);
    EMenu which = first->IsFolder() ? FolderMenu : FileMenu;
    // Comes after the choice between file and folder and overrides it. The state is asked at the
    // moment of the click, so the menu offers Connect or Disconnect as it fits then.
    if (IsRoot(first))
        which = m_client->IsConnected(0) ? ConnectedRootMenu : DisconnectedRootMenu;
    Track(m_menus[which], point);
    // The popup has already been run by Track, so the caller gets no menu to show.
    return nullptr;
}

QMenu* CFTPFS::ShowNoItemContextMenu(CAbstractData* /*folder*/, QWidget* /*parent*/, const QPoint& point)
{
    if (!m_menus[BackgroundMenu])
        CreateContextMenus(nullptr);
    Track(m_menus[BackgroundMenu], point);
    return nullptr;
}

void CFTPFS::GetIcon(QIcon& out, CAbstractData* item)
{
    ValidateItem(item);
    // The root's icon depends on the state of the connection and has to be asked for again when
    // that changes. Other entries get the icon that the local disk has for such a name, without a
    // call to the server.
    if (IsRoot(item))
        out = HostIcon(m_client->IsConnected(0) ? L"connectiontype_01" : L"connectiontype_02");
    else
        out = LocalDisk().GetFileIcon(item->GetName(), item->IsFolder() != 0);
}

int CFTPFS::GetPropertiesXML(CAbstractData* item, std::wstring& out)
{
    ValidateItem(item);
    using EFlag = CPropertyListWriter::EFlag;
    if (IsRoot(item)) {
        CPropertyListWriter writer(out, L"FTP Manager");
        writer.BeginGroup(L"General");
        // The rows of a connection are named by the keys of its record, which lets SetProperty
        // write most of them straight back under the name that it gets.
        const auto value = [this](const std::wstring& key) { return m_record->GetProperty(key); };
        writer.AddEdit(Key::kConnectionType, value(Key::kConnectionType), EFlag::ReadOnly);
        writer.AddEdit(Key::kConnectionName, value(Key::kConnectionName), EFlag::None);
        writer.AddEdit(Key::kPortNumber, value(Key::kPortNumber), EFlag::None);
        writer.AddEdit(Key::kHostName, value(Key::kHostName), EFlag::None);
        writer.AddEdit(Key::kUserName, value(Key::kUserName), EFlag::None);
        writer.AddEdit(Key::kPassword, value(Key::kPassword), EFlag::Password);
        writer.AddEdit(Key::kRemoteFolder, value(Key::kRemoteFolder), EFlag::None);
        writer.AddFileOrFolder(Key::kLocalFolder, value(Key::kLocalFolder), L"", true);
        writer.AddList(Key::kTransferType, value(Key::kTransferType), {Value::kBinary, Value::kAscii}, EFlag::ReadOnly);
        // The record keeps the text kTrue or kFalse, while the grid works with 1 and 0.
        // SetProperty turns the value back the other way.
        writer.AddCheckBox(Key::kPassiveMode, value(Key::kPassiveMode) == Value::kTrue ? 1 : 0);
        writer.EndGroup();
        writer.Finish();
        return 1;
    }

    // A copy, so the rows below describe one state of the entry. GetFileData also validates it
    // before anything is written to out.
    const CFileData record = FtpData(item).GetFileData();
    const std::wstring kind = record.isFolder ? L"Folder" : L"File";
    CPropertyListWriter writer(out, L"FTP File/Directory Properties");
    writer.BeginGroup(L"General");
    writer.AddEdit(L"Server type", L"FTP", EFlag::ReadOnly);
    writer.AddEdit(L"Connection name", m_record->GetProperty(Key::kConnectionName), EFlag::ReadOnly);
    // The caption follows the kind, giving "Folder name" or "File name".
    writer.AddEdit(kind + L" name", item->GetName(), EFlag::ReadOnly);
    writer.AddEdit(L"Type", kind, EFlag::ReadOnly);
    writer.AddEdit(L"Full Path", GetFullPath(item), EFlag::ReadOnly);
    if (!record.isFolder)
        writer.AddEdit(L"File size", ToWString(FormatSize(record.size)), EFlag::ReadOnly);
    QDateTime created;
    GetCreated(created, item);
    writer.AddEdit(kind + L" creation time", ToWString(FormatShortDateTime(created)), EFlag::ReadOnly);
    writer.EndGroup();

    writer.BeginGroup(kind + L" permissions");
    // The two codes and the boxes below are editable, and SetProperty finds them by these exact
    // captions. A caption changed only here would make its edits go unnoticed, as unknown names
    // are accepted without effect.
    writer.AddEdit(L"String Code", record.permissions, EFlag::None);
    writer.AddEdit(L"Numerical Code", IntToWString(PermissionsToMode(record.permissions, record.isFolder)),
                   EFlag::None);
    // A server's own letters, such as those of an MLSD listing, say nothing of these places: the boxes stay clear, as
    // they do in the grid's set.
    int place = 1;
    // Place 0 holds the type letter, so the boxes start at 1. In "drwxr-xr-x" place 5 is a dash,
    // which leaves "Write by group" clear, while place 6 is an x and sets "Execute by group".
    for (const wchar_t* box : kPermissionBoxes)
        writer.AddCheckBox(box, PermissionBit(record.permissions, place++) == 1 ? 1 : 0);
    writer.EndGroup();
    writer.Finish();
    return 1;
}

void CFTPFS::ModifyConnection()
{
    CFSTreeItem* shown = dynamic_cast<CFSTreeItem*>(m_propertiesItem.Get());
    // Goes on only while the grid shows this connection's root, not one of its entries or nothing.
    if (!shown || !IsRoot(shown->GetData()))
        return;
    // Read before the record is replaced below, since the rename needs the old name as well as the
    // new one.
    const std::wstring oldName = m_record->GetProperty(Key::kConnectionName);
    CFTPEditConnectionDlg dialog(m_record, HostMainWindow());
    // Any answer but 1 ends here, before the record is replaced or anything is renamed.
    if (dialog.exec() != 1)
        return;
    m_record = dialog.GetConnectionRecord();
    const std::wstring newName = m_record->GetProperty(Key::kConnectionName);
    if (newName != oldName) {
        // The stored configuration and the explorer learn the new name before the values are
        // written at the end, so that the old name is out of use by then.
        if (CServersFS* servers = GetFSManager()->GetExplorer()->GetServersFS())
            servers->GetConfigurations().RenameConfig(oldName, newName);
        if (CPathView* explorer = GetFSManager()->GetExplorer())
            explorer->OnConnectionRenamed(oldName, newName);
    }
    // The values reach the node and the store by way of the grid's handler, which stores them into the connection that
    // the grid shows. By now that may be another connection, or no connection at all, so this one is shown first.
    shown = dynamic_cast<CFSTreeItem*>(m_propertiesItem.Get());
    if (!shown)
        return;
    IPVPropertyManager* properties = GetFSManager()->GetPropertyManager();
    ShowProperties(shown->GetData(), properties);
    properties->SetConnectionValues(m_record);
}

int CFTPFS::SetProperty(CAbstractData* item, const std::wstring& name, const std::wstring& value)
{
    ValidateItem(item);
    if (IsRoot(item)) {
        if (name == Key::kConnectionName) {
            // A new name takes the way of any other rename and is not written to the record here.
            RenameItem(item, value);
            return 1;
        }
        // For the passive mode "1" becomes kTrue and any other text kFalse; other values are
        // stored as they come.
        m_record->SetProperty(name, name == Key::kPassiveMode ? (value == L"1" ? Value::kTrue : Value::kFalse) : value);
        // The dialog shows and saves the full name, so both must change together.
        if (name == Key::kHostName)
            m_record->SetProperty(Key::kFullHostName, value);
        // Saving is up to the manager of the node above the root, which is not this connection's
        // own, so a root without a parent cannot be saved.
        NotNull(item->GetTreeItem()->GetParentNode())->GetFSManager()->SaveConnections();
        return 1;
    }

    CFTPFSData& data = FtpData(item);
    const CFileData record = data.GetFileData();
    std::wstring permissions;
    // Stays -1 when no branch finds a mode, and the test below then refuses the edit.
    int mode = -1;
    if (name == L"String Code") {
        permissions = value;
        mode = PermissionsToMode(value, record.isFolder);
    } else if (name == L"Numerical Code") {
        mode = ModeOfCode(value);
        // A code that ModeOfCode refuses gets kNoPermissions as its text, so ModeToPermissions is
        // not called with -1.
        permissions = mode < 0 ? kNoPermissions : ModeToPermissions(mode, record.isFolder, 10);
    } else {
        const auto box = std::find_if(std::begin(kPermissionBoxes), std::end(kPermissionBoxes),
                                      [&](const wchar_t* caption) { return name == caption; });
        // Rows that are no permission answer 1: there is nothing to change and nothing to put
        // back.
        if (box == std::end(kPermissionBoxes))
            return 1;
        // Only a text of one type letter and nine places can have a single place replaced. With
        // any other length the mode stays -1 and the box springs back.
        if (record.permissions.size() == 10) {
            const int index = static_cast<int>(box - std::begin(kPermissionBoxes)) + 1;
            permissions = record.permissions;
            // Ticking "Write by group" on "drwxr-xr-x": its offset 4 gives index 5, (5 - 1) % 3 is
            // 1 and picks the w, and the text becomes "drwxrwxr-x". Clearing a box writes a dash
            // there.
            permissions[index] = value == L"1" ? L"rwx"[(index - 1) % 3] : L'-';
            mode = PermissionsToMode(permissions, record.isFolder);
        }
    }
    if (mode < 0 || permissions == kNoPermissions) {
        // The grid shows the value that stands.
        OnItemPropertyChanged(item);
        return 0;
    }
    const std::wstring path = GetFullPath(item);
    // The client's answer is not looked at: the listing of the parent shows what the server holds.
    ChangeModeLater(item, {path}, mode, GetTransferType(path), [this, permissions](CFTPFSData& entry, int) {
        // Runs in the GUI thread once the command has been carried out. The new text is set first,
        // so the grid can show it at once, and the parent's listing then brings in what the server
        // really holds.
        entry.SetPermissions(permissions);
        if (CFSTreeItem* parent = entry.GetTreeItem()->GetParentNode())
            RefreshItems(parent->GetData(), 0);
        OnItemPropertyChanged(&entry);
    });
    // Says that the change was queued, not that the server accepted it.
    return 1;
}

void CFTPFS::ChangeModeLater(CAbstractData* item, std::vector<std::wstring> paths, int mode, int transferType,
                             std::function<void(CFTPFSData& entry, int changed)> applied)
{
    CFTPFSData& data = FtpData(item);
    SFTPFSCommand record(EFTPFSCommand::CmdChangeMode);
    record.first = &data;
    record.paths = std::move(paths);
    // DoChangeMode reads the mode from value and the transfer type from b, so the two fields must
    // be filled alike on both sides.
    record.value = mode;
    record.b = transferType;
    record.Guard(&data);
    CFSTreeItem* node = data.GetTreeItem();
    // The data object is captured by its address, which is only compared until the node is known
    // to hold it still; only then is it used. An entry without a node gets its mode changed on the
    // server, but nothing is applied.
    record.applyInGui = [&data, node, applied = std::move(applied)](int changed) {
        // The guard keeps the node readable, but a node that has left the tree, or holds another entry now, is not
        // the one that was changed.
        if (node && node->IsInTree() && node->GetData() == &data)
            applied(data, changed);
    };
    // Last, because the record and its guard move to the queue here and the worker may take them
    // at once.
    Push(std::move(record));
}

void CFTPFS::DoChangeMode(SFTPFSCommand& record)
{
    // A Cancel pressed before this command began is not meant for it: the command is a batch of its own, which such
    // a Cancel does not touch. The host's Cancel is not reset here, since it may still be meant for a transfer of
    // another connection that has not looked at it yet.
    int firstChanged = 0;
    // Goes through the whole list even when a path fails. Only the first result is handed on, so
    // the path of the entry itself belongs in front: with three paths of which the second fails,
    // applyInGui still gets the answer for the first. An empty list hands on 0.
    for (size_t index = 0; index < record.paths.size(); ++index) {
        const int changed = m_client->ChangeMode(record.paths[index], record.value, record.b);
        if (index == 0)
            firstChanged = changed;
    }
    // Called once after the last path, so a refresh that it starts finds the changes done. It must
    // run while the record lives, as its guard keeps the node readable.
    if (record.applyInGui)
        InGui([&] { RunUserAction([&] { record.applyInGui(firstChanged); }); });
}
