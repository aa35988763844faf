#pragma once

#include "Clients/InetClient.h"
#include "Components/FTPFS/FTPFSCommand.h"
#include "Explorer/Common/GuiHop.h"
#include "Explorer/Common/ItemHandle.h"
#include "Explorer/Model/AbstractFS.h"
#include "Explorer/ThreadCtrl.h"
#include "SDK/StopHold.h"

#include <QEvent>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <boost/signals2/trackable.hpp>

#include <array>
#include <atomic>
#include <future>
#include <memory>
#include <set>

class CFSTreeItem;
class CFTPFS;
class CFTPFSData;
struct SPlatformRules;

namespace QB::SDK {
class IApplication;
class IContextMenu;
class IContextMenuManager;
} // namespace QB::SDK

/// Where the local copy of a remote file lies: below the folder, whatever ".." the remote path holds, and the local
/// separators of the rules count as separators in it too.
std::wstring MirrorPathOf(const SPlatformRules& rules, const std::wstring& folder, const std::wstring& remotePath);

/// Tells the GUI thread that a connection has fetched a file to be opened, or has finished a list download.
class CFtpDownloadEvent final : public QEvent {
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(1801);
    enum EKind { KindListDone = 0, KindOpenFile = 1 };

    /// The guard, taken over from the command that fetched the file, keeps the item while the event is under way.
    CFtpDownloadEvent(int kind, std::wstring localPath, QB::Explorer::CAbstractData* item, CItemGuard guard = {});

    QB::Explorer::CAbstractData* item;
    std::wstring localPath;
    int kind;
    CItemGuard guard;
};

/// Receives the download events of one connection in the GUI thread.
class CFtpMessageTransmitterWnd final : public QObject {
public:
    explicit CFtpMessageTransmitterWnd(CFTPFS* owner) : m_owner(owner) {}

    bool event(QEvent* event) override;

private:
    CFTPFS* m_owner;
};

/// One upload of a saved document, with the record that runs it.
struct SDocumentUpload {
    std::wstring local;
    std::wstring remote;
    /// Whether the handler took the upload on; one that never ran is reported as it goes.
    bool ran = false;
};

/// The worker thread of one connection.
class CFTPFSThread final : public QThread {
public:
    explicit CFTPFSThread(CFTPFS* owner) : m_owner(owner) {}

protected:
    void run() override;

private:
    CFTPFS* m_owner;
};

/// The file system of one server connection. The GUI thread queues commands; the connection's own worker runs them
/// one at a time on the connection's client and carries each result back to the GUI thread, where it waits until the
/// result has been applied.
///
/// Threads: the worker reads no node and no record. What a command needs of the tree it fetches by one blocking hop to
/// the GUI thread, as values; the nodes that a command names are kept by the guards of its record. Release stops the
/// worker and waits for it, serving the worker's blocking calls by dropping them, so it ends within the time that the
/// client needs to give up a network wait.
class CFTPFS : public QObject,
               public QB::Explorer::CAbstractFS,
               public QB::Explorer::IClientOwner,
               public QB::Explorer::IThreadCtrl,
               public boost::signals2::trackable {
    Q_OBJECT

public:
    /// A null record throws CNullException, a "Connection Type" other than "FTP" or "SFTP"
    /// CUnknownClientTypeException. The record is the stored one and must outlive the file system.
    CFTPFS(CFSManager* manager, CConnectionRecord* record);
    ~CFTPFS() override;

    int GetFSType() override { return QB::Explorer::kConnectionFS; }
    void Initialize() override {}
    void Stop() override;
    void GetIcon(QIcon& out, QB::Explorer::CAbstractData* item) override;
    /// Stops the worker, waits for its end and destroys the file system.
    void Release() override;
    /// Cuts the worker off from the GUI thread, the record and the tree, without waiting for it: the connection is
    /// being removed, and its record goes before the file system does. GUI thread.
    void Detach();
    QB::Explorer::CAbstractData* CreateData(const std::wstring& path) override;
    std::wstring GetFullPath(QB::Explorer::CAbstractData* item) override;
    qint64 GetSize(QB::Explorer::CAbstractData* item) override;
    void GetCreated(QDateTime& out, QB::Explorer::CAbstractData* item) override;
    void GetModified(QDateTime& out, QB::Explorer::CAbstractData* item) override;
    void RefreshItems(QB::Explorer::CAbstractData* folder, int recursive) override;
    void RenameItem(QB::Explorer::CAbstractData* item, const std::wstring& newName) override;
    void DeleteItems(CAbstractItems& items) override;
    void CreateNewItem(QB::Explorer::CAbstractData* folder, int isFolder) override;
    void PasteItems(CAbstractItems& sources, QB::Explorer::CAbstractData* targetFolder) override;
    void OpenItems(CAbstractItems& items) override;
    void UploadFile(QB::Explorer::CAbstractData* folder, const std::wstring& localPath) override;
    void CopyToLocal(QB::Explorer::CAbstractData* localFolder, QB::Explorer::CAbstractData* item) override;
    void CopyToRemote(QB::Explorer::CAbstractData* remoteFolder, QB::Explorer::CAbstractData* item) override;
    void QueueRefresh(QB::Explorer::CAbstractData* folder) override;
    void UploadFiles(QB::Explorer::CAbstractData* folder, const std::vector<std::wstring>& localPaths,
                     int flag) override;
    void DownloadTo(QB::Explorer::CAbstractData* item, const std::wstring& localFolder, int flag) override;
    void DownloadFile(const std::wstring& remotePath, const std::wstring& localPath, int flag) override;
    void AssignPath(const std::wstring& /*path*/, QB::Explorer::CAbstractData* /*item*/) override {}
    void ModifyConnection() override;
    std::wstring GetDocumentURL(QB::Explorer::CAbstractData* item) override;
    QMenu* ShowContextMenu(CAbstractItems& items, QWidget* parent, const QPoint& point) override;
    QMenu* ShowNoItemContextMenu(QB::Explorer::CAbstractData* folder, QWidget* parent, const QPoint& point) override;
    int GetPropertiesXML(QB::Explorer::CAbstractData* item, std::wstring& out) override;
    int SetProperty(QB::Explorer::CAbstractData* item, const std::wstring& name, const std::wstring& value) override;
    void ShowProperties(QB::Explorer::CAbstractData* item, QB::Explorer::IPVPropertyManager* propertyManager) override;
    void Connect() override;
    void Disconnect() override;
    CConnectionRecord* GetConnection() override;
    /// Queued, so that it takes effect after the commands queued before it: a Cancel of one of those must not reach the
    /// commands of the paste that asks for the reset.
    void ResetBatchAnswer() override;

    void UploadList(const std::list<STransferItem>& items) override;
    void FillFolderTree(const std::wstring& path, CFolderTree* tree, int recursive) override;
    void DownloadList(const std::list<STransferItem>& items) override;
    std::wstring GetLocalFolder() override;

    /// Any thread.
    void OnConnectionStateChanged(int connected) override;

    int QueryState() override { return 0; }
    void StopThread() override;

    /// Holds the host until the upload of a saved document has ended, which the handle tells: it expires then.
    std::weak_ptr<void> UploadDocument(const std::wstring& remotePath, const std::wstring& localPath);
    /// The local copy holds a save that has not reached the server, until an upload of it ends well: fetching the
    /// server's copy over it asks first. Any thread.
    void MarkUnsent(const std::wstring& localPath);
    void ClearUnsent(const std::wstring& localPath);
    bool IsUnsent(const std::wstring& localPath);
    /// Fetches the file as DownloadFile does, and tells whether that succeeded. Any thread.
    std::shared_future<int> FetchFile(const std::wstring& remotePath, const std::wstring& localPath);
    /// Any thread; never waits.
    int IsConnected();
    /// Connects in the calling thread, unless another thread holds the client: then it connects nothing, sets busy
    /// when given and returns 0 at once, since the GUI thread does not wait for the worker. A queued command connects
    /// as it runs.
    int ConnectDirect(bool* busy = nullptr);
    /// Has the worker change the mode of the paths after the operation that it runs now, so that the window answers
    /// meanwhile. Then, in the GUI thread, applied gets the first path's result, unless the item has left the tree or
    /// the file system is being released by then. GUI thread.
    void ChangeModeLater(QB::Explorer::CAbstractData* item, std::vector<std::wstring> paths, int mode, int transferType,
                         std::function<void(CFTPFSData& entry, int changed)> applied);
    /// 2 for a binary transfer, 1 for an ASCII one, by the record's "Transfer Type". Any thread.
    int GetTransferType(const std::wstring& fileName);
    void OnFileDownloaded(QB::Explorer::CAbstractData* item, const std::wstring& localPath);
    void CreateContextMenus(QB::SDK::IContextMenuManager* unused);

    virtual std::wstring NormalizeWithLeadingChar(const std::wstring& text, wchar_t character);
    virtual void NoOperation(int /*unused*/) {}
    virtual CFSManager* GetFSManager();

    /// The worker's body.
    void RunCommandLoop();
    /// Runs one command and returns its code.
    int ExecuteCommand(SFTPFSCommand& record);

Q_SIGNALS:
    void sigDoItemRefresh(CFSTreeItem* node, int expand);
    void sigOnItemsRefresh(QB::Explorer::CAbstractData* folder, CAbstractItems* items, int recursive);
    void sigRestoreCursor();
    void sigOnItemRenamed(QB::Explorer::CAbstractData* item, std::wstring name, int relist);
    void sigOnItemsDeleted(CAbstractItems* items);
    void sigOnItemCreateNew(QB::Explorer::CAbstractData* folder, std::wstring name, int isFolder);

private Q_SLOTS:
    void OnDoItemRefresh(CFSTreeItem* node, int expand);
    void OnDoItemsRefresh(QB::Explorer::CAbstractData* folder, CAbstractItems* items, int recursive);
    void RestoreCursor();
    void OnDoItemRenamed(QB::Explorer::CAbstractData* item, std::wstring name, int relist);
    void OnDoItemsDeleted(CAbstractItems* items);
    void OnDoItemCreateNew(QB::Explorer::CAbstractData* folder, std::wstring name, int isFolder);

private:
    /// A menu of the connection, in the order in which they are made.
    enum EMenu { FileMenu, FolderMenu, ConnectedRootMenu, DisconnectedRootMenu, BackgroundMenu, MenuCount };

    void StartWorkerThread();
    void Push(SFTPFSCommand record);
    /// Runs the work in the GUI thread and waits for it. False when the file system is being released.
    bool InGui(const std::function<void()>& work);
    bool IsRoot(QB::Explorer::CAbstractData* item);
    CFTPFSData& FtpData(QB::Explorer::CAbstractData* item);
    /// A copy of the record, taken in the GUI thread.
    CConnectionRecord RecordCopy();
    /// Connects when the client is not connected. Worker.
    bool EnsureConnected();
    bool AskBeforeOverwrite();
    /// Has the GUI thread restore the busy cursor of a listing; Release restores it when the call was dropped.
    void EmitRestoreCursor();
    /// Waits while another connection fetches a file for editing; false when the file system is being released.
    bool WaitForPutThreads(unsigned long pauseMs);

    // The handlers of the worker's commands.
    void DoListFolder(QB::Explorer::CAbstractData* folder, int recursive, int mode);
    void DoRenameItem(QB::Explorer::CAbstractData* item, const std::wstring& newName);
    void DoCreateItem(QB::Explorer::CAbstractData* folder, int isFolder);
    void DoDeleteItems(SFTPFSCommand& record);
    void DoUploadPaths(QB::Explorer::CAbstractData* folder, const std::vector<std::wstring>& paths, int unused);
    void DoDownloadItem(QB::Explorer::CAbstractData* item, const std::wstring& localFolder, int value);
    void DoUploadDocument(SFTPFSCommand& record);
    /// The error line of a save whose upload did not end well. Any thread.
    static void ReportUploadFailed(const std::wstring& localPath, const std::wstring& remotePath);
    int DoTransferFile(const std::wstring& remotePath, const std::wstring& localPath, int value);
    void DoUploadList(const std::list<STransferItem>& items);
    void DoDownloadList(const std::list<STransferItem>& items);
    void DoOpenFile(SFTPFSCommand& record);
    void DoCopyRemote(QB::Explorer::CAbstractData* targetFolder, QB::Explorer::CAbstractData* item);
    void DoChangeMode(SFTPFSCommand& record);

    // The worker's state.
    std::unique_ptr<CFTPFSThread> m_thread;
    std::atomic<int> m_stop{0};
    std::atomic<int> m_batchAnswer{0};

    /// Held once for each upload of a saved document that has not ended.
    QB::SDK::CFileTransferReason m_transferReason;
    CConnectionRecord* m_record;
    std::unique_ptr<QB::Explorer::IInetClient> m_client;
    /// The item whose properties were shown last; a handle, as the item may leave the tree.
    CItemHandle m_propertiesItem;
    QB::SDK::IApplication* m_application;
    CFtpMessageTransmitterWnd m_messageWnd;
    std::array<QB::SDK::IContextMenu*, MenuCount> m_menus{};
    CFTPFSCommandQueue m_queue;
    CGuiHop m_hop;
    /// The staged copy of a remote copy, handed to the upload that UploadFiles queues next, so that it is removed
    /// when that upload has ended or is dropped. GUI thread.
    std::shared_ptr<void> m_stageOfNextUpload;
    /// Restores of the busy cursor that the worker asked for and the GUI thread has not made yet.
    std::atomic<int> m_cursorsToRestore{0};
    /// The local copies, with "/" separators, whose last save has not reached the server.
    QMutex m_unsentMutex;
    std::set<std::wstring> m_unsent;
    /// Set once Release has begun: nothing more is queued, and the worker's waits end.
    std::atomic<bool> m_releasing{false};
};

Q_DECLARE_METATYPE(CAbstractItems*)
