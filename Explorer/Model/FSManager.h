#pragma once

#include "Explorer/Model/AbstractFS.h"
#include "Explorer/Model/FSEvents.h"

#include <QMutex>
#include <QtGlobal>

#include <memory>
#include <string>
#include <vector>

class CConnectionRecord;
class CFSTreeItem;
class CFtpToDocLinker;
class CPathView;
class QDateTime;
class QIcon;
class QMenu;
class QPoint;
class QWidget;

namespace QB::Explorer {

class IExplorerEvents;
class IModelHub;
class IPVPropertyManager;
class ITreeItem;

/// What the host may ask of the manager of a connection.
class IFSManager {
public:
    /// Null when there is no file system.
    virtual IAbstractFS* GetAbstractFS() = 0;

protected:
    ~IFSManager() = default;
};

} // namespace QB::Explorer

/// The bridge between one file system and the tree. It owns the file system and is its only event handler; it turns
/// the file system's results into changes of the tree, reported to the component's IExplorerEvents, and the requests
/// of nodes, views and component into calls on the file system. The servers manager also owns one sub-manager per
/// connection. GUI thread only, but for the busy flag.
///
/// Nodes that leave the tree while a command still names them (their pending count, or one below them) are parked and
/// released at a later listing of this manager once nothing below them is pending.
class CFSManager : public QB::Explorer::IFSEvents, public QB::Explorer::IFSManager {
public:
    /// A root manager. It registers with the file system, makes the root node from CreateData(rootName) and gives the
    /// file system its manager. A null explorer or file system throws CNullException; when the constructor throws,
    /// the file system stays the caller's.
    CFSManager(QB::Explorer::IModelHub* explorer, QB::Explorer::CAbstractFS* fs, const std::wstring& rootName);
    /// A connection's sub-manager: it has the component make the connection's file system, registers with it and
    /// hangs the connection root below parentNode. A null argument throws CNullException.
    CFSManager(QB::Explorer::IModelHub* explorer, CFSTreeItem* parentNode, CConnectionRecord* record);
    CFSManager(const CFSManager&) = delete;
    CFSManager& operator=(const CFSManager&) = delete;

    /// The listing merge: existing children take over the state of their fresh entries, vanished ones leave, new ones
    /// are appended, all between OnEnableUpdate(0) and OnEnableUpdate(1), which is also sent when the merge throws.
    void OnItemsRefresh(QB::Explorer::CAbstractData* folder, CAbstractItems& fresh, int recursive) override;
    void OnItemRenamed(QB::Explorer::CAbstractData* item, std::wstring newName, int relist) override;
    void OnItemsDeleted(CAbstractItems& items) override;
    /// Marks the new entry as listed and has the active view open its editor; nothing when it is not listed.
    void OnItemCreateNew(QB::Explorer::CAbstractData* folder, std::wstring name, int isFolder) override;
    void OnOpenFile(QB::Explorer::CAbstractData* item, std::wstring localPath) override;
    void OnAddConnection(QB::Explorer::CAbstractData* serversRoot, CConnectionRecord* record) override;
    void OnConnectionStateChanged(int connected) override;
    void OnItemPropertyChanged(QB::Explorer::CAbstractData* item) override;

    /// Frees the lists; the file system and sub-managers go with Release.
    virtual ~CFSManager();
    /// Leaves the file system's handlers, releases the file system, the sub-managers and the parked nodes, and deletes
    /// the manager. The root node is the component's to release.
    virtual void Release();
    /// Called on the source's manager; the target, or its nearest folder ancestor, is the folder.
    virtual void CopyToLocal(CFSTreeItem* target, CFSTreeItem* source);
    virtual void CopyToRemote(CFSTreeItem* target, CFSTreeItem* source);
    virtual void QueueRefresh(CFSTreeItem* folder);
    /// Into the node, or its nearest folder ancestor; the first upload after SetBatchStart begins a new batch.
    virtual void UploadFiles(CFSTreeItem* folder, const std::vector<std::wstring>& localPaths);
    /// Begins a new batch. An empty folder throws CEmptyStringException.
    virtual void DownloadTo(CFSTreeItem* node, const std::wstring& localFolder, int flag);
    virtual void AssignPath(const std::wstring& path, CFSTreeItem* node);
    virtual std::wstring GetDocumentURL(CFSTreeItem* node);
    /// A null component throws CNullException.
    virtual CPathView* GetExplorer();
    /// A null file system throws CNullException.
    virtual QB::Explorer::CAbstractFS* GetFS();
    virtual CConnectionRecord* GetConnection();
    virtual void SaveConnections();
    /// Empty for a folder, else the extension of the full path.
    virtual std::wstring GetExtension(CFSTreeItem* node);
    /// -1 for a folder.
    virtual qint64 GetSize(CFSTreeItem* node);
    virtual void GetModified(QDateTime& out, CFSTreeItem* node);

    QB::Explorer::IAbstractFS* GetAbstractFS() override;

    /// A null root throws CNullException, so does the root of a connection that was deleted.
    CFSTreeItem* GetRoot();
    void Initialize();
    void Connect();
    /// Lists the node unless recursive is 0 and its listed flag equals listedState: (node, 1, 0) lists a node never
    /// listed, (node, 0, 0) lists again one listed before.
    void LoadChildren(CFSTreeItem* node, int listedState, int recursive);
    /// Lists again the node, when it was listed, and every listed node below it, each by its own manager.
    void RefreshTree(CFSTreeItem* node);
    /// Creates an entry in the node, or in its parent for a file, listing the folder first when it never was.
    void CreateNew(CFSTreeItem* node, int isFolder);
    /// Copies the sources into the target (its parent for a file); a source inside another source is copied with it.
    /// A gone source, or a folder pasted into itself or below itself, stops the paste with a warning.
    void Paste(const std::vector<QB::Explorer::ITreeItem*>& sources, CFSTreeItem* target);
    /// Roots are skipped, entries inside other entries dropped. A null or foreign entry ends it silently.
    void Delete(const std::vector<QB::Explorer::ITreeItem*>& items);
    /// A foreign entry, or any error of the explorer's own, opens nothing and shows nothing.
    void Open(const std::vector<QB::Explorer::ITreeItem*>& items);
    void Rename(CFSTreeItem* node, const std::wstring& newName);
    /// Either path empty throws CEmptyStringException.
    void DownloadFile(const std::wstring& remotePath, const std::wstring& localPath, int flag);
    /// Stops the file systems of the loaded tree, connections first, this one last.
    void StopThreads();
    /// Appends the data of every loaded node whose full path, without trailing separators, equals path in any case.
    void FindItemsByPath(const std::wstring& path, std::vector<QB::Explorer::CAbstractData*>& out);
    void GetIcon(QIcon& out, CFSTreeItem* node);
    /// GetModified as a sort key: milliseconds since 1970 UTC, the lowest value for none.
    qint64 GetModifiedMSecs(CFSTreeItem* node);
    /// A foreign entry throws CMenuCannotBeShown.
    QMenu* GetContextMenu(const std::vector<QB::Explorer::ITreeItem*>& items, QWidget* parent, const QPoint& point);
    QMenu* GetNoItemContextMenu(QB::Explorer::ITreeItem* folder, QWidget* parent, const QPoint& point);
    /// The busy flag may be read from any thread.
    void SetBusy();
    void ClearBusy();
    int IsBusy();
    CFtpToDocLinker* GetLinker();
    QB::Explorer::IPVPropertyManager* GetPropertyManager();
    void LockPutThreads();
    void UnlockPutThreads();
    int IsPutThreadsLocked();
    std::vector<CFSManager*> GetConnectionManagers();
    int IsValid();
    /// The host's document upload into the node, or into its parent for a file.
    void UploadToItem(CFSTreeItem* node, const std::wstring& localPath);
    /// The component's paste sets it, so that the next upload begins a new conflict batch.
    void SetBatchStart() { m_batchStart = 1; }

    /// The nodes that left the tree while still named by commands.
    const std::vector<CFSTreeItem*>& GetParkedNodes() const { return m_parked; }

private:
    friend class CFSTreeItem;

    QB::Explorer::IExplorerEvents& Events();
    QB::Explorer::IModelHub& Hub();
    /// The node of the data object; null data or a data object without a node throws CNullException.
    CFSTreeItem* NodeOf(QB::Explorer::CAbstractData* data);
    /// Sets the listed flag, the busy cursor for a connection, and has the file system list the node.
    void ListNode(CFSTreeItem* node, int recursive);
    void MergeListing(CFSTreeItem* folder, CAbstractItems& fresh);
    void ReleaseIdleParkedNodes();
    /// Lets go of the sub-manager of a connection whose root was deleted.
    void ReleaseConnectionManager(CFSManager* connection);
    /// Parks the node when a command names it or something below it, else releases it.
    void LetGo(CFSTreeItem* node);
    /// The node's root was released: later reports of the file system find no node.
    void OnRootReleased();
    bool IsLocalRoot(CFSTreeItem* node);
    /// Stops the connections in the node's subtree, in tree order.
    void StopBelow(CFSTreeItem* node);

    QMutex m_mutex;
    int m_busy = 0;
    CFSTreeItem* m_root = nullptr;
    QB::Explorer::IModelHub* m_explorer;
    int m_alive;
    std::vector<CFSManager*> m_connectionManagers;
    std::vector<CFSTreeItem*> m_parked;
    QB::Explorer::CAbstractFS* m_fs = nullptr;
    int m_batchStart = 0;
    bool m_rootReleased = false;
    /// Expires with the manager, for work that was put off until later.
    std::shared_ptr<char> m_life = std::make_shared<char>();
};

/// True when the key is in the list. A null key, or a null entry met before the key, throws CNullException.
bool ContainsItem(QB::Explorer::ITreeItem* key, const std::vector<QB::Explorer::ITreeItem*>& items);
