#pragma once

#include "Explorer/Model/AbstractData.h"
#include "Explorer/Model/FSEvents.h"
#include "Lib/EventsSender.h"

#include <QtGlobal>

#include <list>
#include <memory>
#include <string>
#include <vector>

class CConnectionRecord;
class CFolderTree;
class CFSManager;
class QDateTime;
class QIcon;
class QMenu;
class QPoint;
class QWidget;

/// One element of the transfer lists that the host hands to a connection.
struct STransferItem {
    std::wstring localPath;
    std::wstring remotePath;
    int isFolder = 0;
};

namespace QB::Explorer {

class ITreeItem;
class IPVPropertyManager;

/// What the host may ask of a file system directly.
class IAbstractFS {
public:
    virtual void UploadList(const std::list<STransferItem>& items) = 0;
    /// Fills the host's tree with the folders and files below the path.
    virtual void FillFolderTree(const std::wstring& path, CFolderTree* tree, int recursive) = 0;
    virtual void DownloadList(const std::list<STransferItem>& items) = 0;
    /// The local mirror folder; empty for the local file system.
    virtual std::wstring GetLocalFolder() = 0;

protected:
    ~IAbstractFS() = default;
};

/// The values of GetFSType.
enum EFSType : int {
    kLocalFS = 0,
    kConnectionFS = 1,
    kServersFS = 2,
};

/// The names of the two roots, by which the views find them, and of the servers root's entry that makes a connection.
constexpr wchar_t kLocalRootName[] = L"Local";
constexpr wchar_t kServersRootName[] = L"FTP/SFTP Servers";
constexpr wchar_t kCreateNewName[] = L"<Create new>";

/// The base of every file system in the tree. Its manager drives it through the operations below and is its only
/// registered event handler; the views never see it. A file system reports a result by calling the IFSEvents
/// operation on itself, which checks the arguments and passes the call on to each handler in registration order.
/// "Empty" operations do nothing here. GUI thread only.
class CAbstractFS : public IEventsSender<IFSEvents>, public IFSEvents, public IAbstractFS {
public:
    /// A null manager is accepted; a root's manager gives itself later with SetManager.
    explicit CAbstractFS(CFSManager* manager);
    CAbstractFS(const CAbstractFS&) = delete;
    CAbstractFS& operator=(const CAbstractFS&) = delete;

    void AddEventsHandler(IFSEvents* handler) override;
    bool RemoveEventsHandler(IFSEvents* handler) override;
    /// Frees the handler list only.
    virtual ~CAbstractFS();
    /// An EFSType value.
    virtual int GetFSType() = 0;
    /// Empty; called once when the host initialises the component.
    virtual void Initialize();
    /// Empty; stops background work before shut-down.
    virtual void Stop();
    /// The index of the first entry with exactly this name (case-sensitive) and this folder flag, or -1. An empty name
    /// throws CEmptyStringException, a null entry CNullException.
    virtual int FindItemByName(CAbstractItems& items, const std::wstring& name, int isFolder);
    /// The index of the first entry with the item's folder flag and exactly its name, or -1. A null item or entry
    /// throws CNullException.
    virtual int FindItem(CAbstractItems& items, CAbstractData* item);
    virtual void GetIcon(QIcon& out, CAbstractData* item) = 0;
    /// Destroys the file system.
    virtual void Release() = 0;
    /// A new data object for the path; the empty path gives the root's object.
    virtual CAbstractData* CreateData(const std::wstring& path) = 0;
    /// The entry's path within this file system.
    virtual std::wstring GetFullPath(CAbstractData* item) = 0;
    /// -1 here.
    virtual qint64 GetSize(CAbstractData* item);
    /// An invalid date-time here.
    virtual void GetCreated(QDateTime& out, CAbstractData* item);
    /// An invalid date-time here.
    virtual void GetModified(QDateTime& out, CAbstractData* item);
    /// Lists the folder and reports the listing with OnItemsRefresh, at once or later.
    virtual void RefreshItems(CAbstractData* folder, int recursive) = 0;
    /// Reports with OnItemRenamed.
    virtual void RenameItem(CAbstractData* item, const std::wstring& newName) = 0;
    /// Reports with OnItemsDeleted.
    virtual void DeleteItems(CAbstractItems& items) = 0;
    /// Reports with OnItemCreateNew once the new entry is in the tree.
    virtual void CreateNewItem(CAbstractData* folder, int isFolder) = 0;
    /// Copies entries of any file system into a folder of this one; asks each source's manager to copy.
    virtual void PasteItems(CAbstractItems& sources, CAbstractData* targetFolder) = 0;
    /// A file to be edited is reported with OnOpenFile.
    virtual void OpenItems(CAbstractItems& items) = 0;
    virtual void UploadFile(CAbstractData* folder, const std::wstring& localPath);
    /// Empty; copies this file system's entry into a folder of the local tree.
    virtual void CopyToLocal(CAbstractData* localFolder, CAbstractData* item);
    /// Empty; copies this file system's entry into a folder of a connection.
    virtual void CopyToRemote(CAbstractData* remoteFolder, CAbstractData* item);
    /// Empty; lists the folder again after the work already queued.
    virtual void QueueRefresh(CAbstractData* folder);
    virtual void UploadFiles(CAbstractData* folder, const std::vector<std::wstring>& localPaths, int flag);
    virtual void DownloadTo(CAbstractData* item, const std::wstring& localFolder, int flag);
    virtual void DownloadFile(const std::wstring& remotePath, const std::wstring& localPath, int flag);
    virtual void AssignPath(const std::wstring& path, CAbstractData* item);
    /// Edits the connection of this file system.
    virtual void ModifyConnection() = 0;
    /// Empty here.
    virtual std::wstring GetDocumentURL(CAbstractData* item);
    /// The menu of the entries; null when the file system shows its menu itself.
    virtual QMenu* ShowContextMenu(CAbstractItems& items, QWidget* parent, const QPoint& point) = 0;
    /// The menu of the empty area of a folder; null as above.
    virtual QMenu* ShowNoItemContextMenu(CAbstractData* folder, QWidget* parent, const QPoint& point) = 0;
    /// The property-list text for the host's property grid.
    virtual int GetPropertiesXML(CAbstractData* item, std::wstring& out) = 0;
    /// A value edited in the property grid.
    virtual int SetProperty(CAbstractData* item, const std::wstring& name, const std::wstring& value) = 0;
    virtual void ShowProperties(CAbstractData* item, IPVPropertyManager* propertyManager) = 0;
    virtual void Connect();
    virtual void Disconnect();
    /// Empty; stores the connection list.
    virtual void SaveConnections();
    /// Empty; forgets a connection whose root node is being deleted. Called on the servers root.
    virtual void RemoveConnection(ITreeItem* connectionRoot);
    /// Empty; a connection root was renamed. Called on the servers root.
    virtual void RenameConnection(ITreeItem* connectionRoot);
    /// Null here; the connection record of this file system, owned by the stored connections.
    virtual CConnectionRecord* GetConnection();
    /// Empty; a connection starts a new batch of conflict answers before the user's next transfer.
    virtual void ResetBatchAnswer();
    /// GetModified in milliseconds since 1970 UTC, the lowest value for no time: what sorting by date compares. A file
    /// system that can read the instant more cheaply than through a local date-time overrides it.
    virtual qint64 GetModifiedMSecs(CAbstractData* item);

    /// A null manager throws CNullException.
    void SetManager(CFSManager* manager);
    int GetAliveMarker() const { return m_alive; }

    // The broadcast to every handler, after the argument checks.
    void OnItemsRefresh(CAbstractData* folder, CAbstractItems& fresh, int recursive) override;
    void OnItemRenamed(CAbstractData* item, std::wstring newName, int relist) override;
    /// An empty list reaches no handler; a null or invalid entry throws before any handler is called.
    void OnItemsDeleted(CAbstractItems& items) override;
    void OnItemCreateNew(CAbstractData* folder, std::wstring name, int isFolder) override;
    /// Ends early when a handler has released this file system.
    void OnOpenFile(CAbstractData* item, std::wstring localPath) override;
    void OnAddConnection(CAbstractData* serversRoot, CConnectionRecord* record) override;
    void OnConnectionStateChanged(int connected) override;
    void OnItemPropertyChanged(CAbstractData* item) override;

    // The host's operations; the first three are empty here.
    void UploadList(const std::list<STransferItem>& items) override;
    void FillFolderTree(const std::wstring& path, CFolderTree* tree, int recursive) override;
    void DownloadList(const std::list<STransferItem>& items) override;

protected:
    /// The manager; a null one throws CNullException.
    CFSManager& Manager() const;

private:
    int m_alive;
    CFSManager* m_manager;
    CHandlerList<IFSEvents> m_handlers;
    /// Expires with the object, so that a broadcast can tell that a handler has released it.
    std::shared_ptr<int> m_life;
};

} // namespace QB::Explorer
