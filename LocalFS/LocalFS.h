#pragma once

#include "Explorer/Model/AbstractFS.h"
#include "LocalFS/Disk/SystemWatcher.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

class CLocalFileItemList;
class CLocalFSData;
class CPathView;

namespace QB::SDK {
class IContextMenu;
class IContextMenuManager;
class IMenu;
} // namespace QB::SDK

/// The local branch of the explorer tree: the pseudo root "Local", Documents and the drives, and the disk below them.
/// Every operation does its disk work and reports its result before it returns. Each change that it makes on the disk
/// is named to the change watcher before and after. GUI thread only.
class CLocalFS final : public QB::Explorer::CAbstractFS, public QB::Explorer::ISystemWatcherEvents {
public:
    explicit CLocalFS(CPathView* owner);
    /// Leaves out of listings every suffix and folder name that stands between two "|" in the filter.
    explicit CLocalFS(const std::wstring& exclusionFilter);
    ~CLocalFS() override;

    int GetFSType() override;
    void Stop() override;
    void GetIcon(QIcon& out, QB::Explorer::CAbstractData* item) override;
    void Release() override;
    /// The empty path gives the pseudo root; a path that is not found throws CNotFolderException.
    QB::Explorer::CAbstractData* CreateData(const std::wstring& path) override;
    /// Empty for the pseudo root, which has no folder on the disk; operations aimed at it do nothing.
    std::wstring GetFullPath(QB::Explorer::CAbstractData* item) override;
    qint64 GetSize(QB::Explorer::CAbstractData* item) override;
    void GetCreated(QDateTime& out, QB::Explorer::CAbstractData* item) override;
    void GetModified(QDateTime& out, QB::Explorer::CAbstractData* item) override;
    /// The same time read as the disk keeps it, without the local date-time.
    qint64 GetModifiedMSecs(QB::Explorer::CAbstractData* item) override;
    void RefreshItems(QB::Explorer::CAbstractData* folder, int recursive) override;
    void RenameItem(QB::Explorer::CAbstractData* item, const std::wstring& newName) override;
    void DeleteItems(CAbstractItems& items) override;
    void CreateNewItem(QB::Explorer::CAbstractData* folder, int isFolder) override;
    void PasteItems(CAbstractItems& sources, QB::Explorer::CAbstractData* targetFolder) override;
    void OpenItems(CAbstractItems& items) override;
    void CopyToRemote(QB::Explorer::CAbstractData* remoteFolder, QB::Explorer::CAbstractData* item) override;
    void ModifyConnection() override {}
    std::wstring GetDocumentURL(QB::Explorer::CAbstractData* item) override;
    QMenu* ShowContextMenu(CAbstractItems& items, QWidget* parent, const QPoint& point) override;
    QMenu* ShowNoItemContextMenu(QB::Explorer::CAbstractData* folder, QWidget* parent, const QPoint& point) override;
    int GetPropertiesXML(QB::Explorer::CAbstractData* item, std::wstring& out) override;
    /// Values edited in the grid are not written to the disk.
    int SetProperty(QB::Explorer::CAbstractData*, const std::wstring&, const std::wstring&) override { return 1; }
    void ShowProperties(QB::Explorer::CAbstractData* item, QB::Explorer::IPVPropertyManager* propertyManager) override;
    std::wstring GetLocalFolder() override { return {}; }

    /// Copies files and folders given by their paths into the folder.
    virtual void PasteFiles(QB::Explorer::CAbstractData* folder, const std::vector<std::wstring>& paths);

    void CreateFileFromTemplate(QB::Explorer::CAbstractData* folder, const std::wstring& templateName);
    /// Builds the item menu and the background menu anew; the host owns both.
    void CreateContextMenus(QB::SDK::IContextMenuManager* unused);
    /// The background menu for an empty list, else the item menu.
    void PopupMenu(const CLocalFileItemList& items, int x, int y);

    void OnPathModified(const std::wstring& path) override;
    void OnPathAttributesChanged(const std::wstring& path) override;
    void OnPathTimesChanged(const std::wstring& path) override;
    void OnPathAdded(const std::wstring& path) override;
    void OnPathRemoved(const std::wstring& path) override;
    void OnPathRenamed(const std::wstring& oldPath, const std::wstring& newPath) override;
    void OnPathAccessed(const std::wstring& path) override;

private:
    CLocalFSData& Local(QB::Explorer::CAbstractData* item);
    /// Whether the file system has a manager yet.
    bool HasManager() const;
    void RelistFolderOf(const std::wstring& path);
    /// The paths of a renamed folder's loaded nodes follow it, however deep they lie.
    void MoveSubtree(QB::Explorer::CAbstractData* folder, const std::wstring& oldPath, const std::wstring& newPath);
    /// The name of a new entry that no entry of the folder has yet.
    static std::wstring FreeName(const std::wstring& folder, const std::wstring& base, const std::wstring& suffix);
    void EnsureMenus();
    void ShowMenu(QB::SDK::IContextMenu* menu, const QPoint& point);
    void FillMenu(QB::SDK::IMenu* menu, bool forItems);

    std::wstring m_exclusionFilter;
    CPathView* m_owner = nullptr;
    QB::SDK::IContextMenu* m_itemMenu = nullptr;
    QB::SDK::IContextMenu* m_backgroundMenu = nullptr;
    boost::signals2::scoped_connection m_menusConnection;
};

/// When the entry was made, as far as its file system tells.
QDateTime CreationTime(const class QFileInfo& info);

/// Opens the system's file manager on the folder that holds the entry.
void ShowInSystemExplorer(const std::wstring& path);
